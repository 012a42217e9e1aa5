#include "keys/terminfo_entry.h"

#include "keys/control_sequence.h"

#include <cstdint>

namespace {

constexpr int legacy_magic = 0432;
constexpr int wide_numbers_magic = 01036;
constexpr std::size_t header_size = 12;
constexpr std::size_t extended_header_size = 10;
constexpr int keys_a_row = 12;

struct NamedKey {
    const char* name;
    int standard_index;  // in term(5)'s string capabilities; -1: extended only
    PcKeyName key;
    unsigned modifiers;
};

// The character keys first: a byte two keys share stays the character.
constexpr NamedKey named_keys[named_key_count] = {
    {"kbs", 55, PcKeyName::backspace, 0},      {"kent", 165, PcKeyName::enter, 0},
    {"kcuu1", 87, PcKeyName::up, 0},           {"kcud1", 61, PcKeyName::down, 0},
    {"kcub1", 79, PcKeyName::left, 0},         {"kcuf1", 83, PcKeyName::right, 0},
    {"khome", 76, PcKeyName::home, 0},         {"kend", 164, PcKeyName::end, 0},
    {"kpp", 82, PcKeyName::page_up, 0},        {"knp", 81, PcKeyName::page_down, 0},
    {"kich1", 77, PcKeyName::insert, 0},       {"kdch1", 59, PcKeyName::del, 0},
    {"kcbt", 148, PcKeyName::back_tab, 0},
    {"kLFT", 201, PcKeyName::left, modifier_shift},  {"kRIT", 210, PcKeyName::right, modifier_shift},
    {"kHOM", 199, PcKeyName::home, modifier_shift},  {"kEND", 194, PcKeyName::end, modifier_shift},
    {"kPRV", 206, PcKeyName::page_up, modifier_shift},
    {"kNXT", 204, PcKeyName::page_down, modifier_shift},
    {"kIC", 200, PcKeyName::insert, modifier_shift}, {"kDC", 191, PcKeyName::del, modifier_shift},
    {"kUP", -1, PcKeyName::up, modifier_shift},      {"kDN", -1, PcKeyName::down, modifier_shift},
};

struct ModifiedKey {
    const char* name;
    PcKeyName key;
};

constexpr ModifiedKey modified_keys[modified_key_count] = {
    {"kUP", PcKeyName::up},     {"kDN", PcKeyName::down},          {"kLFT", PcKeyName::left},
    {"kRIT", PcKeyName::right}, {"kHOM", PcKeyName::home},         {"kEND", PcKeyName::end},
    {"kPRV", PcKeyName::page_up}, {"kNXT", PcKeyName::page_down}, {"kIC", PcKeyName::insert},
    {"kDC", PcKeyName::del},
};

// Where kf1 to kf63 sit among the standard string capabilities.
int function_key_index(int number)
{
    if (number == 1)
        return 66;
    if (number == 10)
        return 67;
    if (number < 10)
        return 66 + number;
    return 205 + number;
}

class Reader {
public:
    Reader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool fits(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }

    // A little-endian short, or -1 past the end (the value of "absent").
    int short_at(std::size_t offset) const
    {
        if (!fits(offset, 2))
            return -1;
        auto const value = static_cast<unsigned>(bytes_[offset] | (bytes_[offset + 1] << 8));
        return value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
    }

    // The NUL-ended string at offset within the table at [table, table + size).
    KeyString string_at(std::size_t table, std::size_t size, int offset) const
    {
        if (offset < 0 || static_cast<std::size_t>(offset) >= size || !fits(table, size))
            return {nullptr, 0};
        const unsigned char* const start = bytes_ + table + offset;
        auto const room = size - static_cast<std::size_t>(offset);
        // Key strings are a few bytes: a call to memchr costs more.
        for (std::size_t length = 0; length < room; ++length) {
            if (start[length] == 0)
                return {start, length};
        }
        return {nullptr, 0};
    }

    // The same, looked for only as far as a string of up to longest bytes
    // would go.
    KeyString short_string_at(std::size_t table, std::size_t size, int offset, std::size_t longest) const
    {
        if (offset < 0)
            return {nullptr, 0};
        std::size_t const end = static_cast<std::size_t>(offset) + longest + 1;
        return string_at(table, end < size ? end : size, offset);
    }

    // Where the last NUL in [table, table + size) is; size when there is none.
    std::size_t last_nul(std::size_t table, std::size_t size) const
    {
        for (std::size_t at = size; at > 0; --at) {
            if (bytes_[table + at - 1] == 0)
                return at - 1;
        }
        return size;
    }

private:
    const unsigned char* bytes_;
    std::size_t size_;
};

std::size_t even(std::size_t offset)
{
    return offset + (offset & 1);
}

// The extended names wanted: 'k', two or three capitals and maybe a digit.
// Each fits in one number, its bytes one after the other.
template <typename Char>
constexpr std::uint64_t packed_name(const Char* name, std::size_t length)
{
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < length; ++i)
        packed = packed << 8 | static_cast<unsigned char>(name[i]);
    return packed;
}

constexpr std::size_t longest_extended_name = 5;
static_assert(longest_extended_name <= sizeof(std::uint64_t));

struct ExtendedKey {
    std::uint64_t name;
    // named[named], or else modified[modified][suffix].
    int named;
    int modified;
    int suffix;
};

constexpr int extended_key_count = 2 + modified_key_count * modifier_suffix_count;

struct ExtendedKeys {
    ExtendedKey keys[extended_key_count];
};

// kUP and kDN, and the modified keys with each suffix, by their numbers.
constexpr ExtendedKeys order_extended_keys()
{
    ExtendedKeys table{};
    int count = 0;
    auto const put = [&](const char* name, char suffix, int named, int modified) {
        char full[longest_extended_name + 1] = {};
        std::size_t length = 0;
        while (name[length] != '\0') {
            full[length] = name[length];
            ++length;
        }
        if (suffix != '\0')
            full[length++] = suffix;
        ExtendedKey key{packed_name(full, length), named, modified, suffix - '0' - lowest_modifier_suffix};
        int at = count++;
        for (; at > 0 && table.keys[at - 1].name > key.name; --at)
            table.keys[at] = table.keys[at - 1];
        table.keys[at] = key;
    };
    for (int i = 0; i < named_key_count; ++i) {
        if (named_keys[i].standard_index < 0)
            put(named_keys[i].name, '\0', i, -1);
    }
    for (int i = 0; i < modified_key_count; ++i) {
        for (int suffix = 0; suffix < modifier_suffix_count; ++suffix)
            put(modified_keys[i].name, static_cast<char>('0' + lowest_modifier_suffix + suffix), -1, i);
    }
    return count == extended_key_count ? table : ExtendedKeys{};
}

constexpr ExtendedKeys extended_keys = order_extended_keys();
static_assert(extended_keys.keys[0].name != 0, "extended_key_count is not the number of extended keys");

// Names that are not 'k' and a capital are passed over at once: most of an
// entry's extended names are of its own.
bool may_be_wanted(const KeyString& name)
{
    return name.bytes && name.length >= 3 && name.bytes[0] == 'k' && name.bytes[1] >= 'A' && name.bytes[1] <= 'Z';
}

// The key an extended name stands for, by a binary search; nullptr for none.
const ExtendedKey* extended_key(const KeyString& name)
{
    std::uint64_t const packed = packed_name(name.bytes, name.length);
    int low = 0;
    int high = extended_key_count;
    while (low < high) {
        int const middle = (low + high) / 2;
        if (extended_keys.keys[middle].name < packed)
            low = middle + 1;
        else
            high = middle;
    }
    return low < extended_key_count && extended_keys.keys[low].name == packed ? &extended_keys.keys[low] : nullptr;
}

// Where the parts of a compiled entry lie, from its counts. The extended
// section counts only when it is whole; without it there are no extended
// strings.
struct EntryLayout {
    std::size_t offsets;     // of the standard strings
    std::size_t table;       // their string table
    std::size_t table_size;
    int string_count;
    std::size_t value_offsets;  // of the extended strings
    std::size_t name_offsets;   // of the extended names
    std::size_t ext_table;
    std::size_t ext_size;
    int ext_bools_and_numbers;
    int ext_strings;
};

// False when it is no entry, in the legacy or the 32-bit-number format.
bool lay_out(const Reader& reader, EntryLayout& layout)
{
    layout = {};
    int const magic = reader.short_at(0);
    std::size_t number_size = 0;
    if (magic == legacy_magic)
        number_size = 2;
    else if (magic == wide_numbers_magic)
        number_size = 4;
    else
        return false;
    int const name_size = reader.short_at(2);
    int const bool_count = reader.short_at(4);
    int const number_count = reader.short_at(6);
    int const string_count = reader.short_at(8);
    int const table_size = reader.short_at(10);
    if (name_size < 0 || bool_count < 0 || number_count < 0 || string_count < 0 || table_size < 0)
        return false;
    layout.offsets = even(header_size + static_cast<std::size_t>(name_size + bool_count))
        + static_cast<std::size_t>(number_count) * number_size;
    layout.table = layout.offsets + 2 * static_cast<std::size_t>(string_count);
    layout.table_size = static_cast<std::size_t>(table_size);
    layout.string_count = string_count;
    if (!reader.fits(layout.table, layout.table_size))
        return false;

    // The extended section: its own counts, values, then names.
    std::size_t const extended = even(layout.table + layout.table_size);
    if (!reader.fits(extended, extended_header_size))
        return true;
    int const ext_bools = reader.short_at(extended);
    int const ext_numbers = reader.short_at(extended + 2);
    int const ext_strings = reader.short_at(extended + 4);
    int const ext_table_size = reader.short_at(extended + 8);
    if (ext_bools < 0 || ext_numbers < 0 || ext_strings < 0 || ext_table_size < 0)
        return true;
    std::size_t const value_offsets = even(extended + extended_header_size + static_cast<std::size_t>(ext_bools))
        + static_cast<std::size_t>(ext_numbers) * number_size;
    std::size_t const name_offsets = value_offsets + 2 * static_cast<std::size_t>(ext_strings);
    int const name_count = ext_bools + ext_numbers + ext_strings;
    std::size_t const ext_table = name_offsets + 2 * static_cast<std::size_t>(name_count);
    auto const ext_size = static_cast<std::size_t>(ext_table_size);
    if (!reader.fits(ext_table, ext_size))
        return true;
    layout.value_offsets = value_offsets;
    layout.name_offsets = name_offsets;
    layout.ext_table = ext_table;
    layout.ext_size = ext_size;
    layout.ext_bools_and_numbers = ext_bools + ext_numbers;
    layout.ext_strings = ext_strings;
    return true;
}

// An entry opened: its bytes and where their parts lie. Every reading of an
// entry starts here.
class Entry {
public:
    Entry(const unsigned char* bytes, std::size_t size) : reader_(bytes, size), is_entry_(lay_out(reader_, layout_)) {}

    // False when the bytes are no entry, in the legacy or the 32-bit-number format.
    bool is_entry() const { return is_entry_; }
    const Reader& reader() const { return reader_; }
    const EntryLayout& layout() const { return layout_; }

    // Where standard string index, or extended string i, starts in its
    // table; negative when the entry lacks it.
    int standard_offset(int index) const
    {
        return index < layout_.string_count ? reader_.short_at(layout_.offsets + 2 * static_cast<std::size_t>(index))
                                            : -1;
    }

    int extended_offset(int i) const
    {
        return reader_.short_at(layout_.value_offsets + 2 * static_cast<std::size_t>(i));
    }

    KeyString standard_string(int index) const
    {
        return reader_.string_at(layout_.table, layout_.table_size, standard_offset(index));
    }

private:
    Reader reader_;
    EntryLayout layout_{};
    bool is_entry_;
};

enum class Numbering { other, modifier_blocks, vt220 };

// kf13 is kf1 with xterm's modifier 2 ("ESC [ 1 ; 2 P" to "ESC O P", or
// "ESC O 2 P"; "ESC [ 11 ; 2 ~" to "ESC [ 11 ~"), or the next of a block of
// CSI letters (the FreeBSD console's); or the VT220's F13, "ESC [ 25 ~".
Numbering numbering_of(const TerminfoKeys& keys)
{
    const KeyString& f1 = keys.function[1];
    const KeyString& f13 = keys.function[13];
    ControlSequence first, thirteenth;
    if (!f1.bytes || !f13.bytes || !parse_control_sequence(f13.bytes, f13.length, thirteenth))
        return Numbering::other;
    if (thirteenth.introducer == csi_introducer && thirteenth.param_count == 1 && thirteenth.params[0] == 25
        && thirteenth.final_byte == '~')
        return Numbering::vt220;
    if (!parse_control_sequence(f1.bytes, f1.length, first))
        return Numbering::other;
    bool const letter_block = first.introducer == csi_introducer && thirteenth.introducer == csi_introducer
        && first.param_count == 0 && thirteenth.param_count == 0
        && thirteenth.final_byte == first.final_byte + keys_a_row;
    if (letter_block)
        return Numbering::modifier_blocks;
    if (thirteenth.final_byte != first.final_byte || thirteenth.param_count == 0
        || thirteenth.params[thirteenth.param_count - 1] != 2)
        return Numbering::other;
    if (first.final_byte == '~')
        return first.param_count == 1 && thirteenth.param_count == 2 && thirteenth.params[0] == first.params[0]
            ? Numbering::modifier_blocks
            : Numbering::other;
    bool const plain = first.param_count == 0 && first.introducer == ss3_introducer;
    bool const csi_plain = first.param_count == 0 && first.introducer == csi_introducer;
    bool const shifted = thirteenth.param_count == 1 ? thirteenth.introducer == ss3_introducer
                                                     : thirteenth.params[0] == 1;
    return (plain || csi_plain) && shifted ? Numbering::modifier_blocks : Numbering::other;
}

void add_row(KeyTable& table, const KeyString& text, PcKeyName key, unsigned modifiers)
{
    if (!text.bytes || text.length == 0 || text.length > longest_key_sequence)
        return;
    // A printable character alone is that character, whatever the entry says.
    if (text.length == 1 && text.bytes[0] >= 0x20 && text.bytes[0] < 0x7f)
        return;
    unsigned char sequence[longest_key_sequence];
    for (std::size_t i = 0; i < text.length; ++i)
        sequence[i] = text.bytes[i] == terminfo_stored_nul ? 0 : text.bytes[i];
    table.add(sequence, text.length, key, modifiers);
}

// kf13 up in the modifier-block numbering: twelve keys each with Shift,
// Ctrl, Ctrl-Shift, Alt and Alt-Shift.
void add_modifier_blocks(const TerminfoKeys& keys, KeyTable& table)
{
    constexpr unsigned block_modifiers[] = {
        modifier_shift, modifier_ctrl, modifier_ctrl | modifier_shift, modifier_alt,
        modifier_alt | modifier_shift,
    };
    for (int number = keys_a_row + 1; number <= highest_function_key; ++number) {
        int const block = (number - 1) / keys_a_row - 1;
        int const key = (number - 1) % keys_a_row + 1;
        add_row(table, keys.function[number], function_key_name(key), block_modifiers[block]);
    }
}

// The VT220's F11 to F20 are a PC keyboard's Shift-F1 to Shift-F10, so its
// kf13 to kf20 are Shift-F3 to Shift-F10; rxvt goes on with Shift-F11 and
// F12, Ctrl-F1 to F12 and Ctrl-Shift-F3 to F12.
void add_vt220_numbering(const TerminfoKeys& keys, KeyTable& table)
{
    constexpr int last_shift = 22;
    constexpr int last_ctrl = 34;
    constexpr int last_ctrl_shift = 44;
    for (int number = keys_a_row + 1; number <= last_shift; ++number)
        add_row(table, keys.function[number], function_key_name(number - 10), modifier_shift);
    for (int number = last_shift + 1; number <= last_ctrl; ++number)
        add_row(table, keys.function[number], function_key_name(number - last_shift), modifier_ctrl);
    for (int number = last_ctrl + 1; number <= last_ctrl_shift; ++number)
        add_row(table, keys.function[number], function_key_name(number - last_ctrl + 2),
                modifier_ctrl | modifier_shift);
}

} // namespace

const char* terminfo_key_name(int index)
{
    return index >= 0 && index < named_key_count ? named_keys[index].name : nullptr;
}

const char* terminfo_modified_key_name(int index)
{
    return index >= 0 && index < modified_key_count ? modified_keys[index].name : nullptr;
}

bool read_terminfo_keys(const unsigned char* bytes, std::size_t size, TerminfoKeys& keys)
{
    keys = {};
    Entry const entry(bytes, size);
    if (!entry.is_entry())
        return false;
    const Reader& reader = entry.reader();
    const EntryLayout& layout = entry.layout();
    for (int number = 1; number <= highest_function_key; ++number)
        keys.function[number] = entry.standard_string(function_key_index(number));
    for (int i = 0; i < named_key_count; ++i) {
        if (named_keys[i].standard_index >= 0)
            keys.named[i] = entry.standard_string(named_keys[i].standard_index);
    }
    if (layout.ext_strings == 0)
        return true;
    // The names follow the value that ends last. A value that starts later
    // ends no sooner, so that is the last to start of those whose NUL is
    // in the table: found without reading each value through.
    std::size_t const ext_table = layout.ext_table;
    std::size_t const ext_size = layout.ext_size;
    std::size_t const last_nul = reader.last_nul(ext_table, ext_size);
    int last_value = -1;
    for (int i = 0; i < layout.ext_strings && last_nul < ext_size; ++i) {
        int const offset = entry.extended_offset(i);
        if (offset > last_value && static_cast<std::size_t>(offset) <= last_nul)
            last_value = offset;
    }
    std::size_t names_start = 0;
    if (last_value >= 0)
        names_start = static_cast<std::size_t>(last_value) + reader.string_at(ext_table, ext_size, last_value).length + 1;
    for (int i = 0; i < layout.ext_strings; ++i) {
        int const name_offset = reader.short_at(layout.name_offsets
                                                + 2 * static_cast<std::size_t>(layout.ext_bools_and_numbers + i));
        KeyString const name = reader.short_string_at(ext_table + names_start, ext_size - names_start, name_offset,
                                                      longest_extended_name);
        const ExtendedKey* const key = may_be_wanted(name) ? extended_key(name) : nullptr;
        if (!key)
            continue;
        KeyString const value = reader.string_at(ext_table, ext_size, entry.extended_offset(i));
        if (!value.bytes)
            continue;
        if (key->named >= 0)
            keys.named[key->named] = value;
        else
            keys.modified[key->modified][key->suffix] = value;
    }
    return true;
}

bool defer_terminfo_rows(const unsigned char* bytes, std::size_t size, KeyTable& table)
{
    Entry const entry(bytes, size);
    if (!entry.is_entry())
        return false;
    const EntryLayout& layout = entry.layout();
    DeferredRows rows{};
    auto const mark = [&](std::size_t string_table, std::size_t table_size, int offset) {
        if (offset < 0 || static_cast<std::size_t>(offset) >= table_size)
            return;
        unsigned char const first = bytes[string_table + static_cast<std::size_t>(offset)];
        if (first != 0)
            rows.mark(first == terminfo_stored_nul ? 0 : first);
    };
    auto const mark_standard = [&](int index) {
        mark(layout.table, layout.table_size, entry.standard_offset(index));
    };
    for (int number = 1; number <= highest_function_key; ++number)
        mark_standard(function_key_index(number));
    for (const NamedKey& key : named_keys) {
        if (key.standard_index >= 0)
            mark_standard(key.standard_index);
    }
    // Every extended string, key or not: telling them apart takes longer.
    for (int i = 0; i < layout.ext_strings; ++i)
        mark(layout.ext_table, layout.ext_size, entry.extended_offset(i));
    rows.add = [](const unsigned char* source, std::size_t source_size, KeyTable& into) {
        TerminfoKeys keys;
        if (read_terminfo_keys(source, source_size, keys))
            add_terminfo_rows(keys, into);
    };
    rows.source = bytes;
    rows.size = size;
    table.defer_rows(rows);
    return true;
}

void add_terminfo_rows(const TerminfoKeys& keys, KeyTable& table)
{
    for (int i = 0; i < named_key_count; ++i)
        add_row(table, keys.named[i], named_keys[i].key, named_keys[i].modifiers);
    for (int number = 1; number <= keys_a_row; ++number)
        add_row(table, keys.function[number], function_key_name(number), 0);
    switch (numbering_of(keys)) {
    case Numbering::modifier_blocks: add_modifier_blocks(keys, table); break;
    case Numbering::vt220: add_vt220_numbering(keys, table); break;
    case Numbering::other: break;
    }
    for (int i = 0; i < modified_key_count; ++i) {
        for (int suffix = 0; suffix < modifier_suffix_count; ++suffix) {
            // Suffix 3 is xterm's modifier 3, Alt: its bits are one less.
            auto const modifiers = static_cast<unsigned>(suffix + lowest_modifier_suffix - 1);
            add_row(table, keys.modified[i][suffix], modified_keys[i].key, modifiers);
        }
    }
}
