#include "platform/posix/keys/terminfo.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int legacy_magic = 0432;
constexpr int wide_numbers_magic = 01036;
constexpr std::size_t header_size = 12;
constexpr std::size_t extended_header_size = 10;
// ncurses writes no bigger entry.
constexpr std::size_t largest_entry = 32768;
constexpr unsigned char escape = 0x1b;
constexpr unsigned char csi_8bit = 0x9b;
// A NUL cannot be stored in a compiled string: \200 stands for it.
constexpr unsigned char stored_nul = 0x80;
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

// One escape sequence of the CSI or SS3 form: ESC [ or ESC O (or the 8-bit
// CSI), up to two number parameters, one final byte.
struct ControlSequence {
    unsigned char introducer;  // '[' or 'O'
    unsigned params[2];
    int param_count;
    unsigned char final_byte;
};

bool parse_sequence(const KeyString& text, ControlSequence& sequence)
{
    sequence = {};
    std::size_t i = 0;
    if (text.length >= 1 && text.bytes[0] == csi_8bit) {
        sequence.introducer = '[';
        i = 1;
    } else if (text.length >= 2 && text.bytes[0] == escape && (text.bytes[1] == '[' || text.bytes[1] == 'O')) {
        sequence.introducer = text.bytes[1];
        i = 2;
    } else {
        return false;
    }
    bool in_param = false;
    for (; i + 1 < text.length; ++i) {
        unsigned char const byte = text.bytes[i];
        if (byte >= '0' && byte <= '9') {
            if (!in_param) {
                if (sequence.param_count == 2)
                    return false;
                ++sequence.param_count;
                in_param = true;
            }
            unsigned& param = sequence.params[sequence.param_count - 1];
            param = param * 10 + static_cast<unsigned>(byte - '0');
            if (param > largest_sequence_parameter)
                return false;
        } else if (byte == ';' && in_param) {
            in_param = false;
        } else {
            return false;
        }
    }
    if (i + 1 != text.length)
        return false;
    sequence.final_byte = text.bytes[i];
    return true;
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

// Where standard string index, or extended string i, starts in its table;
// negative when the entry lacks it.
int standard_offset(const Reader& reader, const EntryLayout& layout, int index)
{
    return index < layout.string_count ? reader.short_at(layout.offsets + 2 * static_cast<std::size_t>(index)) : -1;
}

int extended_offset(const Reader& reader, const EntryLayout& layout, int i)
{
    return reader.short_at(layout.value_offsets + 2 * static_cast<std::size_t>(i));
}

KeyString standard_string(const Reader& reader, const EntryLayout& layout, int index)
{
    return reader.string_at(layout.table, layout.table_size, standard_offset(reader, layout, index));
}

enum class Numbering { other, modifier_blocks, vt220 };

// kf13 is kf1 with xterm's modifier 2 ("ESC [ 1 ; 2 P" to "ESC O P", or
// "ESC O 2 P"; "ESC [ 11 ; 2 ~" to "ESC [ 11 ~"), or the next of a block of
// CSI letters (the FreeBSD console's); or the VT220's F13, "ESC [ 25 ~".
Numbering numbering_of(const TerminfoKeys& keys)
{
    const KeyString& f1 = keys.function[1];
    const KeyString& f13 = keys.function[13];
    ControlSequence first, thirteenth;
    if (!f1.bytes || !f13.bytes || !parse_sequence(f13, thirteenth))
        return Numbering::other;
    if (thirteenth.introducer == '[' && thirteenth.param_count == 1 && thirteenth.params[0] == 25
        && thirteenth.final_byte == '~')
        return Numbering::vt220;
    if (!parse_sequence(f1, first))
        return Numbering::other;
    bool const letter_block = first.introducer == '[' && thirteenth.introducer == '['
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
    bool const plain = first.param_count == 0 && first.introducer == 'O';
    bool const csi_plain = first.param_count == 0 && first.introducer == '[';
    bool const shifted = thirteenth.param_count == 1 ? thirteenth.introducer == 'O'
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
        sequence[i] = text.bytes[i] == stored_nul ? 0 : text.bytes[i];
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

// An entry is a regular file. A FIFO under its name would hold the open up,
// a terminal hand over the user's keys as the entry: the file is opened
// without waiting and without becoming our terminal, and anything else is
// passed over for the next place.
bool read_file(const char* path, unsigned char* buffer, std::size_t room, std::size_t& size)
{
    int const descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return false;
    }
    size = 0;
    while (size < room) {
        ssize_t const got = read(descriptor, buffer + size, room - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    close(descriptor);
    return size > 0;
}

unsigned char entry_bytes[largest_entry];

// Tries folder/t/term and folder/74/term (the letter and the hex layouts).
bool learn_from_folder(const char* folder, std::size_t folder_length, const char* term, KeyTable& table)
{
    constexpr char hex_digits[] = "0123456789abcdef";
    char path[4096];
    std::size_t const term_length = std::strlen(term);
    if (folder_length == 0 || folder_length + term_length + 5 > sizeof path)
        return false;
    auto const first = static_cast<unsigned char>(term[0]);
    char const letter[] = {term[0], '\0'};
    char const hex[] = {hex_digits[first >> 4], hex_digits[first & 15], '\0'};
    for (const char* subfolder : {letter, hex}) {
        std::memcpy(path, folder, folder_length);
        std::size_t length = folder_length;
        path[length++] = '/';
        for (const char* c = subfolder; *c; ++c)
            path[length++] = *c;
        path[length++] = '/';
        std::memcpy(path + length, term, term_length + 1);
        std::size_t size = 0;
        if (read_file(path, entry_bytes, sizeof entry_bytes, size) && defer_terminfo_rows(entry_bytes, size, table))
            return true;
    }
    return false;
}

constexpr const char* system_folders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

bool learn_from_system(const char* term, KeyTable& table, TerminfoFolders system)
{
    for (std::size_t i = 0; i < system.count; ++i) {
        if (learn_from_folder(system.names[i], std::strlen(system.names[i]), term, table))
            return true;
    }
    return false;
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

bool read_terminfo_keys(const unsigned char* entry, std::size_t size, TerminfoKeys& keys)
{
    keys = {};
    Reader const reader(entry, size);
    EntryLayout layout;
    if (!lay_out(reader, layout))
        return false;
    for (int number = 1; number <= highest_function_key; ++number)
        keys.function[number] = standard_string(reader, layout, function_key_index(number));
    for (int i = 0; i < named_key_count; ++i) {
        if (named_keys[i].standard_index >= 0)
            keys.named[i] = standard_string(reader, layout, named_keys[i].standard_index);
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
        int const offset = extended_offset(reader, layout, i);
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
        KeyString const value = reader.string_at(ext_table, ext_size, extended_offset(reader, layout, i));
        if (!value.bytes)
            continue;
        if (key->named >= 0)
            keys.named[key->named] = value;
        else
            keys.modified[key->modified][key->suffix] = value;
    }
    return true;
}

bool defer_terminfo_rows(const unsigned char* entry, std::size_t size, KeyTable& table)
{
    Reader const reader(entry, size);
    EntryLayout layout;
    if (!lay_out(reader, layout))
        return false;
    DeferredRows rows{};
    auto const mark = [&](std::size_t string_table, std::size_t table_size, int offset) {
        if (offset < 0 || static_cast<std::size_t>(offset) >= table_size)
            return;
        unsigned char const first = entry[string_table + static_cast<std::size_t>(offset)];
        if (first != 0)
            rows.mark(first == stored_nul ? 0 : first);
    };
    auto const mark_standard = [&](int index) {
        mark(layout.table, layout.table_size, standard_offset(reader, layout, index));
    };
    for (int number = 1; number <= highest_function_key; ++number)
        mark_standard(function_key_index(number));
    for (const NamedKey& key : named_keys) {
        if (key.standard_index >= 0)
            mark_standard(key.standard_index);
    }
    // Every extended string, key or not: telling them apart takes longer.
    for (int i = 0; i < layout.ext_strings; ++i)
        mark(layout.ext_table, layout.ext_size, extended_offset(reader, layout, i));
    rows.add = [](const unsigned char* source, std::size_t source_size, KeyTable& into) {
        TerminfoKeys keys;
        if (read_terminfo_keys(source, source_size, keys))
            add_terminfo_rows(keys, into);
    };
    rows.source = entry;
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

bool learn_terminal_keys(const char* term, KeyTable& table)
{
    return learn_terminal_keys(term, table, {system_folders, sizeof system_folders / sizeof system_folders[0]});
}

bool learn_terminal_keys(const char* term, KeyTable& table, TerminfoFolders system)
{
    if (!term || !*term || std::strchr(term, '/'))
        return false;
    if (const char* own = std::getenv("TERMINFO"); own && *own && learn_from_folder(own, std::strlen(own), term, table))
        return true;
    if (const char* home = std::getenv("HOME"); home && *home) {
        constexpr char own_folder[] = "/.terminfo";
        char folder[4096];
        std::size_t const length = std::strlen(home);
        if (length + sizeof own_folder <= sizeof folder) {
            std::memcpy(folder, home, length);
            std::memcpy(folder + length, own_folder, sizeof own_folder);
            if (learn_from_folder(folder, length + sizeof own_folder - 1, term, table))
                return true;
        }
    }
    if (const char* folders = std::getenv("TERMINFO_DIRS"); folders) {
        // Colon-separated; an empty element stands for the system's folders.
        for (const char* start = folders;;) {
            const char* end = std::strchr(start, ':');
            std::size_t const length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
            if (length == 0 ? learn_from_system(term, table, system) : learn_from_folder(start, length, term, table))
                return true;
            if (!end)
                break;
            start = end + 1;
        }
    }
    return learn_from_system(term, table, system);
}
