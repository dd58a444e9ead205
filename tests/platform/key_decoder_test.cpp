// The key decoder over the entries of real terminal types: every form of
// every key, junk among keys (nothing lost behind it, nothing made of it),
// the same keys however the bytes are cut, and a wait exactly while the
// start of a longer sequence is held.
#include "platform/terminal/key_decoder.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/terminal_strings.h"

namespace vtx {
namespace {

// The named keys are the PC's own codes, as the screens' keys are written
// in scripts and data: BS, TAB, CR and ESC.
static_assert(ascii::Backspace == 8 && ascii::Tab == 9 && ascii::Enter == 13 && ascii::Esc == 27);

const Key kEsc = Key::Ascii(ascii::Esc);
const Key kEnter = Key::Ascii(ascii::Enter);
const Key kBackspace = Key::Ascii(ascii::Backspace);
const Key kUp = Key::Extended(scan::Up), kDown = Key::Extended(scan::Down), kLeft = Key::Extended(scan::Left),
          kRight = Key::Extended(scan::Right), kHome = Key::Extended(scan::Home), kEnd = Key::Extended(scan::End),
          kPgUp = Key::Extended(scan::PgUp), kPgDn = Key::Extended(scan::PgDn), kIns = Key::Extended(scan::Ins),
          kDel = Key::Extended(scan::Del);
Key F(int n) { return Key::Extended(static_cast<std::uint8_t>(58 + n)); }
Key A(char c) { return Key::Ascii(static_cast<std::uint8_t>(c)); }

const char* const kTerms[] = {"xterm-256color", "tmux-256color", "linux", "vt100"};

const TerminalKeyStrings& KeysOf(const std::string& term) {
  static std::map<std::string, TerminalKeyStrings> loaded;
  auto it = loaded.find(term);
  if (it == loaded.end()) {
    std::optional<TerminalStrings> strings = LoadTerminalStrings(term);
    it = loaded.emplace(term, strings ? strings->Keys : TerminalKeyStrings{}).first;
  }
  return it->second;
}

std::string Describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) {
    if (!out.empty()) out += ' ';
    char text[24];
    if (key.IsExtended()) std::snprintf(text, sizeof text, "scan%d", key.Scan);
    else if (key.Char > 32 && key.Char < 127) std::snprintf(text, sizeof text, "'%c'", key.Char);
    else std::snprintf(text, sizeof text, "char%d", key.Char);
    out += text;
  }
  return "[" + out + "]";
}

std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char text[8];
    if (b == 27) out += "\\e";
    else if (b >= 32 && b < 127) out += static_cast<char>(b);
    else {
      std::snprintf(text, sizeof text, "\\x%02x", b);
      out += text;
    }
  }
  return out;
}

std::string TestName(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// What a decoder gave for some input: the keys before any wait, whether it
// then waited, and the keys that the end of the wait (Flush) gave.
struct Outcome {
  std::string Keys;
  bool Pending = false;
  std::string FlushedKeys;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << o.Keys << (o.Pending ? " waiting, then " : " not waiting, then ") << o.FlushedKeys;
}

std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (std::optional<Key> key = decoder.Next()) keys.push_back(*key);
  return keys;
}

// Feeds the pieces one after the other, takes the keys, then flushes.
Outcome Decode(const TerminalKeyStrings& entry, bool utf8, const std::vector<std::string>& pieces) {
  KeyDecoder decoder(entry, utf8);
  std::vector<Key> keys;
  for (const std::string& piece : pieces) {
    decoder.Feed(piece);
    for (Key key : Drain(decoder)) keys.push_back(key);
  }
  Outcome out;
  out.Keys = Describe(keys);
  out.Pending = decoder.Pending();
  decoder.Flush();
  out.FlushedKeys = Describe(Drain(decoder));
  EXPECT_FALSE(decoder.Pending()) << "something is held after Flush";
  return out;
}

// The same bytes cut at every point, and byte by byte, must decode as they
// do whole.
void ExpectSameHoweverCut(const TerminalKeyStrings& entry, bool utf8, const std::string& bytes) {
  const Outcome whole = Decode(entry, utf8, {bytes});
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
    EXPECT_EQ(Decode(entry, utf8, {bytes.substr(0, cut), bytes.substr(cut)}), whole) << "cut after byte " << cut;
  std::vector<std::string> single;
  for (char b : bytes) single.emplace_back(1, b);
  EXPECT_EQ(Decode(entry, utf8, single), whole) << "fed byte by byte";
}

TEST(KeyDecoderEntries, TheTerminalTypesUsedHereAreKnown) {
  for (const char* term : kTerms) EXPECT_TRUE(LoadTerminalStrings(term).has_value()) << term;
}

// ---- every form of every key ------------------------------------------------

struct FormCase {
  std::string Name;
  std::string Term;
  std::string Bytes;
  Key Want;
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.Name << " (" << c.Term << ": " << Visible(c.Bytes) << " -> " << Describe({c.Want}) << ")";
}

// The strings each entry gives, and the forms terminals send whatever the
// entry says, under each terminal type.
std::vector<FormCase> FormCases() {
  const std::pair<const char*, Key> common[] = {
      {"csi_A", kUp},         {"csi_B", kDown},        {"csi_C", kRight},      {"csi_D", kLeft},
      {"ss3_A", kUp},         {"ss3_B", kDown},        {"ss3_C", kRight},      {"ss3_D", kLeft},
      {"csi_1_tilde", kHome}, {"csi_H", kHome},        {"ss3_H", kHome},       {"csi_7_tilde", kHome},
      {"csi_4_tilde", kEnd},  {"csi_F", kEnd},         {"ss3_F", kEnd},        {"csi_8_tilde", kEnd},
      {"csi_2_tilde", kIns},  {"csi_3_tilde", kDel},   {"csi_5_tilde", kPgUp}, {"csi_6_tilde", kPgDn},
      {"ss3_P", F(1)},        {"ss3_Q", F(2)},         {"ss3_R", F(3)},        {"ss3_S", F(4)},
      {"csi_11_tilde", F(1)}, {"csi_12_tilde", F(2)},  {"csi_13_tilde", F(3)}, {"csi_14_tilde", F(4)},
      {"csi_15_tilde", F(5)}, {"csi_17_tilde", F(6)},  {"csi_18_tilde", F(7)}, {"csi_19_tilde", F(8)},
      {"csi_20_tilde", F(9)}, {"csi_21_tilde", F(10)}, {"console_A", F(1)},    {"console_B", F(2)},
      {"console_C", F(3)},    {"console_D", F(4)},     {"console_E", F(5)},    {"ss3_M", kEnter},
  };
  const auto bytesOf = [](const std::string& name) {
    // csi_15_tilde -> ESC [ 1 5 ~, ss3_P -> ESC O P, console_A -> ESC [ [ A
    std::string rest = name.substr(name.find('_') + 1);
    std::string body;
    for (std::size_t i = 0; i < rest.size(); ++i)
      if (rest.compare(i, 5, "tilde") == 0) {
        body += '~';
        i += 4;
      } else if (rest[i] != '_') {
        body += rest[i];
      }
    if (name.starts_with("csi")) return "\033[" + body;
    if (name.starts_with("ss3")) return "\033O" + body;
    return "\033[[" + body;
  };
  std::vector<FormCase> cases;
  for (const std::string term : kTerms) {
    const TerminalKeyStrings& k = KeysOf(term);
    const std::pair<const char*, std::pair<const std::string*, Key>> entry[] = {
        {"kcuu1", {&k.Up, kUp}},
        {"kcud1", {&k.Down, kDown}},
        {"kcub1", {&k.Left, kLeft}},
        {"kcuf1", {&k.Right, kRight}},
        {"khome", {&k.Home, kHome}},
        {"kend", {&k.End, kEnd}},
        {"kpp", {&k.PageUp, kPgUp}},
        {"knp", {&k.PageDown, kPgDn}},
        {"kich1", {&k.Insert, kIns}},
        {"kdch1", {&k.Delete, kDel}},
        {"kbs", {&k.Backspace, kBackspace}},
        {"kent", {&k.Enter, kEnter}},
        {"kf1", {&k.F[0], F(1)}},
        {"kf2", {&k.F[1], F(2)}},
        {"kf3", {&k.F[2], F(3)}},
        {"kf4", {&k.F[3], F(4)}},
        {"kf5", {&k.F[4], F(5)}},
        {"kf6", {&k.F[5], F(6)}},
        {"kf7", {&k.F[6], F(7)}},
        {"kf8", {&k.F[7], F(8)}},
        {"kf9", {&k.F[8], F(9)}},
        {"kf10", {&k.F[9], F(10)}},
    };
    for (const auto& [capability, found] : entry)
      if (!found.first->empty())
        cases.push_back({TestName(term + "_entry_" + capability), term, *found.first, found.second});
    for (const auto& [name, key] : common) cases.push_back({TestName(term + "_" + name), term, bytesOf(name), key});
  }
  return cases;
}

class KeyForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(KeyForm, GivesItsKeyAtOnce) {
  const FormCase& c = GetParam();
  EXPECT_EQ(Decode(KeysOf(c.Term), true, {c.Bytes}), (Outcome{Describe({c.Want}), false, "[]"}));
}

TEST_P(KeyForm, AmongOtherKeysGivesItsKey) {
  const FormCase& c = GetParam();
  const std::string bytes = "a" + c.Bytes + c.Bytes + "\033[Ab";
  EXPECT_EQ(Decode(KeysOf(c.Term), true, {bytes}),
            (Outcome{Describe({A('a'), c.Want, c.Want, kUp, A('b')}), false, "[]"}));
  ExpectSameHoweverCut(KeysOf(c.Term), true, bytes);
}

// Every start of an escape sequence waits for the rest: no key comes of it
// before the rest or the end of the wait. (A single byte has no start.)
TEST_P(KeyForm, EveryStartOfItWaits) {
  const FormCase& c = GetParam();
  for (std::size_t n = 1; n < c.Bytes.size(); ++n) {
    KeyDecoder decoder(KeysOf(c.Term), true);
    decoder.Feed(c.Bytes.substr(0, n));
    EXPECT_EQ(decoder.Next(), std::nullopt) << "first " << n << " bytes";
    EXPECT_TRUE(decoder.Pending()) << "first " << n << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyForm, ::testing::ValuesIn(FormCases()),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.Name; });

// ---- junk among keys, the wait, locales ---------------------------------------

struct BurstCase {
  const char* Name;
  std::string Bytes;               // what the terminal sent at once
  std::vector<Key> Keys;           // the keys that come of it at once
  bool Pending = false;            // ... and then the decoder waits for more
  std::vector<Key> FlushedKeys{};  // the keys the end of the wait gives
  bool Utf8 = true;
  const char* Term = "xterm-256color";
};

void PrintTo(const BurstCase& c, std::ostream* os) {
  *os << c.Name << " (" << c.Term << (c.Utf8 ? ", UTF-8: " : ", 8-bit: ") << Visible(c.Bytes) << ")";
}

const std::string kLongCsi = "\033[" + std::string(100, '1');

const BurstCase kBursts[] = {
    {"plain_text", "ab 1", {A('a'), A('b'), A(' '), A('1')}},
    {"control_characters", "\r\n\x7f\b\t\x01", {kEnter, kEnter, kBackspace, kBackspace, A('\t'), A('\x01')}},
    {"home_and_end_extra_forms", "\033[1~\033[F", {kHome, kEnd}},
    {"stray_continuation_byte_before_home", "\x99\033[1~", {kHome}},
    {"escape_then_bad_pair_before_backspace", "\033\xcf\x7f", {kEsc, kBackspace}},
    {"invalid_bytes_between_keys",
     "a\xff\xc0\x80"
     "b\xed\xa0\x80"
     "c\xf4\x90\x80\x80"
     "d\xe0\x80\x80"
     "e",
     {A('a'), A('b'), A('c'), A('d'), A('e')}},
    {"cut_character_before_key",
     "\xe2\x82"
     "a\xf0\x9f"
     "\033[B",
     {A('a'), kDown}},
    // A character the code page's upper half shows is that byte's key;
    // one it cannot show (the euro, an emoji, a C1 control) has none, and
    // neither do the glyphs of its lower half, which typed are controls.
    {"characters_of_the_code_page_are_its_bytes",
     "\xc3\xa9\xc3\x9f\xc2\xb1\xe2\x96\x91",
     {A('\x82'), A('\xe1'), A('\xf1'), A('\xb0')}},
    {"characters_outside_the_code_page_have_no_key", "\xe2\x82\xac\xf0\x9f\x98\x80\xc2\x9bx", {A('x')}},
    {"glyphs_of_control_bytes_are_no_keys", "\xe2\x99\xaa\xe2\x86\x90\xe2\x97\x98\xe2\x8c\x82y", {A('y')}},
    {"replies_and_unknown_sequences_dropped",
     "\033[?1;2c\033[12;40R\033[200~x\033[201~\033[>0;276;0cy",
     {A('x'), A('y')}},
    {"modified_keys_dropped", "\033[1;5A\033[1;2P\033[3;5~\033[5;3~\033O5Pz", {A('z')}},
    {"unknown_ss3_dropped", "\033OZ\033Oj", {}},
    {"unknown_console_form_dropped", "\033[[Zq\033[[\r", {A('q'), kEnter}},
    {"escape_then_letter", "\033x", {kEsc, A('x')}},
    // Keys typed fast, pasted, or passed on together (tmux, ssh): each is
    // the key it is, an ESC among them too.
    {"letter_escape_letter", "a\033y", {A('a'), kEsc, A('y')}},
    {"up_escape_letter", "\033[A\033y", {kUp, kEsc, A('y')}},
    {"down_in_keypad_form_escape_letter", "\033OB\033y", {kDown, kEsc, A('y')}},
    {"escape_escape", "\033\033", {kEsc}, true, {kEsc}},
    {"escape_escape_letter", "\033\033y", {kEsc, kEsc, A('y')}},
    {"escape_then_keypad_form", "\033\033OA\033\033[6~", {kEsc, kUp, kEsc, kPgDn}},
    {"escape_then_function_key", "\033\033OP\033\033[15~", {kEsc, F(1), kEsc, F(5)}},
    {"escape_then_digit_and_space", "\0331\033 ", {kEsc, A('1'), kEsc, A(' ')}},
    {"escape_then_enter_and_backspace", "\033\r\033\x7f", {kEsc, kEnter, kEsc, kBackspace}},
    {"escape_then_escape_sequence", "\033\033[A", {kEsc, kUp}},
    {"escape_then_character",
     "\033\xc3\xa9"
     "a",
     {kEsc, A('\x82'), A('a')}},
    {"sequence_cut_by_a_control_character", "\033[1\r\033O\t", {kEsc, A('['), A('1'), kEnter, kEsc, A('O'), A('\t')}},
    {"lone_escape_after_the_wait", "a\033", {A('a')}, true, {kEsc}},
    {"cut_sequence_after_the_wait", "\033[1", {}, true, {kEsc, A('['), A('1')}},
    {"cut_function_key_after_the_wait", "\033O", {}, true, {kEsc, A('O')}},
    {"cut_character_after_the_wait", "a\xe2\x82", {A('a')}, true, {}},
    {"overlong_sequence_dropped", kLongCsi + "Ax", {A('x')}},
    {"overlong_sequence_after_the_wait", kLongCsi, {}, true, {}},
    // What ends a sequence too long to hold may start the next key: it is
    // read as that key, not dropped with the sequence.
    {"overlong_sequence_then_up", kLongCsi + "\033[A", {kUp}},
    {"overlong_sequence_then_escape_letter", kLongCsi + "\033y", {kEsc, A('y')}},
    {"overlong_sequence_then_enter", kLongCsi + "\r", {kEnter}},
    {"overlong_sequence_then_lone_escape", kLongCsi + "\033", {}, true, {kEsc}},
    // DEL is Backspace whatever the entry's backspace string, ^H too.
    {"delete_and_ctrl_h_are_backspace_vt100", "\x7f\b", {kBackspace, kBackspace}, false, {}, true, "vt100"},
    {"delete_and_ctrl_h_are_backspace_linux", "\x7f\b", {kBackspace, kBackspace}, false, {}, true, "linux"},
    {"delete_and_ctrl_h_are_backspace_tmux", "\x7f\b", {kBackspace, kBackspace}, false, {}, true, "tmux-256color"},
    {"eight_bit_characters_have_no_key",
     "\xe9\xc3\xa9"
     "a\xff\x9b"
     "b",
     {A('a'), A('b')},
     false,
     {},
     false},
    {"eight_bit_escape_then_character", "\033\xe9", {kEsc}, false, {}, false},
    {"vt100_function_keys", "\033Ot\033Ox\033[15~", {F(5), F(10), F(5)}, false, {}, true, "vt100"},
    {"console_function_keys", "\033[[A\033[[E\033[1~", {F(1), F(5), kHome}, false, {}, true, "linux"},
};

class KeyBurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(KeyBurst, GivesItsKeys) {
  const BurstCase& c = GetParam();
  EXPECT_EQ(Decode(KeysOf(c.Term), c.Utf8, {c.Bytes}), (Outcome{Describe(c.Keys), c.Pending, Describe(c.FlushedKeys)}));
}

TEST_P(KeyBurst, GivesTheSameKeysHoweverCut) {
  const BurstCase& c = GetParam();
  ExpectSameHoweverCut(KeysOf(c.Term), c.Utf8, c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Bursts, KeyBurst, ::testing::ValuesIn(kBursts),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.Name); });

// After the wait, what comes next is read afresh.
TEST(KeyDecoder, KeysAfterTheWaitAreReadAfresh) {
  KeyDecoder decoder(KeysOf("xterm-256color"), true);
  decoder.Feed(kLongCsi);
  decoder.Flush();
  decoder.Feed("1\033");
  decoder.Flush();
  decoder.Feed("[A");
  EXPECT_EQ(Describe(Drain(decoder)), Describe({A('1'), kEsc, A('['), A('A')}));
  EXPECT_FALSE(decoder.Pending());
}

// An entry whose keys start with a byte that is a character of its own: an
// 8-bit terminal's single-byte CSI. Its start waits too, and a byte that
// turns out to start none of them is read as the character it is.
TEST(KeyDecoder, EntryKeysThatStartWithACharacterWaitForTheirRest) {
  TerminalKeyStrings eightBit;
  eightBit.Up =
      "\x9b"
      "A";
  eightBit.F[0] =
      "\x9b"
      "11~";
  const struct {
    const char* Name;
    std::string Bytes;
    Outcome Want;
  } cases[] = {
      {"up",
       "\x9b"
       "A",
       {Describe({kUp}), false, "[]"}},
      {"function_key",
       "\x9b"
       "11~a",
       {Describe({F(1), A('a')}), false, "[]"}},
      {"start_alone", "\x9b", {"[]", true, "[]"}},
      {"start_of_none",
       "\x9b"
       "z",
       {Describe({A('z')}), false, "[]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Decode(eightBit, false, {c.Bytes}), c.Want);
    ExpectSameHoweverCut(eightBit, false, c.Bytes);
  }
}

}  // namespace
}  // namespace vtx
