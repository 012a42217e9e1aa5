// The sequences a terminal sends for keys, and the keys they stand for: the
// rows its own description gives, then the built-in rows. Each set of rows
// is a tree of their bytes, so that each byte typed takes one step down from
// the bytes before it, whatever the number of rows; the built-in tree is
// laid out when the program is built.
#pragma once

#include "keys/control_sequence.h"
#include "keys/pc_keyboard.h"

#include <cstddef>

constexpr int longest_key_sequence = 10;

// What a sequence stands for.
struct KeyRow {
    PcKeyName key;
    unsigned char modifiers;
};

// One sequence of a tree: its last byte, its row if it is one, and the
// sequences one byte longer. Nodes are numbered from 1; 0 is none.
struct KeyNode {
    unsigned char byte;
    bool has_row;
    KeyRow row;
    // The first of the longer ones; they go on, in the order of their last
    // bytes, each to the next.
    unsigned short longer;
    unsigned short next;
};

template <std::size_t capacity>
struct KeyTree {
    // The node of each sequence's first byte.
    unsigned short first[256] = {};
    KeyNode nodes[capacity] = {};
    // Nodes 1 to used are taken. All zero at first, so that a table is
    // no part of the program file.
    std::size_t used = 0;
    // The sequence added last, and its nodes: an entry's rows come in runs
    // that share their first bytes and go up in the next, so that the walk
    // down the tree starts where the last one left off.
    unsigned char last[longest_key_sequence] = {};
    unsigned short path[longest_key_sequence] = {};
    std::size_t last_length = 0;

    // False when there is no room. A sequence already there keeps its row.
    constexpr bool add(const unsigned char* sequence, std::size_t length, KeyRow row)
    {
        if (length == 0 || length > longest_key_sequence || used + 1 + length > capacity)
            return false;
        std::size_t same = 0;
        while (same < length && same < last_length && sequence[same] == last[same])
            ++same;
        for (std::size_t i = same; i < length; ++i) {
            unsigned char const byte = sequence[i];
            unsigned short* link = i == 0 ? &first[byte] : &nodes[path[i - 1]].longer;
            // Past the last sequence's node here, which comes before this one.
            if (i == same && i > 0 && i < last_length && last[i] < byte)
                link = &nodes[path[i]].next;
            while (*link != 0 && nodes[*link].byte < byte)
                link = &nodes[*link].next;
            if (*link == 0 || nodes[*link].byte != byte) {
                auto const made = static_cast<unsigned short>(++used);
                nodes[made] = KeyNode{byte, false, KeyRow{}, 0, *link};
                *link = made;
            }
            path[i] = *link;
            last[i] = byte;
        }
        last_length = length;
        KeyNode& node = nodes[path[length - 1]];
        if (!node.has_row) {
            node.has_row = true;
            node.row = row;
        }
        return true;
    }
};

// The node one byte longer than parent's sequence, ending in byte; 0: none.
// Node 0 of a tree has no row and none longer.
inline unsigned short longer_node(const KeyNode* nodes, unsigned short parent, unsigned char byte)
{
    unsigned short node = nodes[parent].longer;
    while (node != 0 && nodes[node].byte < byte)
        node = nodes[node].next;
    return nodes[node].byte == byte ? node : 0;
}

class KeyTable;

// Rows a table takes only when a byte comes that may start one of them:
// reading a terminal's whole description costs more than the rest of the
// start, and most runs end at a plain character.
struct DeferredRows {
    // Every first byte of the rows, and maybe others, a bit each.
    unsigned char may_start[256 / 8];
    // add(source, size, table) adds the rows, read from source, which
    // outlives the table. Nullptr: none are deferred.
    void (*add)(const unsigned char* source, std::size_t size, KeyTable& table);
    const unsigned char* source;
    std::size_t size;

    bool starts(unsigned char byte) const { return (may_start[byte / 8] >> (byte % 8) & 1) != 0; }
    void mark(unsigned char byte)
    {
        may_start[byte / 8] = static_cast<unsigned char>(may_start[byte / 8] | 1 << (byte % 8));
    }
};

// The built-in rows' tree, and in its place until they are used, one with
// none: by whether they are used.
extern const unsigned short* const built_in_key_firsts[2];
extern const KeyNode* const built_in_key_nodes[2];

// The rows of both sets that start with the bytes typed so far. Good while
// no row is added to the table that made it.
class KeyPrefix {
public:
    // The rows that start with these bytes and then byte.
    KeyPrefix then(unsigned char byte) const;
    // The row of these bytes alone, the terminal's before a built-in one;
    // nullptr when there is none.
    const KeyRow* row() const;
    // Whether some row is longer and starts with these bytes.
    bool goes_on() const;

private:
    friend class KeyTable;

    const KeyTable* table_ = nullptr;
    unsigned short own_ = 0;
    unsigned short built_in_ = 0;
};

// The first row of a sequence holds: the terminal's own rows, added or
// deferred before use_built_in_rows, come before the built-in ones, and
// those before rows added after it.
class KeyTable {
public:
    constexpr KeyTable() = default;

    // False when the row is not taken: too long, empty, or no room left.
    // Room enough for every row of any entry, several times over.
    bool add(const unsigned char* sequence, std::size_t length, PcKeyName key, unsigned modifiers);
    // The built-in rows, a constant tree: nothing is copied.
    void use_built_in_rows();
    // Rows taken when add_rows_for first meets a byte they may start with,
    // or at add_deferred_rows. They count as added here.
    void defer_rows(const DeferredRows& rows) { deferred_ = rows; }
    // Before byte is decoded: once it may start a deferred row, the rows
    // are needed. Rows starting with other bytes are found the same either
    // way, so a sequence under way is decoded as it would have been.
    void add_rows_for(unsigned char byte)
    {
        if (deferred_.add && deferred_.starts(byte))
            add_deferred_rows();
    }
    void add_deferred_rows();

    // The rows that start with byte.
    KeyPrefix first(unsigned char byte) const
    {
        KeyPrefix prefix;
        prefix.table_ = this;
        prefix.own_ = own_.first[byte];
        prefix.built_in_ = built_in_first()[byte];
        return prefix;
    }

    // Whether any row starts with byte: most bytes typed are characters.
    bool starts_row(unsigned char byte) const { return (own_.first[byte] | built_in_first()[byte]) != 0; }
    // Whether the terminal's rows send CSI or SS3 as one byte, deferred or not.
    bool uses_eight_bit_controls() const
    {
        return starts_row(csi_8bit) || starts_row(ss3_8bit)
            || (deferred_.add && (deferred_.starts(csi_8bit) || deferred_.starts(ss3_8bit)));
    }
    const KeyRow* find(const unsigned char* sequence, std::size_t length) const;
    // Whether a row is longer than sequence and starts with it.
    bool extends(const unsigned char* sequence, std::size_t length) const;

private:
    friend class KeyPrefix;

    KeyPrefix prefix(const unsigned char* sequence, std::size_t length) const;

    const unsigned short* built_in_first() const { return built_in_key_firsts[built_in_used_]; }
    const KeyNode* built_in_nodes() const { return built_in_key_nodes[built_in_used_]; }

    KeyTree<1024> own_{};
    unsigned char built_in_used_ = 0;
    DeferredRows deferred_{};
};

inline KeyPrefix KeyPrefix::then(unsigned char byte) const
{
    KeyPrefix next;
    next.table_ = table_;
    next.own_ = longer_node(table_->own_.nodes, own_, byte);
    next.built_in_ = longer_node(table_->built_in_nodes(), built_in_, byte);
    return next;
}

inline const KeyRow* KeyPrefix::row() const
{
    if (table_->own_.nodes[own_].has_row)
        return &table_->own_.nodes[own_].row;
    if (table_->built_in_nodes()[built_in_].has_row)
        return &table_->built_in_nodes()[built_in_].row;
    return nullptr;
}

inline bool KeyPrefix::goes_on() const
{
    return table_->own_.nodes[own_].longer != 0 || table_->built_in_nodes()[built_in_].longer != 0;
}
