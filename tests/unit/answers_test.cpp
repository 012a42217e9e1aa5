// PICKONE's statuses at a UTF-8 console, against the first way they were
// worked out: each character looked for in all of the list before it, which
// took a long list of characters minutes. The statuses must stay the same.

#include "keys/character_keys.h"
#include "keys/utf8.h"
#include "pickone/answers.h"
#include "platform/code_page_437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

// The console the statuses are worked out at.
const CharacterKeys utf8_console(CharacterSet::utf8, code_page_437_code);

std::size_t first_place(int key, const char* answers, std::size_t end)
{
    int listed;
    std::size_t position = 1;
    for (std::size_t offset = 0, length;
         offset < end && (length = utf8_console.text_key(answers + offset, listed)) != 0;
         offset += length, ++position) {
        if (listed == key)
            return position;
    }
    return 0;
}

int searching_status(int key, const char* answers)
{
    if (key < first_character_key)
        return key;
    constexpr int statuses = 256;
    bool taken[statuses] = {};
    taken[0] = taken[no_answer_status] = true;
    int listed;
    for (std::size_t offset = 0, length; (length = utf8_console.text_key(answers + offset, listed)) != 0;
         offset += length) {
        if (listed < first_character_key)
            taken[listed] = true;
    }
    int status = 0;
    for (std::size_t offset = 0, length; (length = utf8_console.text_key(answers + offset, listed)) != 0;
         offset += length) {
        if (listed < first_character_key || first_place(listed, answers, offset) != 0)
            continue;
        status = 0x80 | (listed & 0x3F);
        for (int tries = 0; taken[status] && tries < statuses; ++tries)
            status = (status + 1) % statuses;
        taken[status] = true;
        if (listed == key)
            break;
    }
    return status;
}

std::string utf8(char32_t character)
{
    char bytes[utf8_longest];
    return {bytes, utf8_encode(character, bytes)};
}

// Pieces of lists: ASCII, code page 437's characters (their codes), bytes
// that are no UTF-8 (codes of their own), U+00A0 (code 255) and characters
// that are no code, many of them sharing their low 6 bits.
std::vector<std::string> pieces(bool many)
{
    std::vector<std::string> out;
    for (char32_t c : {U'a', U'Y', U'\x01', U'\u00E9', U'\u2551', U'\u00A0', U'\u00FF', U'\u03A3'})
        out.push_back(utf8(c));
    for (int byte : {0x80, 0xBF, 0xC3, 0xFE})
        out.emplace_back(1, static_cast<char>(byte));
    char32_t const characters = many ? 0x300 : 12;
    for (char32_t c = 0; c < characters; ++c)
        out.push_back(utf8(many ? 0x400 + c : 0x100 + (c % 4) * 0x40 + c / 4 % 3));
    if (many) {
        for (int code = 0x80; code < 0x100; ++code)
            out.push_back(utf8(code_page_437_character(static_cast<unsigned char>(code))));
    }
    return out;
}

class Statuses : public testing::Test {
protected:
    // Every key of a list (or only some, in a long one) gives the old status.
    static void check(const std::string& list, std::mt19937& random, bool some)
    {
        std::vector<int> keys;
        int key;
        for (const char* at = list.c_str(); std::size_t const length = utf8_console.text_key(at, key); at += length)
            keys.push_back(key);
        std::vector<int> const every_key = keys;
        if (some && keys.size() > 8) {
            std::vector<int> chosen{keys.back()};
            for (int i = 0; i < 7; ++i)
                chosen.push_back(keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)]);
            keys = chosen;
        }
        Answers const answers(list.c_str(), utf8_console);
        for (int listed : keys)
            ASSERT_EQ(answers.status(listed), searching_status(listed, list.c_str()))
                << "key " << listed << " in a list of " << list.size() << " bytes";
        // Keys that are not listed, bytes and characters, among them those
        // that share a listed one's status.
        for (int other : {int{'z'}, 0x9F, first_character_key + 0x13F, first_character_key + 0x7FF,
                          first_character_key + 0x1F601}) {
            if (std::find(every_key.begin(), every_key.end(), other) == every_key.end())
                ASSERT_EQ(answers.status(other), not_an_answer) << "key " << other;
        }
    }

    static std::string random_list(std::mt19937& random, const std::vector<std::string>& from, std::size_t length)
    {
        std::string list;
        std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
        for (std::size_t i = 0; i < length; ++i)
            list += from[pick(random)];
        return list;
    }
};

TEST_F(Statuses, ShortListsWithRepeatsAndSharedLowBits)
{
    std::mt19937 random(1);
    std::vector<std::string> const from = pieces(false);
    for (int round = 0; round < 10000; ++round)
        check(random_list(random, from, std::uniform_int_distribution<std::size_t>(0, 40)(random)), random, false);
}

TEST_F(Statuses, LongListsThatTakeEveryStatus)
{
    std::mt19937 random(2);
    std::vector<std::string> const from = pieces(true);
    for (int round = 0; round < 100; ++round)
        check(random_list(random, from, std::uniform_int_distribution<std::size_t>(250, 500)(random)), random, true);
}

TEST_F(Statuses, EveryByteListedFirst)
{
    std::mt19937 random(3);
    std::string list;
    for (int code = 1; code < 0x100; ++code)
        list += code < 0x80 ? std::string(1, static_cast<char>(code))
                            : utf8(code_page_437_character(static_cast<unsigned char>(code)));
    for (char32_t c : {U'\u0100', U'\u0141', U'\u0100', U'\u0400', U'\u20AC'})
        list += utf8(c);
    check(list, random, false);
    EXPECT_EQ(Answers(list.c_str(), utf8_console).status(first_character_key + 0x141), 0x81);
}

} // namespace
