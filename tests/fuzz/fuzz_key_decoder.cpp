// PICKONE's key loop at a terminal, on byte streams with "the wait ran out"
// mixed in (byte FFh alone; FFh FFh is a typed FFh). The input's first byte
// says how many rows of its own, as a terminal's entry gives them, come
// before the built-in ones (its low 3 bits), and whether the terminal is
// UTF-8 (bit 3). The keys come through the program's own loop, KeyReader.
// After any input, once the wait has run out, a listed key typed next is
// answered. In a byte console with the built-in rows alone, a byte typed
// outside a sequence is itself, and a sequence never leaks letters. The
// table's own rows answer every look-up as a plain list of them would. The
// loop's table defers its rows, as the program's does with a terminal's
// entry, and gives the keys that a table with them from the start gives.
//
// The same input read again as what a terminal sends: typed characters
// among replies, control strings, mouse reports and other sequences, made
// whole by their syntax, with pauses between. Not one byte of those comes
// out as a key: the keys are the typed characters, in order, with only key
// codes (0 and a scan code) between them.

#include "keys/character_keys.h"
#include "keys/key_reader.h"
#include "platform/code_page_437.h"
#include "tests/unit/typed_keys.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr unsigned char wait_marker = 0xff;
constexpr int erase_character = 127;
constexpr int most_rows = 7;
constexpr unsigned utf8_flag = 8;
constexpr int key_names = static_cast<int>(PcKeyName::keypad_last) + 1;
constexpr int last_character_key = first_character_key + 0x10FFFF;

void require(bool promise)
{
    if (!promise)
        std::abort();
}

bool is_letter(int key)
{
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
}

struct ListedRow {
    unsigned char bytes[longest_key_sequence];
    std::size_t length;
    PcKeyName key;
    unsigned modifiers;
};

// The rows taken, as a plain list.
struct RowList {
    ListedRow rows[most_rows];
    int count = 0;
};

// Takes rows off the front of the input: a length, the bytes, a key byte.
std::size_t read_rows(const std::uint8_t* data, std::size_t size, KeyTable& table, RowList& list)
{
    if (size == 0)
        return 0;
    std::size_t used = 1;
    int const rows = data[0] % (most_rows + 1);
    for (int row = 0; row < rows; ++row) {
        if (used >= size)
            return size;
        std::size_t const length = data[used++] % (longest_key_sequence + 1);
        if (used + length + 1 > size)
            return size;
        auto const key = static_cast<PcKeyName>(data[used + length] % key_names);
        auto const modifiers = static_cast<unsigned>(data[used + length] >> 5);
        if (table.add(data + used, length, key, modifiers)) {
            ListedRow& listed = list.rows[list.count++];
            std::copy(data + used, data + used + length, listed.bytes);
            listed.length = length;
            listed.key = key;
            listed.modifiers = modifiers;
        }
        used += length + 1;
    }
    return used;
}

// The table against a plain list of its rows, where the first of a
// sequence holds: for each start of sequence, the row found and whether one
// goes on, a byte at a time as the decoder walks, then by find and extends.
void check_look_ups_of(const KeyTable& table, const RowList& list, const unsigned char* sequence,
                       std::size_t length)
{
    KeyPrefix prefix = table.first(sequence[0]);
    for (std::size_t seen = 1; seen <= length; ++seen) {
        if (seen > 1)
            prefix = prefix.then(sequence[seen - 1]);
        const ListedRow* first = nullptr;
        bool longer = false;
        for (int i = 0; i < list.count; ++i) {
            const ListedRow& row = list.rows[i];
            if (row.length < seen || !std::equal(sequence, sequence + seen, row.bytes))
                continue;
            if (row.length > seen)
                longer = true;
            else if (!first)
                first = &row;
        }
        const KeyRow* const found = prefix.row();
        require((found != nullptr) == (first != nullptr));
        if (found)
            require(found->key == first->key && found->modifiers == first->modifiers);
        require(prefix.goes_on() == longer);
    }
    require(table.find(sequence, length) == prefix.row());
    require(table.extends(sequence, length) == prefix.goes_on());
}

// Every start of every row, and of the typed bytes.
void check_look_ups(const KeyTable& table, const RowList& list, const std::uint8_t* typed, std::size_t size)
{
    constexpr std::size_t starts_typed = 4;
    if (list.count == 0)
        return;
    for (int i = 0; i < list.count; ++i)
        check_look_ups_of(table, list, list.rows[i].bytes, list.rows[i].length);
    for (std::size_t start = 0; start < size && start < starts_typed; ++start)
        check_look_ups_of(table, list, typed + start, std::min(static_cast<std::size_t>(longest_key_sequence), size - start));
}

// A key of the list that no row starts with, so that it is a key alone.
unsigned char listed_key(const KeyTable& table)
{
    for (unsigned char key : {'y', 'n', 'Y', 'N', '1', '2'}) {
        if (!table.extends(&key, 1) && table.find(&key, 1) == nullptr)
            return key;
    }
    return 'q';
}

// The terminal as the loop reads it: the input's bytes, then, once they
// are used up and the wait has run out, the listed key.
class Typing {
public:
    Typing(const std::uint8_t* data, std::size_t size, bool plain, unsigned char listed)
        : data_(data), size_(size), plain_(plain), listed_(listed)
    {
        // Room enough for most inputs at once: growing under the sanitizers
        // costs.
        reads_.reserve(size + 8);
        given_.reserve(2 * size + 16);
    }

    Read operator()(Wait wait)
    {
        check_keys();
        bool const pending = !wait.is_for_ever();
        while (at_ < size_) {
            unsigned char byte = data_[at_++];
            if (byte == wait_marker && !(at_ < size_ && data_[at_] == wait_marker)) {
                // A read that waits for ever has no wait to run out.
                if (!pending)
                    continue;
                return read(Read::wait_ran_out(), pending);
            }
            if (byte == wait_marker)
                ++at_;
            return read(Read::byte(byte), pending);
        }
        // Once the listed key is typed, it must come out before another read.
        require(!listed_sent_);
        if (pending)
            return read(Read::wait_ran_out(), pending);
        listed_sent_ = true;
        return read(Read::byte(listed_), pending);
    }

    // A key the loop gave.
    void key(int key)
    {
        require((key >= 0 && key < first_character_key) || (key >= first_character_key && key <= last_character_key));
        keys_.push_back(key);
        given_.push_back(key);
    }

    bool listed_sent() const { return listed_sent_; }
    // Every read's result, and every key given, in order.
    const std::vector<Read>& reads() const { return reads_; }
    const std::vector<int>& given() const { return given_; }

private:
    Read read(Read got, bool pending)
    {
        reads_.push_back(got);
        last_read_ = got;
        last_pending_ = pending;
        return got;
    }

    // The keys one read gave, which have all been taken before the next.
    void check_keys()
    {
        if (plain_ && last_read_) {
            if (last_read_->is_key() && !last_pending_) {
                // Outside a sequence a byte is itself, or Backspace for erase;
                // a byte that starts a sequence gives nothing yet.
                int const byte = last_read_->code();
                require(keys_.size() <= 1);
                if (keys_.size() == 1)
                    require(keys_[0] == (byte == erase_character ? 8 : byte));
            } else {
                for (std::size_t i = 0; i < keys_.size(); ++i) {
                    // 0 and a scan code, which may be any byte; a character
                    // 0 cut a sequence short and comes last.
                    if (keys_[i] == 0)
                        ++i;
                    else
                        require(!is_letter(keys_[i]));
                }
            }
        }
        keys_.clear();
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    // A byte console with the built-in rows alone.
    bool plain_;
    unsigned char listed_;
    bool listed_sent_ = false;
    std::optional<Read> last_read_;
    bool last_pending_ = false;
    std::vector<int> keys_;
    std::vector<Read> reads_;
    std::vector<int> given_;
};

// The same reads again, whatever the wait asked for.
struct Replay {
    const std::vector<Read>& reads;
    std::size_t at = 0;

    Read operator()(Wait) { return at < reads.size() ? reads[at++] : Read::input_ended(); }
};

// The rows of the input's front, read again when the loop needs them.
void add_deferred_rows(const unsigned char* source, std::size_t size, KeyTable& table)
{
    RowList again;
    read_rows(source, size, table, again);
}

// SS3 and these are the application keypad's Enter and characters.
bool is_keypad_final(unsigned char byte)
{
    return byte == 'M' || (byte >= 'j' && byte <= 'y');
}

// Reads the input as a terminal's output, a piece at a time.
class TerminalOutput {
public:
    // utf8: a mouse report's far positions take two bytes, as at a UTF-8 terminal.
    TerminalOutput(const std::uint8_t* data, std::size_t size, bool utf8) : data_(data), size_(size), utf8_(utf8) {}

    bool more() const { return at_ < size_; }
    unsigned char next() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned char in(unsigned char low, unsigned char high) { return static_cast<unsigned char>(low + next() % (high - low + 1)); }

    // A CSI sequence as a reply or key is sent; a mouse report's bytes
    // after a bare "ESC [ M".
    void control_sequence(std::string& out)
    {
        std::size_t const start = out.size();
        out += "\x1b[";
        unsigned char const shape = next();
        bool const marker = (shape & 1) != 0;
        if (marker)
            out += static_cast<char>(in(0x3c, 0x3f));
        int params = 0;
        for (int i = shape >> 1 & 7; i > 0; --i) {
            unsigned char const byte = in(0x30, 0x3b);
            params += byte == ';' ? 1 : 0;
            out += static_cast<char>(byte);
        }
        bool const bare = out.size() == start + 2;
        bool const one_number = !marker && params == 0 && !bare;
        for (int i = shape >> 4 & 3; i > 0; --i) {
            unsigned char byte = in(0x20, 0x2f);
            // "ESC [ n $" is rxvt's Shift key, not a reply's start.
            if (byte == '$' && one_number && i == (shape >> 4 & 3))
                byte = '!';
            out += static_cast<char>(byte);
        }
        unsigned char final_byte = in(0x40, 0x7e);
        // "ESC [ [" goes on to the Linux console's F1 to F5; the keypad's
        // finals with modifiers are its characters.
        if (final_byte == '[' || is_keypad_final(final_byte))
            final_byte = 'c';
        bool const mouse = bare && (shape >> 4 & 3) == 0 && (shape & 0x40) != 0;
        if (mouse)
            final_byte = 'M';
        out += static_cast<char>(final_byte);
        if (mouse)
            mouse_report_bytes(out);
    }

    void mouse_report_bytes(std::string& out)
    {
        for (int item = 0; item < 3; ++item) {
            unsigned char const byte = next();
            if (utf8_ && byte >= 0xc2 && byte <= 0xdf) {
                out += static_cast<char>(byte);
                out += static_cast<char>(0x80 | (next() & 0x3f));
            } else {
                out += static_cast<char>(byte < 0x20 ? byte + 0x20 : byte);
            }
        }
    }

    // An SS3 sequence that is no keypad character.
    void ss3_sequence(std::string& out)
    {
        out += "\x1bO";
        for (int i = next() % 3; i > 0; --i)
            out += static_cast<char>(in(0x30, 0x39));
        unsigned char final_byte = in(0x40, 0x7e);
        if (is_keypad_final(final_byte))
            final_byte = 'P';
        out += static_cast<char>(final_byte);
    }

    // OSC, DCS, APC, PM or SOS with any payload, and its end.
    void control_string(std::string& out)
    {
        static const char introducers[] = "]P_^X";
        char const introducer = introducers[next() % 5];
        out += '\x1b';
        out += introducer;
        for (int i = next() % 40; i > 0 && more(); --i) {
            unsigned char const byte = next();
            if (byte != 0x1b && !(introducer == ']' && byte == 0x07))
                out += static_cast<char>(byte);
        }
        out += introducer == ']' && (next() & 1) != 0 ? "\x07" : "\x1b\\";
    }

    // Escape, intermediates and a final byte.
    void escape_sequence(std::string& out)
    {
        out += '\x1b';
        for (int i = 1 + next() % 3; i > 0; --i)
            out += static_cast<char>(in(0x20, 0x2f));
        out += static_cast<char>(in(0x30, 0x7e));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool utf8_;
};

void check_replies(const std::uint8_t* data, std::size_t size, CharacterKeys characters)
{
    TerminalOutput terminal(data, size, characters.joins_utf8());
    std::vector<std::string> chunks(1);
    std::string typed;
    while (terminal.more()) {
        std::string& chunk = chunks.back();
        unsigned char const kind = terminal.next();
        // Escape before a reply: Alt with it, dropped with it.
        if ((kind & 0x80) != 0)
            chunk += '\x1b';
        switch (kind % 7) {
        case 0: {
            char const character = static_cast<char>(terminal.in(0x20, 0x7e));
            if ((kind & 0x80) != 0)
                chunk.pop_back();
            chunk += character;
            typed += character;
            break;
        }
        case 1:
            terminal.control_sequence(chunk);
            break;
        case 2:
            terminal.ss3_sequence(chunk);
            break;
        case 3:
            terminal.control_string(chunk);
            break;
        case 4:
            terminal.escape_sequence(chunk);
            break;
        case 5:
            chunk += "\x1b[M";
            terminal.mouse_report_bytes(chunk);
            break;
        default:
            if ((kind & 0x80) != 0)
                chunk.pop_back();
            chunks.emplace_back();
            break;
        }
    }
    static const KeyTable table = [] {
        KeyTable built_in;
        built_in.use_built_in_rows();
        return built_in;
    }();
    std::vector<int> const keys = typed_keys(table, chunks, erase_character, characters);
    std::size_t next_typed = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 0) {
            ++i;
            continue;
        }
        require(next_typed < typed.size() && keys[i] == static_cast<unsigned char>(typed[next_typed]));
        ++next_typed;
    }
    require(next_typed == typed.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool const utf8 = size > 0 && (data[0] & utf8_flag) != 0;
    CharacterKeys const characters =
        utf8 ? CharacterKeys(CharacterSet::utf8, code_page_437_code) : CharacterKeys();
    check_replies(data, size, characters);
    KeyTable table;
    RowList list;
    std::size_t const start = read_rows(data, size, table, list);
    int const rows = size > 0 ? data[0] % (most_rows + 1) : 0;
    check_look_ups(table, list, data + start, size - start);
    table.use_built_in_rows();
    KeyTable deferred_table;
    DeferredRows deferred{};
    for (int i = 0; i < list.count; ++i)
        deferred.mark(list.rows[i].bytes[0]);
    deferred.add = add_deferred_rows;
    deferred.source = data;
    deferred.size = start;
    deferred_table.defer_rows(deferred);
    deferred_table.use_built_in_rows();
    KeyReader reader(deferred_table, characters);
    reader.decode_terminal(sequence_wait_ms);
    reader.set_erase(erase_character);
    unsigned char const listed = listed_key(table);
    Typing typing(data + start, size - start, !utf8 && rows == 0, listed);
    for (;;) {
        Read const key = reader.next_key(typing);
        require(!key.ended());
        if (typing.listed_sent()) {
            require(key == Read::byte(listed));
            break;
        }
        typing.key(key.code());
    }
    // The rows are reachable only through their first bytes: where none
    // of them was typed, the rows from the start cannot tell.
    bool row_start[256] = {};
    for (int i = 0; i < list.count; ++i)
        row_start[list.rows[i].bytes[0]] = true;
    if (std::none_of(data + start, data + size, [&](unsigned char byte) { return row_start[byte]; }))
        return 0;
    KeyReader from_the_start(table, characters);
    from_the_start.decode_terminal(sequence_wait_ms);
    from_the_start.set_erase(erase_character);
    Replay replay{typing.reads()};
    for (int given : typing.given())
        require(from_the_start.next_key(replay) == Read::key(given));
    require(from_the_start.next_key(replay) == Read::byte(listed));
    return 0;
}
