// The text rules of the POSIX and Windows consoles, with a console of the
// test's own: what goes out, and a fixed width rule standing in for the C
// library's or the system's.

#include "platform/code_page_437.h"
#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/hosted/utf8_keys.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

std::string written;

extern const char program_name[] = "text_test";
extern const int cannot_run_status = 1;

void console_write(const char* bytes, std::size_t count)
{
    written.append(bytes, count);
}

bool console_flush()
{
    return true;
}

int character_columns(char32_t character)
{
    if (character >= 0x0300 && character <= 0x036F)
        return 0;
    return character >= 0x4E00 && character <= 0x9FFF ? 2 : 1;
}

namespace {

struct DecodeCase {
    std::string bytes;
    std::size_t length;  // 0: not valid UTF-8
    char32_t character;
};

const DecodeCase decode_cases[] = {
    {"A", 1, U'A'},
    {"\xC3\xA9", 2, U'\u00E9'},
    {"\xE2\x95\x91", 3, U'\u2551'},
    {"\xE0\xA0\x80", 3, U'\u0800'}, // the lowest of three bytes
    {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
    {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
    {"\x8E", 0, 0},                 // a lone continuation byte
    {"\xC3", 0, 0},                 // cut short
    {"\xC3(", 0, 0},
    {"\xC9\xCD", 0, 0},             // a lead byte where a continuation belongs
    {"\xC0\x80", 0, 0},             // overlong forms
    {"\xE0\x80\x80", 0, 0},
    {"\xE0\x9F\xBF", 0, 0},
    {"\xF0\x80\x80\x80", 0, 0},
    {"\xF0\x8F\xBF\xBF", 0, 0},
    {"\xED\xA0\x80", 0, 0},         // the first and last surrogates
    {"\xED\xBF\xBF", 0, 0},
    {"\xF4\x90\x80\x80", 0, 0},     // beyond U+10FFFF
    {"\xFF", 0, 0},
};

const unsigned char* unsigned_bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(Utf8, DecodesStrictlyAndEncodesBack)
{
    for (const DecodeCase& c : decode_cases) {
        char32_t character = 0;
        std::size_t const length = utf8_decode(unsigned_bytes(c.bytes), c.bytes.size(), character);
        EXPECT_EQ(length, c.length) << c.bytes;
        if (length == 0)
            continue;
        EXPECT_EQ(character, c.character) << c.bytes;
        char out[utf8_longest];
        EXPECT_EQ(std::string(out, utf8_encode(character, out)), c.bytes);
    }
}

TEST(CodePage437, UpperHalfGoesThereAndBack)
{
    EXPECT_EQ(code_page_437_character(65), U'A');
    EXPECT_EQ(code_page_437_character(127), U'\u2302');
    EXPECT_EQ(code_page_437_character(186), U'\u2551');
    EXPECT_EQ(code_page_437_character(225), U'\u00DF');
    EXPECT_EQ(code_page_437_character(255), U'\u00A0');
    for (int code = 128; code < 256; ++code) {
        auto const byte = static_cast<unsigned char>(code);
        EXPECT_EQ(code_page_437_code(code_page_437_character(byte)), byte) << code;
    }
    EXPECT_EQ(code_page_437_code(U'A'), 0);
    EXPECT_EQ(code_page_437_code(U'\u20AC'), 0);
}

struct JoinCase {
    std::string typed;
    std::vector<int> keys;
};

const JoinCase join_cases[] = {
    {"\xC3\xA9", {130}},
    {"\xC3\x89x", {144, 'x'}},
    {"\xE2\x95\x91", {186}},
    {"\xE2\x82\xAC", {first_character_key + 0x20AC}},   // no code: a character key
    {"\xF0\x9F\x98\x80", {first_character_key + 0x1F600}},
    {"\xE9x", {0xE9, 'x'}},                               // a stray byte is its own code
    {"\xC3\xC3\xA9", {0xC3, 130}},
    {"\xE0\x80\x80", {0xE0, 0x80, 0x80}},                 // overlong
    {"\xA9", {0xA9}},
    {"\xC3", {0xC3}},                                     // given back when nothing follows
};

TEST(Utf8Keys, JoinsTypedCharactersIntoDosCodes)
{
    for (const JoinCase& c : join_cases) {
        Utf8Keys joiner;
        std::vector<int> keys;
        auto const take = [&keys](const KeyRun& run) {
            for (int i = 0; i < run.count; ++i)
                keys.push_back(run.keys[i]);
        };
        for (char byte : c.typed)
            take(joiner.feed(static_cast<unsigned char>(byte)));
        take(joiner.flush());
        EXPECT_EQ(keys, c.keys) << c.typed;
        EXPECT_FALSE(joiner.pending());
    }
}

class ConsoleText : public ::testing::Test {
protected:
    void SetUp() override { written.clear(); }
    void TearDown() override { use_utf8_text(false); }
};

TEST_F(ConsoleText, Utf8CountsColumnsPerCharacter)
{
    use_utf8_text(true);
    EXPECT_EQ(console_text_columns("h\xC3\xA9llo", 79), 5u);
    EXPECT_EQ(console_text_columns("\xE6\x97\xA5\xE6\x9C\xAC", 79), 4u);
    EXPECT_EQ(console_text_columns("e\xCC\x81te", 79), 3u);
    EXPECT_EQ(console_text_columns("a\x8E" "b", 79), 3u);
    // Counting stops once the text cannot fit.
    EXPECT_EQ(console_text_columns("abcdef", 2), 3u);
}

TEST_F(ConsoleText, Utf8WritesWhatTheDosConsoleShowed)
{
    use_utf8_text(true);
    console_write_code(186);
    console_write_code(127);
    console_write_code('+');
    // DEL in the text is valid UTF-8, so it passes unchanged.
    console_write_text("h\xC3\xA9 a\x8E" "b\xC3(\x7F", 10);
    EXPECT_EQ(written, "\xE2\x95\x91\xE2\x8C\x82+h\xC3\xA9 a\xC3\x84" "b\xE2\x94\x9C(\x7F");
}

std::vector<int> list_keys(const char* list)
{
    std::vector<int> keys;
    int key;
    while (std::size_t const length = console_text_key(list, key)) {
        keys.push_back(key);
        list += length;
    }
    return keys;
}

TEST_F(ConsoleText, Utf8ListsAreReadAsTypedKeys)
{
    use_utf8_text(true);
    std::vector<int> const expected{0x82, 0x90, first_character_key + 0x20AC, 0xE9, 'y', 0xC3};
    EXPECT_EQ(list_keys("\xC3\xA9\xC3\x89\xE2\x82\xAC\xE9y\xC3"), expected);
}

TEST_F(ConsoleText, SingleByteSetsLeaveBytesAlone)
{
    EXPECT_FALSE(console_converts_text());
    EXPECT_EQ(console_text_columns("h\xC3\xA9llo", 79), 6u);
    console_write_code(186);
    console_write_text("a\x8E", 2);
    EXPECT_EQ(written, "\xBA" "a\x8E");
    EXPECT_EQ(list_keys("\xC3\xA9"), (std::vector<int>{0xC3, 0xA9}));
}

} // namespace
