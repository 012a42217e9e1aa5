// How typed and listed characters become keys in each character set, with
// the look-ups a home hands in, and the queue that joins a character's bytes.

#include "keys/character_keys.h"
#include "keys/key_queue.h"
#include "platform/code_page_437.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// ISO-8859-1, whose every byte is the character of its number: 80 to 9F
// are its controls.
char32_t latin1_character(unsigned char byte)
{
    return byte;
}

const CharacterKeys bytes_console;
const CharacterKeys utf8_console(CharacterSet::utf8, code_page_437_code);
const CharacterKeys latin1_console(CharacterSet::single_byte, code_page_437_code, latin1_character);

std::vector<int> list_keys(const CharacterKeys& characters, const char* list)
{
    std::vector<int> keys;
    int key;
    while (std::size_t const length = characters.text_key(list, key)) {
        keys.push_back(key);
        list += length;
    }
    return keys;
}

struct ListCase {
    const char* what;
    const CharacterKeys& characters;
    const char* list;
    std::vector<int> keys;
};

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.what;
}

// A character with a code gives it, any other a character key; a byte that
// is no character of the set stays a byte.
const ListCase list_cases[] = {
    {"UTF-8", utf8_console, "\xC3\xA9\xC3\x89\xE2\x82\xAC\xE9y\xC3",
     {0x82, 0x90, first_character_key + 0x20AC, 0xE9, 'y', 0xC3}},
    {"a single-byte set, with a control of its own", latin1_console, "\xE9\xC9\xA4y\x85",
     {0x82, 0x90, first_character_key + 0xA4, 'y', 0x85}},
    {"code page 437", bytes_console, "\xC3\xA9\xE9", {0xC3, 0xA9, 0xE9}},
};

class ListedKeys : public testing::TestWithParam<ListCase> {};

TEST_P(ListedKeys, AreReadAsTheyAreTyped)
{
    EXPECT_EQ(list_keys(GetParam().characters, GetParam().list), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Table, ListedKeys, testing::ValuesIn(list_cases));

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
    {"\xE0\x83\xA9", {0xE0, 0x83, 0xA9}},                 // an overlong \u00E9 is no \u00E9
    {"\xA9", {0xA9}},
    {"\xC3", {0xC3}},                                     // given back when nothing follows
};

TEST(Utf8Joiner, JoinsTypedCharactersIntoDosCodes)
{
    for (const JoinCase& c : join_cases) {
        Utf8Joiner joiner;
        std::vector<int> keys;
        auto const take = [&keys](const KeyRun& run) {
            for (int i = 0; i < run.count; ++i)
                keys.push_back(run.keys[i]);
        };
        for (char byte : c.typed)
            take(joiner.feed(static_cast<unsigned char>(byte), utf8_console));
        take(joiner.flush());
        EXPECT_EQ(keys, c.keys) << c.typed;
        EXPECT_FALSE(joiner.pending());
    }
}

// Read as the keyboards read it: one key in, then drained. The queue must
// start again each time, or it runs off its end after a few keys.
TEST(KeyQueue, HandsOutEveryKeyHoweverManyCome)
{
    KeyQueue keys(bytes_console);
    for (int key = 1; key < 256; ++key) {
        auto const byte = static_cast<unsigned char>(key);
        keys.take(&byte, 1);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.next(), key);
        EXPECT_TRUE(keys.empty());
    }
}

// In a single-byte set a typed byte is its character's key; 0 and a scan
// code never are.
TEST(KeyQueue, SingleByteSetKeysAreTheirCharacters)
{
    KeyQueue keys(latin1_console);
    unsigned char const typed[] = {0xE9, 0xA4, 0x85};
    for (unsigned char const& byte : typed)
        keys.take(&byte, 1);
    unsigned char const scan_code[] = {0, 0xE9};
    keys.take(scan_code, 2);
    std::vector<int> got;
    while (!keys.empty())
        got.push_back(keys.next());
    EXPECT_EQ(got, (std::vector<int>{130, first_character_key + 0xA4, 0x85, 0, 0xE9}));
}

} // namespace
