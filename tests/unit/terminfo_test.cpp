#include "keys/key_decoder.h"
#include "keys/terminfo_entry.h"
#include "platform/posix/terminfo.h"
#include "tests/unit/typed_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int erase_character = 127;

// A compiled entry as term(5) lays it out: a name, a boolean and a number
// before the strings, and an extended section with one of each too.
std::vector<unsigned char> compile(bool wide_numbers, const std::vector<std::pair<int, std::string>>& standard,
                                   const std::vector<std::pair<std::string, std::string>>& extended)
{
    std::vector<unsigned char> out;
    auto const put_short = [&out](int value) {
        out.push_back(static_cast<unsigned char>(value & 0xff));
        out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
    };
    auto const put_number = [&](int value) {
        put_short(value);
        if (wide_numbers)
            put_short(0);
    };
    auto const pad = [&out] {
        if (out.size() % 2)
            out.push_back(0);
    };
    std::string const names = "test|an entry made by the test";
    int string_count = 0;
    std::string table;
    for (const auto& [index, value] : standard)
        string_count = std::max(string_count, index + 1);
    std::vector<int> offsets(static_cast<std::size_t>(string_count), -1);
    for (const auto& [index, value] : standard) {
        offsets[static_cast<std::size_t>(index)] = static_cast<int>(table.size());
        table += value + '\0';
    }
    put_short(wide_numbers ? 01036 : 0432);
    put_short(static_cast<int>(names.size() + 1));
    put_short(1);
    put_short(2);
    put_short(string_count);
    put_short(static_cast<int>(table.size()));
    out.insert(out.end(), names.begin(), names.end());
    out.push_back(0);
    out.push_back(1);
    pad();
    put_number(80);
    put_number(24);
    for (int offset : offsets)
        put_short(offset);
    out.insert(out.end(), table.begin(), table.end());
    pad();

    std::string values, ext_names = std::string("AX") + '\0' + "U8" + '\0';
    std::vector<int> value_offsets, name_offsets{0, 3};
    for (const auto& [name, value] : extended) {
        value_offsets.push_back(static_cast<int>(values.size()));
        values += value + '\0';
        name_offsets.push_back(static_cast<int>(ext_names.size()));
        ext_names += name + '\0';
    }
    put_short(1);
    put_short(1);
    put_short(static_cast<int>(extended.size()));
    put_short(static_cast<int>(2 * extended.size() + 2));
    put_short(static_cast<int>(values.size() + ext_names.size()));
    out.push_back(1);
    pad();
    put_number(1);
    for (int offset : value_offsets)
        put_short(offset);
    for (int offset : name_offsets)
        put_short(offset);
    out.insert(out.end(), values.begin(), values.end());
    out.insert(out.end(), ext_names.begin(), ext_names.end());
    return out;
}

// term(5)'s numbers of the standard key strings; a name not here is
// extended.
int standard_index(const std::string& name)
{
    static const std::map<std::string, int> numbers{
        {"kbs", 55},   {"kdch1", 59}, {"kcud1", 61}, {"khome", 76}, {"kich1", 77}, {"kcub1", 79}, {"knp", 81},
        {"kpp", 82},   {"kcuf1", 83}, {"kcuu1", 87}, {"kcbt", 148}, {"kend", 164}, {"kent", 165}, {"kDC", 191},
        {"kEND", 194}, {"kHOM", 199}, {"kIC", 200},  {"kLFT", 201}, {"kNXT", 204}, {"kPRV", 206}, {"kRIT", 210},
    };
    if (name.rfind("kf", 0) == 0) {
        int const number = std::stoi(name.substr(2));
        if (number == 1 || number == 10)
            return number == 1 ? 66 : 67;
        return number < 10 ? 66 + number : 205 + number;
    }
    auto const found = numbers.find(name);
    return found == numbers.end() ? -1 : found->second;
}

// An entry compiled from capabilities, whose rows a table takes as the
// program's does: deferred until a byte may start one.
class Entry {
public:
    Entry(std::initializer_list<std::pair<const char*, const char*>> capabilities)
    {
        std::vector<std::pair<int, std::string>> standard;
        std::vector<std::pair<std::string, std::string>> extended;
        for (auto [name, value] : capabilities) {
            if (int const index = standard_index(name); index >= 0)
                standard.emplace_back(index, value);
            else
                extended.emplace_back(name, value);
        }
        bytes_ = compile(false, standard, extended);
    }

    KeyTable table() const
    {
        KeyTable table;
        EXPECT_TRUE(defer_terminfo_rows(bytes_.data(), bytes_.size(), table));
        table.use_built_in_rows();
        return table;
    }

private:
    std::vector<unsigned char> bytes_;
};

// Keys typed one by one; the wait runs out after each.
std::vector<int> decode(const KeyTable& table, const std::vector<std::string>& typed)
{
    return typed_keys(table, typed, erase_character);
}

struct EntryCase {
    const char* what;
    Entry entry;
    std::vector<std::string> typed;
    std::vector<int> keys;
};

void PrintTo(const EntryCase& c, std::ostream* out)
{
    *out << c.what;
}

// Made-up ^A sequences stand for keys that only the entry's own numbering
// can name: the built-in rows and xterm's parameters know none of them.
const EntryCase entry_cases[] = {
    {"kf13 as kf1 with xterm's Shift: blocks of twelve",
     {{"kf1", "\x1bOP"}, {"kf13", "\x1b[1;2P"}, {"kf24", "\x01x"}, {"kf36", "\x01y"}, {"kf40", "\x01v"},
      {"kf60", "\x01z"}, {"kf63", "\x01w"}},
     {"\x01x", "\x01y", "\x01v", "\x01z", "\x01w"},
     {0, 136, 0, 138, 0, 97, 0, 140, 0, 106}},
    {"kf13 as kf1's number with Shift", {{"kf1", "\x1b[11~"}, {"kf13", "\x1b[11;2~"}, {"kf25", "\x01k"}},
     {"\x01k"}, {0, 94}},
    {"kf13 the next CSI letter after kf12: the FreeBSD console",
     {{"kf1", "\x1b[M"}, {"kf12", "\x1b[X"}, {"kf13", "\x1b[Y"}, {"kf15", "\x1b[a"}, {"kf25", "\x1b[k"},
      {"kf37", "\x1b[w"}, {"kf48", "\x1b[{"}, {"kcbt", "\x1b[Z"}},
     {"\x1b[M", "\x1b[X", "\x1b[Y", "\x1b[a", "\x1b[k", "\x1b[w", "\x1b[{"},
     {0, 59, 0, 134, 0, 84, 0, 86, 0, 94, 0, 94, 0, 138}},
    {"kf13 as the VT220's F13: Shift-F3 up, rxvt's Ctrl and Ctrl-Shift after",
     {{"kf1", "\x1b[11~"}, {"kf13", "\x1b[25~"}, {"kf14", "\x01" "b"}, {"kf20", "\x01h"},
      {"kf21", "\x01i"}, {"kf22", "\x01j"}, {"kf23", "\x01k"}, {"kf34", "\x01v"}, {"kf35", "\x01w"},
      {"kf44", "\x01z"}, {"kf45", "\x01{"}},
     {"\x1b[25~", "\x01" "b", "\x01h", "\x01i", "\x01j", "\x01k", "\x01v", "\x01w", "\x01z", "\x01{"},
     {0, 86, 0, 87, 0, 93, 0, 135, 0, 136, 0, 94, 0, 138, 0, 96, 0, 138, 1, '{'}},
    {"any other numbering: no key above F12",
     {{"kf1", "\x1bOP"}, {"kf13", "\x1bOX"}, {"kf14", "\x01" "b"}}, {"\x01" "b"}, {1, 'b'}},
    {"the entry's rows come before the built-in ones",
     {{"kf5", "\x1bOt"}, {"kf10", "\x1bOx"}, {"kUP6", "\x1bOA"}}, {"\x1bOt", "\x1bOx", "\x1bOA", "\x1bOy"},
     {0, 63, 0, 68, 0, 141, '9'}},
    {"named, shifted and modified keys",
     {{"kcuu1", "\x01u"}, {"khome", "\x01h"}, {"kHOM", "\x01H"}, {"kDC", "\x01" "D"}, {"kUP", "\x01U"},
      {"kDC3", "\x01" "3"}, {"kDC5", "\x01" "5"}, {"kLFT7", "\x01" "7"}, {"kNXT4", "\x01" "4"},
      {"kent", "\x01" "e"}, {"kbs", "\x01" "d"}},
     {"\x01u", "\x01h", "\x01H", "\x01" "D", "\x01U", "\x01" "3", "\x01" "5", "\x01" "7", "\x01" "4",
      "\x01" "e", "\x01" "d"},
     {0, 72, 0, 71, 0, 71, 0, 83, 0, 72, 0, 163, 0, 147, 0, 155, 0, 161, 13, 8}},
    {"an extended key alone starts with its byte", {{"kf1", "\x01x"}, {"kUP5", "\x02u"}}, {"y", "\x02u"},
     {'y', 0, 141}},
    {"an 8-bit CSI starts a row", {{"kcuu1", "\x9b" "A"}}, {"\x9b" "A"}, {0, 72}},
    {"a key string of 10 bytes, the longest, is a row", {{"kf1", "\x01" "234567890"}}, {"\x01" "234567890"},
     {0, 59}},
    {"so does the last byte value", {{"kf1", "\xff" "P"}}, {"\xff" "P"}, {0, 59}},
    // No key of the entry starts with Escape: the built-in rows' sequence
    // is under way when the first byte of one comes.
    {"a row's first byte within a sequence", {{"kf1", "\x01x"}}, {"\x1b\x01x"}, {0, 104}},
    {"a byte two keys send stays the character key's",
     {{"kcub1", "\b"}, {"kbs", "\b"}, {"kcud1", "\n"}, {"kdch1", "\x7f"}}, {"\b", "\n", "\x7f"},
     {8, 0, 80, 0, 83}},
    {"a stored \\200 stands for NUL", {{"kf1", "\x80x"}}, {std::string("\0x", 2)}, {0, 59}},
    {"a printable character alone stays itself", {{"kcuf1", " "}, {"kcuu1", "k"}}, {" ", "k"}, {' ', 'k'}},
    {"a row within a longer one, and bytes after it",
     {{"khome", "\x1e"}, {"kf1", "\x1eq"}}, {"\x1e", "\x1eq", "\x1ex", "\x1e\x1eq"},
     {0, 71, 0, 59, 0, 71, 'x', 0, 71, 0, 59}},
    {"the start of a row that is none gives its bytes back",
     {{"kf1", "\x01@\r"}}, {"\x01@\r", "\x01@x", "\x01"}, {0, 59, 1, '@', 'x', 1}},
    {"Escape before a row of the entry is Alt with its key",
     {{"kcuu1", "\x01u"}, {"kf1", "\x1b[224z"}}, {"\x1b\x01u", "\x1b\x1b[224z", "\x1b\x01x"},
     {0, 152, 0, 104, 'x'}},
};

class EntryRows : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryRows, DecodeToPcCodes)
{
    const EntryCase& c = GetParam();
    EXPECT_EQ(decode(c.entry.table(), c.typed), c.keys) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, EntryRows, testing::ValuesIn(entry_cases));

std::string text(const KeyString& key)
{
    return key.bytes ? std::string(reinterpret_cast<const char*>(key.bytes), key.length) : "<absent>";
}

TEST(CompiledEntry, BothNumberFormatsAndTheExtendedNames)
{
    // kf1 66, kf10 67, kf13 218, kf63 268, kcuu1 87, kbs 55, kLFT 201.
    std::vector<std::pair<int, std::string>> const standard{
        {55, "\x7f"}, {66, "\x1bOP"}, {67, "\x1b[21~"}, {87, "\x1bOA"}, {201, "\x1b[1;2D"},
        {218, "\x1b[1;2P"}, {268, "\x1b[1;4R"}};
    std::vector<std::pair<std::string, std::string>> const extended{
        {"kUP", "\x1b[1;2A"}, {"kUP5", "\x1b[1;5A"}, {"kDC7", "\x1b[3;7~"}, {"kxIN", "\x1b[I"}, {"kUP9", "x"}};
    for (bool wide : {false, true}) {
        std::vector<unsigned char> const entry = compile(wide, standard, extended);
        TerminfoKeys keys;
        ASSERT_TRUE(read_terminfo_keys(entry.data(), entry.size(), keys)) << wide;
        EXPECT_EQ(text(keys.named[0]), "\x7f");
        EXPECT_EQ(text(keys.function[1]), "\x1bOP");
        EXPECT_EQ(text(keys.function[10]), "\x1b[21~");
        EXPECT_EQ(text(keys.function[13]), "\x1b[1;2P");
        EXPECT_EQ(text(keys.function[63]), "\x1b[1;4R");
        EXPECT_EQ(text(keys.function[2]), "<absent>");
        EXPECT_EQ(text(keys.named[2]), "\x1bOA");
        EXPECT_EQ(text(keys.named[13]), "\x1b[1;2D");
        EXPECT_EQ(text(keys.named[21]), "\x1b[1;2A");  // kUP, extended only
        EXPECT_EQ(text(keys.modified[0][5 - lowest_modifier_suffix]), "\x1b[1;5A");
        EXPECT_EQ(text(keys.modified[9][7 - lowest_modifier_suffix]), "\x1b[3;7~");
        EXPECT_EQ(text(keys.modified[0][3 - lowest_modifier_suffix]), "<absent>");
    }
}

// Every extended name wanted lands in its own place; names close to them
// (after them in the entry, so that one taken wrongly overwrites a place)
// land nowhere, and an extended kDC is not the standard one.
TEST(CompiledEntry, EveryWantedExtendedNameAndNoOther)
{
    std::vector<std::pair<std::string, std::string>> extended;
    auto const value = [](const std::string& name) { return "\x01" + name; };
    for (int i = 0; terminfo_key_name(i); ++i) {
        std::string const name = terminfo_key_name(i);
        if (name == "kUP" || name == "kDN")
            extended.emplace_back(name, value(name));
    }
    for (int i = 0; terminfo_modified_key_name(i); ++i) {
        for (int suffix = lowest_modifier_suffix; suffix < lowest_modifier_suffix + modifier_suffix_count; ++suffix) {
            std::string const name = terminfo_modified_key_name(i) + std::to_string(suffix);
            extended.emplace_back(name, value(name));
        }
    }
    for (const char* near : {"kUP2", "kUP8", "kUP33", "kRIT77", "kRIT", "kDC", "kup5", "KUP5", "kxIN", "kLFT0", "k",
                             "kNXT:", "kUP\x7f"})
        extended.emplace_back(near, "\x02");
    std::vector<unsigned char> const entry = compile(false, {{66, "\x1bOP"}}, extended);
    TerminfoKeys keys;
    ASSERT_TRUE(read_terminfo_keys(entry.data(), entry.size(), keys));
    for (int i = 0; terminfo_key_name(i); ++i) {
        std::string const name = terminfo_key_name(i);
        bool const extended_only = name == "kUP" || name == "kDN";
        EXPECT_EQ(text(keys.named[i]), extended_only ? value(name) : "<absent>") << name;
    }
    for (int i = 0; terminfo_modified_key_name(i); ++i) {
        for (int suffix = 0; suffix < modifier_suffix_count; ++suffix) {
            std::string const name =
                terminfo_modified_key_name(i) + std::to_string(suffix + lowest_modifier_suffix);
            EXPECT_EQ(text(keys.modified[i][suffix]), value(name)) << name;
        }
    }
}

TEST(CompiledEntry, DamageIsNoEntryOrFewerKeys)
{
    std::vector<unsigned char> const entry = compile(false, {{66, "\x1bOP"}}, {{"kUP5", "\x1b[1;5A"}});
    TerminfoKeys keys;
    std::vector<unsigned char> bad_magic = entry;
    bad_magic[0] ^= 1;
    EXPECT_FALSE(read_terminfo_keys(bad_magic.data(), bad_magic.size(), keys));
    // Cut anywhere: never a read past the end (the sanitizer build checks).
    for (std::size_t size = 0; size < entry.size(); ++size) {
        std::vector<unsigned char> const cut(entry.begin(), entry.begin() + static_cast<long>(size));
        read_terminfo_keys(cut.data(), cut.size(), keys);
    }
    // Strings cut short of the string table's end: read, extended part lost.
    std::vector<unsigned char> const strings_only(entry.begin(), entry.end() - 12);
    ASSERT_TRUE(read_terminfo_keys(strings_only.data(), strings_only.size(), keys));
    EXPECT_EQ(text(keys.function[1]), "\x1bOP");
    EXPECT_EQ(text(keys.modified[0][2]), "<absent>");
}

// Where learn_terminal_keys looks. The folders: T for TERMINFO, H for HOME
// (with no .terminfo), B and C for TERMINFO_DIRS, S standing for the
// system's. Under the entry's name a folder holds an entry whose F1 is ^A
// and a letter of its own, or one of these, which are no entry:
//   "fifo"      a FIFO nothing writes to: opening it waits for a writer;
//   "fed fifo"  a FIFO with an entry (F1 ^Ax) written and its writer open;
//   "terminal"  a terminal with an entry (F1 ^Ax) typed, raw, so that a
//               read takes it whole: the user's keys, not an entry.
struct PlaceCase {
    const char* what;
    std::vector<std::pair<char, std::string>> holds;
    const char* terminfo;       // a folder's letter; nullptr: unset
    const char* terminfo_dirs;  // letters and colons; nullptr: unset
    const char* found;          // the letters whose F1 came through; "": no entry
    const char* term = nullptr; // TERM; nullptr: the entry's name
};

void PrintTo(const PlaceCase& c, std::ostream* out)
{
    *out << c.what;
}

const PlaceCase place_cases[] = {
    {"an empty element first is the system's folders, before the next",
     {{'S', "s"}, {'B', "b"}}, nullptr, ":B", "s"},
    {"an empty element between two", {{'S', "s"}, {'B', "b"}}, nullptr, "C::B", "s"},
    {"an empty element last comes after the folder before it", {{'S', "s"}, {'B', "b"}}, nullptr, "B:", "b"},
    {"no empty element: the folders, then the system's", {{'S', "s"}, {'B', "b"}}, nullptr, "C:B", "b"},
    {"TERMINFO comes first", {{'T', "t"}, {'S', "s"}, {'B', "b"}}, "T", ":B", "t"},
    {"a FIFO in TERMINFO: the next folder's entry", {{'T', "fifo"}, {'B', "b"}, {'S', "s"}}, "T", "B", "b"},
    {"a FIFO in TERMINFO: the system's entry", {{'T', "fifo"}, {'S', "s"}}, "T", nullptr, "s"},
    {"a FIFO with an entry in it is no entry", {{'T', "fed fifo"}, {'B', "b"}}, "T", "B", "b"},
    {"a terminal with an entry typed is no entry", {{'T', "terminal"}, {'B', "b"}}, "T", "B", "b"},
    {"FIFOs and a terminal in every place: no entry",
     {{'T', "fifo"}, {'B', "terminal"}, {'C', "fed fifo"}, {'S', "fifo"}}, "T", "B:C", ""},
    // Under the system's folder as S/./../T/p/pickone-test, T's entry is there.
    {"a TERM with a slash reads no file, though one is at that path", {{'T', "t"}, {'S', "s"}}, nullptr, nullptr,
     "", "../T/p/pickone-test"},
};

class TerminfoPlaces : public testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override
    {
        // An open or a read that waits on a FIFO or a terminal ends the test.
        alarm(10);
        std::string pattern = testing::TempDir() + "terminfo-places-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (char folder : std::string("THBCS"))
            std::filesystem::create_directories(path(folder) + "/" + name[0]);
        for (const char* variable : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
            const char* value = std::getenv(variable);
            saved_.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }

    void TearDown() override
    {
        for (const auto& [variable, value] : saved_) {
            if (value)
                setenv(variable.c_str(), value->c_str(), 1);
            else
                unsetenv(variable.c_str());
        }
        for (int descriptor : open_)
            close(descriptor);
        if (!root_.empty())
            std::filesystem::remove_all(root_);
        alarm(0);
    }

    std::string path(char folder) const { return root_ + "/" + folder; }

    // "C::B" with the folders' paths for their letters.
    std::string folders(const char* letters) const
    {
        std::string out;
        for (const char* c = letters; *c; ++c)
            out += *c == ':' ? std::string(":") : path(*c);
        return out;
    }

    static std::vector<unsigned char> entry(char letter)
    {
        return compile(false, {{66, std::string("\x01") + letter}}, {});
    }

    static void write_all(int descriptor, const std::vector<unsigned char>& bytes)
    {
        ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    void put(char folder, const std::string& what)
    {
        std::string const file = path(folder) + "/" + name[0] + "/" + name;
        if (what == "fifo" || what == "fed fifo") {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
            if (what == "fed fifo") {
                int const writer = open(file.c_str(), O_RDWR);
                ASSERT_GE(writer, 0);
                open_.push_back(writer);
                write_all(writer, entry('x'));
            }
        } else if (what == "terminal") {
            int const master = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(master, 0);
            open_.push_back(master);
            ASSERT_EQ(grantpt(master), 0);
            ASSERT_EQ(unlockpt(master), 0);
            int const terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ASSERT_GE(terminal, 0);
            open_.push_back(terminal);
            termios mode;
            ASSERT_EQ(tcgetattr(terminal, &mode), 0);
            cfmakeraw(&mode);
            ASSERT_EQ(tcsetattr(terminal, TCSANOW, &mode), 0);
            std::filesystem::create_symlink(ptsname(master), file);
            typed_ = entry('x');
            write_all(master, typed_);
            terminal_ = terminal;
        } else {
            std::vector<unsigned char> const bytes = entry(what[0]);
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
        }
    }

    // What is still waiting to be read at the terminal.
    std::vector<unsigned char> left_at_terminal() const
    {
        std::vector<unsigned char> left(4096);
        // The typed bytes may take a moment to pass from the master.
        for (int tries = 0; tries < 100; ++tries) {
            ssize_t const got = read(terminal_, left.data(), left.size());
            if (got > 0) {
                left.resize(static_cast<std::size_t>(got));
                return left;
            }
            usleep(10000);
        }
        return {};
    }

    static constexpr const char* name = "pickone-test";
    int terminal_ = -1;
    std::vector<unsigned char> typed_;

private:
    std::string root_;
    std::vector<int> open_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(TerminfoPlaces, EntryComesFromTheRightPlace)
{
    const PlaceCase& c = GetParam();
    for (const auto& [folder, what] : c.holds)
        put(folder, what);
    setenv("HOME", path('H').c_str(), 1);
    if (c.terminfo)
        setenv("TERMINFO", path(*c.terminfo).c_str(), 1);
    else
        unsetenv("TERMINFO");
    if (c.terminfo_dirs)
        setenv("TERMINFO_DIRS", folders(c.terminfo_dirs).c_str(), 1);
    else
        unsetenv("TERMINFO_DIRS");
    std::string const system = path('S');
    const char* const system_folders[] = {system.c_str()};
    KeyTable table;
    bool const learnt = learn_terminal_keys(c.term ? c.term : name, table, {system_folders, 1});
    EXPECT_EQ(learnt, *c.found != '\0');
    std::string found;
    for (char letter : std::string("tsbcx")) {
        if (decode(table, {std::string("\x01") + letter}) == std::vector<int>{0, 59})
            found += letter;
    }
    EXPECT_EQ(found, c.found);
    // Keys typed ahead stay for PICKONE to read.
    if (terminal_ >= 0) {
        EXPECT_EQ(left_at_terminal(), typed_);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TerminfoPlaces, testing::ValuesIn(place_cases));

TEST(EscapeDelay, MillisecondsOrTheDefault)
{
    struct Setting {
        const char* escdelay;
        int ms;
    };
    for (Setting setting : {Setting{nullptr, sequence_wait_ms}, Setting{"", sequence_wait_ms}, Setting{"0", 0},
                            Setting{"250", 250}, Setting{"25x", sequence_wait_ms}, Setting{"-5", sequence_wait_ms},
                            Setting{"99999999999999999999", longest_sequence_wait_ms},
                            // 2**32 + 100, which wraps round to 100.
                            Setting{"4294967396", longest_sequence_wait_ms}}) {
        EXPECT_EQ(sequence_wait_from(setting.escdelay), setting.ms) << (setting.escdelay ? setting.escdelay : "unset");
    }
}

} // namespace
