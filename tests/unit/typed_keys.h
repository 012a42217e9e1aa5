// Keys typed at a terminal, read through the program's own key loop.
#pragma once

#include "keys/key_reader.h"

#include <string>
#include <vector>

// Types chunks at the terminal, and lets the wait run out between them, as
// the program reads them: through its own key loop.
class TypedChunks {
public:
    explicit TypedChunks(const std::vector<std::string>& chunks) : chunks_(chunks) {}

    Read operator()(Wait wait)
    {
        while (chunk_ < chunks_.size()) {
            const std::string& chunk = chunks_[chunk_];
            if (offset_ < chunk.size())
                return Read::byte(static_cast<unsigned char>(chunk[offset_++]));
            ++chunk_;
            offset_ = 0;
            // Nothing more within the wait; a read that waits for ever
            // simply gets the next chunk.
            if (!wait.is_for_ever())
                return Read::wait_ran_out();
        }
        return Read::input_ended();
    }

private:
    const std::vector<std::string>& chunks_;
    std::size_t chunk_ = 0;
    std::size_t offset_ = 0;
};

// The keys a terminal with table's rows gives for chunks, the wait running
// out after each; erase is the terminal's erase character. A copy of the
// table, which takes its deferred rows as the program's would. The terminal
// shows code page 437, bytes as they stand, unless characters says else.
inline std::vector<int> typed_keys(KeyTable table, const std::vector<std::string>& chunks, int erase,
                                   CharacterKeys characters = CharacterKeys())
{
    KeyReader reader(table, characters);
    reader.decode_terminal(sequence_wait_ms);
    reader.set_erase(erase);
    TypedChunks typed(chunks);
    std::vector<int> keys;
    for (Read key = reader.next_key(typed); !key.ended(); key = reader.next_key(typed))
        keys.push_back(key.code());
    return keys;
}
