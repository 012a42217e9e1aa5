#include "keys/key_decoder.h"
#include "platform/code_page_437.h"
#include "platform/posix/terminal.h"
#include "tests/unit/typed_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int erase_character = 127;

struct DecoderCase {
    const char* what;
    // Bytes as they arrive; the wait runs out after each chunk.
    std::vector<std::string> chunks;
    std::vector<int> keys;
};

KeyTable built_in_table()
{
    KeyTable table;
    table.use_built_in_rows();
    return table;
}

std::vector<int> decode(const std::vector<std::string>& chunks)
{
    static const KeyTable table = built_in_table();
    return typed_keys(table, chunks, erase_character);
}

const DecoderCase decoder_cases[] = {
    {"plain characters", {"aZ9\r"}, {'a', 'Z', '9', 13}},
    {"erase is DOS Backspace", {"\x7f\b"}, {8, 8}},
    {"lone Escape after the wait", {"\x1b"}, {27}},
    {"two Escapes", {"\x1b\x1b"}, {27, 27}},
    {"Escape then a letter later", {"\x1b", "x"}, {27, 'x'}},

    {"xterm cursor keys", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, {0, 72, 0, 80, 0, 75, 0, 77}},
    {"application cursor keys", {"\x1bOA\x1bOD"}, {0, 72, 0, 75}},
    {"Home and End", {"\x1b[H\x1b[F\x1bOH\x1b[1~\x1b[4~"}, {0, 71, 0, 79, 0, 71, 0, 71, 0, 79}},
    {"rxvt Home and End", {"\x1b[7~\x1b[8~"}, {0, 71, 0, 79}},
    {"editing keys", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {0, 82, 0, 83, 0, 73, 0, 81}},
    {"F1-F4 in SS3 form", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F5-F12 in VT220 form", {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~"}, {0, 63, 0, 64, 0, 68, 0, 133, 0, 134}},
    {"VT220 F1-F4", {"\x1b[11~\x1b[14~"}, {0, 59, 0, 62}},
    {"Linux console F1-F5", {"\x1b[[A\x1b[[E"}, {0, 59, 0, 63}},
    {"Shift-Tab", {"\x1b[Z"}, {0, 15}},

    {"Ctrl with cursor keys", {"\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C"}, {0, 141, 0, 145, 0, 115, 0, 116}},
    {"Ctrl-Home, Ctrl-End", {"\x1b[1;5H\x1b[1;5F"}, {0, 119, 0, 117}},
    {"Ctrl-PgUp, Ctrl-PgDn", {"\x1b[5;5~\x1b[6;5~"}, {0, 132, 0, 118}},
    // Each key alone, with Ctrl and with Alt, as the PC keyboard gives them.
    {"Insert", {"\x1b[2~\x1b[2;5~\x1b[2;3~"}, {0, 82, 0, 146, 0, 162}},
    {"Delete", {"\x1b[3~\x1b[3;5~\x1b[3;3~"}, {0, 83, 0, 147, 0, 163}},
    {"Home", {"\x1b[H\x1b[1;5H\x1b[1;3H"}, {0, 71, 0, 119, 0, 151}},
    {"End", {"\x1b[F\x1b[1;5F\x1b[1;3F"}, {0, 79, 0, 117, 0, 159}},
    {"PgUp", {"\x1b[5~\x1b[5;5~\x1b[5;3~"}, {0, 73, 0, 132, 0, 153}},
    {"PgDn", {"\x1b[6~\x1b[6;5~\x1b[6;3~"}, {0, 81, 0, 118, 0, 161}},
    {"Up", {"\x1b[A\x1b[1;5A\x1b[1;3A"}, {0, 72, 0, 141, 0, 152}},
    {"Down", {"\x1b[B\x1b[1;5B\x1b[1;3B"}, {0, 80, 0, 145, 0, 160}},
    {"Left", {"\x1b[D\x1b[1;5D\x1b[1;3D"}, {0, 75, 0, 115, 0, 155}},
    {"Right", {"\x1b[C\x1b[1;5C\x1b[1;3C"}, {0, 77, 0, 116, 0, 157}},
    {"Shift, Ctrl, Alt with F1", {"\x1b[1;2P\x1b[1;5P\x1b[1;3P"}, {0, 84, 0, 94, 0, 104}},
    {"modifiers with F10", {"\x1b[21;2~\x1b[21;5~\x1b[21;3~"}, {0, 93, 0, 103, 0, 113}},
    {"old SS3 modifier form", {"\x1bO2P\x1bO5P"}, {0, 84, 0, 94}},
    {"Meta counts as Alt", {"\x1b[1;9P"}, {0, 104}},
    {"Alt wins over Ctrl", {"\x1b[1;7A\x1b[1;7P\x1b[5;7~"}, {0, 152, 0, 104, 0, 153}},
    {"Shift alone leaves cursor keys", {"\x1b[1;2A"}, {0, 72}},
    {"Ctrl-Insert, Ctrl-Delete", {"\x1b[2;5~\x1b[3;5~"}, {0, 146, 0, 147}},
    {"Alt with cursor and editing keys",
     {"\x1b[1;3A\x1b[1;3B\x1b[1;3D\x1b[1;3C\x1b[1;3H\x1b[1;3F\x1b[5;3~\x1b[6;3~\x1b[2;3~\x1b[3;3~"},
     {0, 152, 0, 160, 0, 155, 0, 157, 0, 151, 0, 159, 0, 153, 0, 161, 0, 162, 0, 163}},
    {"modifiers with F11, F12", {"\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~"},
     {0, 135, 0, 136, 0, 137, 0, 138, 0, 139, 0, 140}},

    // Shift leaves Up and Down alone; Ctrl-Down is no Down.
    {"rxvt Shift cursor keys", {"\x1b[a\x1b[b\x1b[c\x1b[d"}, {0, 72, 0, 80, 0, 77, 0, 75}},
    {"rxvt Ctrl cursor keys", {"\x1bOa\x1bOb\x1bOc\x1bOd"}, {0, 141, 0, 145, 0, 116, 0, 115}},
    {"rxvt Ctrl and Shift editing keys", {"\x1b[5^\x1b[11^\x1b[11$"}, {0, 132, 0, 94, 0, 84}},
    {"rxvt Ctrl-Shift is Ctrl", {"\x1b[5@\x1b[11@"}, {0, 132, 0, 94}},

    // With no entry for the terminal: the VT220's and rxvt's F13 up too.
    {"VT220 F13-F20 are Shift-F3 to Shift-F10",
     {"\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~"},
     {0, 86, 0, 87, 0, 88, 0, 89, 0, 90, 0, 91, 0, 92, 0, 93}},
    {"rxvt Shift-F11, Ctrl-F1, Ctrl-Shift-F3, Ctrl-Shift-F12",
     {"\x1b[23$\x1b[11^\x1b[25^\x1b[24@"}, {0, 135, 0, 94, 0, 96, 0, 138}},
    {"st out of keypad mode: Insert, Delete and their modifiers",
     {"\x1b[4h\x1b[P\x1b[4l\x1b[L\x1b[M\x1b[2K"}, {0, 82, 0, 83, 0, 82, 0, 146, 0, 147, 0, 83}},
    {"st out of keypad mode: Home and End with modifiers", {"\x1b[2J\x1b[J\x1b[K"}, {0, 71, 0, 117, 0, 79}},
    {"Linux console Shift-Tab", {"\x1b\t"}, {0, 15}},
    {"xterm's modifiers take F1's SS3 row, not st's Delete", {"\x1b[1;2P\x1b[P"}, {0, 84, 0, 83}},

    {"Escape before a sequence is Alt with its key",
     {"\x1b\x1b[11~\x1b\x1b[7~\x1b\x1b[A\x1b\x1bOB\x1b\x1b[5~"}, {0, 104, 0, 151, 0, 152, 0, 160, 0, 153}},
    {"Escape before a sequence of no key goes with it",
     {"\x1b\x1b[99~\x1b\x1b[E\x1b\x1b[<0;1;1M\x1b\x1b]11;rgb:0/0/0\x07" "b"}, {'b'}},
    {"Escape before a letter after an Escape", {"\x1b\x1bx"}, {27, 0, 45}},
    {"three Escapes", {"\x1b\x1b\x1b"}, {27, 27, 27}},
    {"Alt with keypad Enter is swallowed", {"\x1b\x1bOM" "b"}, {'b'}},

    {"Alt with letters", {"\x1bq\x1bP\x1b" "a\x1bL\x1bz\x1bm"}, {0, 16, 0, 25, 0, 30, 0, 38, 0, 44, 0, 50}},
    {"Alt with digits", {"\x1b" "1\x1b" "9\x1b" "0"}, {0, 120, 0, 128, 0, 129}},
    {"ESC O alone is Alt-O", {"\x1bO"}, {0, 24}},
    {"keypad in application mode",
     {"\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOM"},
     {'*', '+', ',', '-', '.', '/', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 13}},

    {"unknown sequences are swallowed whole", {"\x1b[99~\x1b[?1;2c\x1b[1;2;3A\x1b[5X\x1bO$A" "b"}, {'b'}},
    // "ESC [ [" starts a Linux console key only as the first byte after CSI.
    {"a later '[' ends the sequence", {"\x1b[1[A"}, {'A'}},
    {"Alt with punctuation is swallowed", {"\x1b;b"}, {'b'}},
    {"control byte cuts a sequence short", {"\x1b[1\r"}, {13}},
    {"Escape restarts a sequence", {"\x1b[1\x1b[A\x1b[[\x1b[B\x1bO\x1b[C"}, {0, 72, 0, 80, 0, 77}},
    {"half a sequence then the wait runs out", {"\x1b[", "A"}, {'A'}},
    {"ESC O and a digit then the wait runs out", {"\x1bO5", "x"}, {'x'}},
    {"erase cuts a sequence short", {"\x1b[1\x7f\x1bO\x7f\x1b[[\x7f"}, {8, 8, 8}},
    // 2^32 + 3 would wrap round to Delete's number.
    {"huge parameters stay bounded", {"\x1b[99999999999999999999~x\x1b[4294967299~y"}, {'x', 'y'}},
    {"a row's start that goes wrong is dropped whole", {"\x1b[[x\x1b[2Kx" "b"}, {0, 83, 'x', 'b'}},
    {"CSI letters with a number are no other keys", {"\x1b[3J\x1b[5P\x1b[5Z\x1b[1A\x1b[17A" "b"}, {'b'}},
    // Older tmux, and xterm with modifyCursorKeys at 1.
    {"cursor keys with modifiers and no 1;", {"\x1b[5A\x1b[5B\x1b[5C\x1b[5D\x1b[2D\x1b[3H\x1b[5F"},
     {0, 141, 0, 145, 0, 116, 0, 115, 0, 75, 0, 151, 0, 117}},
    {"modifiers past every bit are none", {"\x1b[1;17A\x1b[5;1~\x1b[15;99~\x1bO1P" "b"}, {'b'}},
    {"all four modifiers", {"\x1b[1;16A"}, {0, 152}},
    {"an empty first parameter counts", {"\x1b[;5~" "b"}, {'b'}},
    {"rxvt's endings take one number", {"\x1b[2;5$", "\x1b[?2$", "\x1b[2$"}, {0, 82}},
    {"rxvt's '$' ends no sequence with a marker, nor SS3", {"\x1b[?2$y\x1bO2$A" "b"}, {'b'}},

    {"st's Ctrl-Delete alone, then a key", {"\x1b[M", "y"}, {0, 147, 'y'}},
    {"Alt with a string's introducer alone", {"\x1bP", "\x1bX", "\x1b]", "\x1b_", "\x1b^", "b"}, {0, 25, 0, 45, 'b'}},
    {"Alt with an intermediate alone", {"\x1b(", "\x1b ", "b"}, {'b'}},
    {"a string that never ends ends at a pause", {"\x1b]11;rgb:00", "y\x1bPq#0", "y"}, {'y', 'y'}},
    {"a pause after Escape in a string leaves the Escape", {"\x1b]0;x\x1b", "y"}, {27, 'y'}},
    {"an Escape in a string that is no ST starts a sequence", {"\x1b]0;title\x1b[A\x1bPx\x1bq"}, {0, 72, 0, 16}},
    {"a mouse report cut short by a control", {"\x1b[M !\r\x1b[M\r"}, {13, 0, 147, 13}},
    {"escape sequences with intermediates", {"\x1b(B\x1b#8\x1b%G\x1b x" "b"}, {'b'}},
    {"BEL ends OSC strings alone", {"\x1bP1$r\x07x\x1b\\" "b\x1b_Ga\x07x\x1b\\" "b"}, {'b', 'b'}},
};

// What terminals send besides keys, as their documentation gives it: each
// is read whole and gives nothing, before or after a key, whatever its
// bytes spell.
const DecoderCase reply_cases[] = {
    {"DECRPM mode reports", {"\x1b[?2026;2$y\x1b[?1;2$y\x1b[4;1$y" "b"}, {'b'}},
    {"OSC colour reports, BEL and ST", {"\x1b]11;rgb:0000/0000/0000\x07\x1b]10;rgb:ffff/ffff/ffff\x1b\\" "b"}, {'b'}},
    {"DECRQSS and XTVERSION", {"\x1bP1$r0;1m\x1b\\\x1bP>|XTerm(388)\x1b\\" "b"}, {'b'}},
    {"APC, PM and SOS strings", {"\x1b_Gi=1;OK\x1b\\\x1b^privacy\x1b\\\x1bXyes\x1b\\" "b"}, {'b'}},
    {"X10 mouse reports", {"\x1b[M !!\x1b[M#yY\x1b[M`\x7f\xff" "b"}, {'b'}},
    {"X10 mouse reports far right", {"\x1b[M \xc2\x80\x1b[M#\xff\xdf" "b"}, {'b'}},
    {"SGR and urxvt mouse reports", {"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<64;200;100M\x1b[32;10;5M" "b"}, {'b'}},
    {"focus in and out", {"\x1b[I\x1b[O" "b"}, {'b'}},
    {"bracketed paste markers", {"\x1b[200~\x1b[201~" "b"}, {'b'}},
    {"cursor position reports", {"\x1b[24;80R\x1b[1;1R\x1b[R\x1b[?24;80;1R" "b"}, {'b'}},
    // Only "1;" goes before a modifier.
    {"cursor position reports near the left", {"\x1b[24;5R\x1b[2;3A" "b"}, {'b'}},
    {"device attributes and status", {"\x1b[?62;22c\x1b[>1;10;0c\x1bP!|00000000\x1b\\\x1b[0n" "b"}, {'b'}},
    {"kitty keyboard flags", {"\x1b[?1u\x1b[?0u" "b"}, {'b'}},
    {"window reports", {"\x1b[8;24;80t\x1b[4;600;800t\x1b[t" "b"}, {'b'}},
    {"each before a key at once", {"\x1b]11;rgb:0/0/0\x1b\\y\x1b[?1;2$yn\x1b[M !!Y"}, {'y', 'n', 'Y'}},
    {"a reply cut into pieces by pauses is dropped piece by piece", {"\x1b[?1;", "\x1b[4;1$", "b"}, {'b'}},
};

const CharacterKeys utf8_terminal(CharacterSet::utf8, code_page_437_code);

// At a UTF-8 terminal a far position is a character of two bytes, and a
// string's payload may hold any character.
TEST(TerminalReplies, AtAUTF8Terminal)
{
    struct Case {
        const char* what;
        std::vector<std::string> typed;
        std::vector<int> keys;
    };
    for (const Case& c : {
             Case{"mouse reports far right", {"\x1b[M \xc2\x80!\x1b[M#y\xc3\xbf" "b\x1b[M\xc3\xa9!!\xc3\xa9"}, {'b', 130}},
             Case{"the last two-byte position", {"\x1b[M \xdf\xbf!" "b"}, {'b'}},
             Case{"positions whose bytes are no characters", {"\x1b[M\xce\xa4\xa4\xc0" "b"}, {'b'}},
             Case{"a title holding a byte that is ST elsewhere", {"\x1b]l\xc3\x9c" "ber\x1b\\" "b"}, {'b'}},
         })
        EXPECT_EQ(typed_keys(built_in_table(), c.typed, erase_character, utf8_terminal), c.keys) << c.what;
}

// However long, a sequence or string is dropped whole.
TEST(TerminalReplies, LongOnesAreDroppedWhole)
{
    std::string csi = "\x1b[";
    for (int i = 0; i < 1000; ++i)
        csi += "65;";
    std::string const osc = "\x1b]52;c;" + std::string(100000, 'y') + "\x07";
    EXPECT_EQ(decode({csi + "y" + osc + "b"}), (std::vector<int>{'b'}));
}

// A terminal whose entry sends CSI as one byte sends the other C1 controls
// so too; where the bytes make UTF-8 characters they are characters.
TEST(TerminalReplies, EightBitControlsWhereTheEntrySendsThem)
{
    KeyTable table;
    EXPECT_TRUE(table.add(reinterpret_cast<const unsigned char*>("\x9b" "A"), 2, PcKeyName::up, 0));
    table.use_built_in_rows();
    std::vector<std::string> const typed{"\x9b" "A\x9d" "11;rgb:0/0/0\x9c\x9b?1;2cy\x90" "1$r\x9c\x1b]0;x\x9c" "b"};
    EXPECT_EQ(typed_keys(table, typed, erase_character), (std::vector<int>{0, 72, 'y', 'b'}));
    // A C1 control alone is no Alt; "ESC [ M" held once is not held again.
    EXPECT_EQ(typed_keys(table, {"\x90", "\x9d", "b"}, erase_character), (std::vector<int>{'b'}));
    EXPECT_EQ(typed_keys(table, {"\x1b[M", "\x9bM\r"}, erase_character), (std::vector<int>{0, 147, 13}));
    EXPECT_EQ(typed_keys(table, {"\x1b[M", "\x9bM", "b"}, erase_character), (std::vector<int>{0, 147, 'b'}));
    EXPECT_EQ(typed_keys(table, {"\xd1\x9d\xd1\x90\xd1\x9bx"}, erase_character, utf8_terminal),
              (std::vector<int>{first_character_key + 0x45d, first_character_key + 0x450, first_character_key + 0x45b,
                                'x'}));
    EXPECT_EQ(typed_keys(built_in_table(), {"\x9d" "b"}, erase_character), (std::vector<int>{0x9d, 'b'}));
}

void PrintTo(const DecoderCase& c, std::ostream* out)
{
    *out << c.what;
}

class DecodeKeys : public testing::TestWithParam<DecoderCase> {};

TEST_P(DecodeKeys, GivesDosKeyBytes)
{
    EXPECT_EQ(decode(GetParam().chunks), GetParam().keys) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeKeys, testing::ValuesIn(decoder_cases));
INSTANTIATE_TEST_SUITE_P(Replies, DecodeKeys, testing::ValuesIn(reply_cases));

// Alt with a letter gives the letter key's scan code, numbered along the
// PC keyboard's rows; in either case.
TEST(AltLetters, FollowTheKeyboardRows)
{
    struct Row {
        const char* letters;
        int first_code;
    };
    for (Row row : {Row{"QWERTYUIOP", 16}, Row{"ASDFGHJKL", 30}, Row{"ZXCVBNM", 44}}) {
        for (int i = 0; row.letters[i] != 0; ++i) {
            char const upper = row.letters[i];
            char const lower = static_cast<char>(upper - 'A' + 'a');
            std::vector<int> const expected{0, row.first_code + i, 0, row.first_code + i};
            // Apart: ESC O is also the start of a sequence.
            EXPECT_EQ(decode({{'\x1b', upper}, {'\x1b', lower}}), expected) << "Alt-" << upper;
        }
    }
}

// Every function key in VT220 form, alone and with each modifier, against
// the PC's codes.
TEST(FunctionKeys, WholeTableWithEachModifier)
{
    struct FunctionKey {
        int number;  // in "ESC [ number ~"
        int plain, shift, ctrl, alt;
    };
    const FunctionKey keys[] = {
        {11, 59, 84, 94, 104},  {12, 60, 85, 95, 105},  {13, 61, 86, 96, 106},
        {14, 62, 87, 97, 107},  {15, 63, 88, 98, 108},  {17, 64, 89, 99, 109},
        {18, 65, 90, 100, 110}, {19, 66, 91, 101, 111}, {20, 67, 92, 102, 112},
        {21, 68, 93, 103, 113}, {23, 133, 135, 137, 139}, {24, 134, 136, 138, 140},
    };
    for (int f = 0; f < 12; ++f) {
        FunctionKey const key = keys[f];
        std::string const n = std::to_string(key.number);
        std::vector<int> const expected{0, key.plain, 0, key.shift, 0, key.ctrl, 0, key.alt};
        EXPECT_EQ(decode({"\x1b[" + n + "~\x1b[" + n + ";2~\x1b[" + n + ";5~\x1b[" + n + ";3~"}), expected)
            << "F" << f + 1;
    }
}

// A long session, all at once or a key at a time: every key comes out, in
// order, however many came before.
TEST(LongTyping, EveryKeyComesOutInOrder)
{
    std::vector<std::string> one_by_one;
    std::vector<int> expected;
    for (int i = 0; i < 1000; ++i) {
        one_by_one.insert(one_by_one.end(), {"a", "\x1b[A", "\x1b[15;2~", "\x7f", "\x1bq", "\xd0\x96"});
        expected.insert(expected.end(), {'a', 0, 72, 0, 88, 8, 0, 16, 0xd0, 0x96});
    }
    one_by_one.emplace_back("y");
    expected.push_back('y');
    std::string all_at_once;
    for (const std::string& key : one_by_one)
        all_at_once += key;
    EXPECT_EQ(decode(one_by_one), expected);
    EXPECT_EQ(decode({all_at_once}), expected);
}

// The first row of a sequence holds: one added before the built-in rows
// over theirs, theirs over one added after them.
TEST(KeyTable, RowsComeInTheOrderAdded)
{
    KeyTable table;
    auto const add = [&table](const char* sequence, PcKeyName key) {
        EXPECT_TRUE(table.add(reinterpret_cast<const unsigned char*>(sequence), std::strlen(sequence), key, 0));
    };
    add("\x1b[B", PcKeyName::f2);
    add("\x1b[B", PcKeyName::f4);
    table.use_built_in_rows();
    add("\x1b[A", PcKeyName::f1);
    add("\x01z", PcKeyName::f3);
    add("\x01z", PcKeyName::f5);
    EXPECT_EQ(typed_keys(table, {"\x1b[B", "\x1b[A", "\x01z"}, erase_character), (std::vector<int>{0, 60, 0, 72, 0, 61}));
}

// A row within a longer one, then bytes that go on to none: the row, then
// the rest as typed, and the next sequence starts afresh.
TEST(KeyTable, RowWithinALongerOneThenNone)
{
    KeyTable table;
    EXPECT_TRUE(table.add(reinterpret_cast<const unsigned char*>("\x01" "a"), 2, PcKeyName::f1, 0));
    EXPECT_TRUE(table.add(reinterpret_cast<const unsigned char*>("\x01" "ab"), 3, PcKeyName::f2, 0));
    table.use_built_in_rows();
    EXPECT_EQ(typed_keys(table, {"\x01" "ac\x01x"}, erase_character), (std::vector<int>{0, 59, 'c', 1, 'x'}));
}

// Rows read from a source of sequences, one a line, each giving F1; the
// number of times they were read.
int deferred_reads = 0;

void read_f1_rows(const unsigned char* source, std::size_t size, KeyTable& table)
{
    ++deferred_reads;
    for (std::size_t start = 0, end = 0; start < size; start = end + 1) {
        for (end = start; end < size && source[end] != '\n';)
            ++end;
        table.add(source + start, end - start, PcKeyName::f1, 0);
    }
}

// Typing that needs no deferred row never reads them; the first byte that
// may start one reads them once, before it is decoded, and they still come
// before the built-in rows.
TEST(KeyTable, DeferredRowsAreReadOnceAtTheFirstByteThatMayStartOne)
{
    struct Case {
        std::vector<std::string> typed;
        std::vector<int> keys;
        int reads;
    };
    static const unsigned char rows[] = "\x01x\n\x1b[A";
    for (const Case& c : {Case{{"yn", "y"}, {'y', 'n', 'y'}, 0}, Case{{"y\x01x", "\x01x"}, {'y', 0, 59, 0, 59}, 1},
                          Case{{"\x1b[A"}, {0, 59}, 1}, Case{{"\x1b\x01x"}, {0, 104}, 1}}) {
        KeyTable table;
        DeferredRows deferred{};
        deferred.mark(0x01);
        deferred.mark(0x1b);
        deferred.add = read_f1_rows;
        deferred.source = rows;
        deferred.size = sizeof rows - 1;
        table.defer_rows(deferred);
        table.use_built_in_rows();
        deferred_reads = 0;
        std::vector<int> const keys = typed_keys(table, c.typed, erase_character);
        EXPECT_EQ(keys, c.keys) << c.typed[0];
        EXPECT_EQ(deferred_reads, c.reads) << c.typed[0];
    }
}

TEST(WaitTime, KeepsNanosecondsBelowASecond)
{
    struct Split {
        int ms;
        long seconds, nanoseconds;
    };
    for (Split split : {Split{0, 0, 0}, Split{sequence_wait_ms, 0, sequence_wait_ms * 1000000L},
                        Split{999, 0, 999000000}, Split{1000, 1, 0}, Split{2500, 2, 500000000}}) {
        timespec const wait = wait_time(split.ms);
        EXPECT_EQ(wait.tv_sec, split.seconds) << split.ms << " ms";
        EXPECT_EQ(wait.tv_nsec, split.nanoseconds) << split.ms << " ms";
    }
}

} // namespace
