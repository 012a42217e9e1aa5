// The text rules of the POSIX and Windows consoles, written to the tests'
// own console.

#include "platform/code_page_437.h"
#include "keys/utf8.h"
#include "platform/hosted/text_home.h"
#include "tests/fake_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern const char program_name[] = "text_test";
extern const int cannot_run_status = 1;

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
    EXPECT_EQ(code_page_437_character(1), U'\u263A');
    EXPECT_EQ(code_page_437_character(10), U'\u25D9');
    EXPECT_EQ(code_page_437_character(27), U'\u2190');
    EXPECT_EQ(code_page_437_character(31), U'\u25BC');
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

TEST(CodePage437, StandInsLookLikeTheBoxTheyDraw)
{
    struct StandIn {
        unsigned char code;
        char shown;
    };
    const StandIn stand_ins[] = {
        {179, '|'}, {186, '|'}, {196, '-'}, {205, '='}, {180, '+'}, {197, '+'}, {201, '+'}, {218, '+'},
        {178, '?'}, {219, '?'}, {130, '?'}, {127, '?'}, {254, '?'},
    };
    for (const StandIn& s : stand_ins)
        EXPECT_EQ(code_page_437_stand_in(s.code), s.shown) << int{s.code};
}

class ConsoleText : public ::testing::Test {
protected:
    void SetUp() override { written.clear(); }
    void TearDown() override { use_character_set(CharacterSet::code_page_437); }
};

TEST_F(ConsoleText, Utf8CountsColumnsPerCharacter)
{
    use_character_set(CharacterSet::utf8);
    EXPECT_EQ(console_text_columns("h\xC3\xA9llo", 79), 5u);
    EXPECT_EQ(console_text_columns("\xE6\x97\xA5\xE6\x9C\xAC", 79), 4u);
    EXPECT_EQ(console_text_columns("e\xCC\x81te", 79), 3u);
    EXPECT_EQ(console_text_columns("a\x8E" "b", 79), 3u);
    // Counting stops once the text cannot fit.
    EXPECT_EQ(console_text_columns("abcdef", 2), 3u);
}

TEST_F(ConsoleText, Utf8WritesWhatTheDosConsoleShowed)
{
    use_character_set(CharacterSet::utf8);
    console_write_code(186);
    console_write_code(127);
    console_write_code('+');
    console_write_text("h\xC3\xA9 a\x8E" "b\xC3(\x7F", 10);
    EXPECT_EQ(written, "\xE2\x95\x91\xE2\x8C\x82+h\xC3\xA9 a\xC3\x84" "b\xE2\x94\x9C(\xE2\x8C\x82");
}

TEST_F(ConsoleText, Utf8ShowsNoControlOfTheString)
{
    use_character_set(CharacterSet::utf8);
    // ESC [ 7 m, a line end and a C1 CSI: pictures and a stand-in, one column each.
    char const text[] = "\x1B[7m\n\xC2\x9B" "1";
    console_write_text(text, sizeof text - 1);
    EXPECT_EQ(written, "\xE2\x86\x90[7m\xE2\x97\x99?1");
    EXPECT_EQ(console_text_columns(text, 79), 7u);
}

TEST_F(ConsoleText, SingleByteSetShowsCodesAsItsOwnBytes)
{
    use_character_set(CharacterSet::single_byte);
    for (int code : std::vector<int>{186, 205, 201, 130, 155, 144, 127, 176, 'A'})
        console_write_code(code);
    // 9B and 90 are controls in the set: stray bytes, shown as their codes;
    // ESC's arrow is no character of the set, so it stands in.
    console_write_text("\xE9" "a\x9B\x90\x1B", 5);
    EXPECT_EQ(written, "|=+\xE9\xA2\xC9??A" "\xE9" "a\xA2\xC9?");
    EXPECT_EQ(console_text_columns("caf\xE9\x9B", 79), 5u);
}

TEST_F(ConsoleText, CodePage437LeavesBytesAlone)
{
    EXPECT_FALSE(console_character_keys().converts());
    EXPECT_EQ(console_text_columns("h\xC3\xA9llo", 79), 6u);
    console_write_code(186);
    console_write_text("a\x8E\x1B\n", 4);
    EXPECT_EQ(written, "\xBA" "a\x8E\x1B\n");
}

// The keyboard and the list of answers read characters in the console's
// set, with its own look-ups.
TEST_F(ConsoleText, KeysAreReadInTheConsolesSet)
{
    int key;
    EXPECT_EQ(console_character_keys().text_key("\xE9", key), 1u);
    EXPECT_EQ(key, 0xE9);
    use_character_set(CharacterSet::single_byte);
    EXPECT_EQ(console_character_keys().text_key("\xE9", key), 1u);
    EXPECT_EQ(key, 130);
    use_character_set(CharacterSet::utf8);
    EXPECT_EQ(console_character_keys().text_key("\xC3\xA9", key), 2u);
    EXPECT_EQ(key, 130);
}

} // namespace
