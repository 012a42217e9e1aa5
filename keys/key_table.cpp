#include "keys/key_table.h"

namespace {

struct BuiltInRow {
    const char* sequence;
    PcKeyName key;
    unsigned char modifiers;
};

using K = PcKeyName;
constexpr auto shift = static_cast<unsigned char>(modifier_shift);
constexpr auto ctrl = static_cast<unsigned char>(modifier_ctrl);

// What the common terminals send with no description of theirs to go by,
// in either keypad mode. The modifier parameters of xterm's forms need no
// rows: the decoder takes them off and finds the key's plain row.
constexpr BuiltInRow built_in_rows[] = {
    // xterm and the VT100's cursor keys, normal and application mode.
    {"\x1b[A", K::up, 0}, {"\x1b[B", K::down, 0}, {"\x1b[C", K::right, 0}, {"\x1b[D", K::left, 0},
    {"\x1b[H", K::home, 0}, {"\x1b[F", K::end, 0},
    {"\x1bOA", K::up, 0}, {"\x1bOB", K::down, 0}, {"\x1bOC", K::right, 0}, {"\x1bOD", K::left, 0},
    {"\x1bOH", K::home, 0}, {"\x1bOF", K::end, 0},
    {"\x1bOP", K::f1, 0}, {"\x1bOQ", K::f2, 0}, {"\x1bOR", K::f3, 0}, {"\x1bOS", K::f4, 0},
    {"\x1b[Z", K::back_tab, 0}, {"\x1b\t", K::back_tab, 0},
    // The VT220's editing keys and function keys, rxvt's Home and End.
    {"\x1b[1~", K::home, 0}, {"\x1b[2~", K::insert, 0}, {"\x1b[3~", K::del, 0}, {"\x1b[4~", K::end, 0},
    {"\x1b[5~", K::page_up, 0}, {"\x1b[6~", K::page_down, 0}, {"\x1b[7~", K::home, 0},
    {"\x1b[8~", K::end, 0},
    {"\x1b[11~", K::f1, 0}, {"\x1b[12~", K::f2, 0}, {"\x1b[13~", K::f3, 0}, {"\x1b[14~", K::f4, 0},
    {"\x1b[15~", K::f5, 0}, {"\x1b[17~", K::f6, 0}, {"\x1b[18~", K::f7, 0}, {"\x1b[19~", K::f8, 0},
    {"\x1b[20~", K::f9, 0}, {"\x1b[21~", K::f10, 0}, {"\x1b[23~", K::f11, 0}, {"\x1b[24~", K::f12, 0},
    // Its F13 to F20, which a PC keyboard types as Shift-F3 to Shift-F10;
    // no xterm-family terminal sends them for anything else.
    {"\x1b[25~", K::f3, shift}, {"\x1b[26~", K::f4, shift}, {"\x1b[28~", K::f5, shift},
    {"\x1b[29~", K::f6, shift}, {"\x1b[31~", K::f7, shift}, {"\x1b[32~", K::f8, shift},
    {"\x1b[33~", K::f9, shift}, {"\x1b[34~", K::f10, shift},
    // The Linux console's F1 to F5.
    {"\x1b[[A", K::f1, 0}, {"\x1b[[B", K::f2, 0}, {"\x1b[[C", K::f3, 0}, {"\x1b[[D", K::f4, 0},
    {"\x1b[[E", K::f5, 0},
    // rxvt: lower-case cursor finals are Shift after CSI, Ctrl after SS3.
    {"\x1b[a", K::up, shift}, {"\x1b[b", K::down, shift}, {"\x1b[c", K::right, shift},
    {"\x1b[d", K::left, shift},
    {"\x1bOa", K::up, ctrl}, {"\x1bOb", K::down, ctrl}, {"\x1bOc", K::right, ctrl},
    {"\x1bOd", K::left, ctrl},
    // st out of keypad-transmit mode, which nobody asks of it here.
    {"\x1b[4h", K::insert, 0}, {"\x1b[4l", K::insert, shift}, {"\x1b[L", K::insert, ctrl},
    {"\x1b[P", K::del, 0}, {"\x1b[M", K::del, ctrl}, {"\x1b[2K", K::del, shift},
    {"\x1b[2J", K::home, shift}, {"\x1b[J", K::end, ctrl}, {"\x1b[K", K::end, shift},
    // The application keypad: the characters printed on the keys.
    {"\x1bOM", K::enter, 0},
    {"\x1bOj", keypad_key_name('*'), 0}, {"\x1bOk", keypad_key_name('+'), 0},
    {"\x1bOl", keypad_key_name(','), 0}, {"\x1bOm", keypad_key_name('-'), 0},
    {"\x1bOn", keypad_key_name('.'), 0}, {"\x1bOo", keypad_key_name('/'), 0},
    {"\x1bOp", keypad_key_name('0'), 0}, {"\x1bOq", keypad_key_name('1'), 0},
    {"\x1bOr", keypad_key_name('2'), 0}, {"\x1bOs", keypad_key_name('3'), 0},
    {"\x1bOt", keypad_key_name('4'), 0}, {"\x1bOu", keypad_key_name('5'), 0},
    {"\x1bOv", keypad_key_name('6'), 0}, {"\x1bOw", keypad_key_name('7'), 0},
    {"\x1bOx", keypad_key_name('8'), 0}, {"\x1bOy", keypad_key_name('9'), 0},
};

constexpr int built_in_count = sizeof built_in_rows / sizeof built_in_rows[0];

template <std::size_t capacity>
constexpr KeyTree<capacity> grow_built_in_tree()
{
    KeyTree<capacity> tree{};
    for (const BuiltInRow& row : built_in_rows) {
        unsigned char sequence[longest_key_sequence] = {};
        std::size_t length = 0;
        while (row.sequence[length] != '\0') {
            sequence[length] = static_cast<unsigned char>(row.sequence[length]);
            ++length;
        }
        if (!tree.add(sequence, length, KeyRow{row.key, row.modifiers}))
            tree.used = capacity;
    }
    return tree;
}

template <std::size_t capacity>
constexpr int rows_of(const KeyTree<capacity>& tree)
{
    int rows = 0;
    for (std::size_t i = 1; i <= tree.used; ++i)
        rows += tree.nodes[i].has_row ? 1 : 0;
    return rows;
}

// Just the room it takes: the tree is part of the program.
constexpr std::size_t built_in_nodes = grow_built_in_tree<1024>().used + 1 + longest_key_sequence;
constexpr KeyTree<built_in_nodes> built_in = grow_built_in_tree<built_in_nodes>();
static_assert(built_in.used < built_in_nodes, "no room for the built-in rows");
// A second row of a sequence would never be found.
static_assert(rows_of(built_in) == built_in_count, "two built-in rows for one sequence");

constexpr KeyTree<1> no_key_rows{};

} // namespace

constexpr const unsigned short* built_in_key_firsts[2] = {no_key_rows.first, built_in.first};
constexpr const KeyNode* built_in_key_nodes[2] = {no_key_rows.nodes, built_in.nodes};

void KeyTable::use_built_in_rows()
{
    built_in_used_ = 1;
}

void KeyTable::add_deferred_rows()
{
    if (!deferred_.add)
        return;
    DeferredRows const rows = deferred_;
    deferred_.add = nullptr;
    // Ahead of the built-in rows, as if added before them.
    auto const built_in_used = built_in_used_;
    built_in_used_ = 0;
    rows.add(rows.source, rows.size, *this);
    built_in_used_ = built_in_used;
}

bool KeyTable::add(const unsigned char* sequence, std::size_t length, PcKeyName key, unsigned modifiers)
{
    if (length == 0 || length > longest_key_sequence)
        return false;
    // Taken but never found: a built-in row holds against a row added
    // after it.
    if (built_in_used_) {
        unsigned short node = built_in.first[sequence[0]];
        for (std::size_t i = 1; i < length; ++i)
            node = longer_node(built_in.nodes, node, sequence[i]);
        if (built_in.nodes[node].has_row)
            return true;
    }
    return own_.add(sequence, length, KeyRow{key, static_cast<unsigned char>(modifiers)});
}

KeyPrefix KeyTable::prefix(const unsigned char* sequence, std::size_t length) const
{
    KeyPrefix prefix = first(sequence[0]);
    for (std::size_t i = 1; i < length; ++i)
        prefix = prefix.then(sequence[i]);
    return prefix;
}

const KeyRow* KeyTable::find(const unsigned char* sequence, std::size_t length) const
{
    if (length == 0 || length > longest_key_sequence)
        return nullptr;
    return prefix(sequence, length).row();
}

bool KeyTable::extends(const unsigned char* sequence, std::size_t length) const
{
    if (length == 0 || length >= longest_key_sequence)
        return false;
    return prefix(sequence, length).goes_on();
}
