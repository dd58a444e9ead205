// Fuzz target: the key decoder, fed bytes as a terminal sends them. The
// first byte picks the terminal type (xterm-256color, tmux-256color, linux,
// vt100) and whether it speaks UTF-8 (bit 2 set: an 8-bit locale); the rest
// is what the terminal sent. The bytes are decoded whole, cut in two at a
// point the input picks, and byte by byte: all three must give the same
// keys, wait alike, and give the same keys at the end of the wait, after
// which nothing is held. Every key must be a character below 128 or one of
// the extended keys the program knows; no key may come from nothing; plain
// printable text must come through as itself; and each key sequence of the
// terminal's entry (and the extra Home and End forms) sent alone must give
// its key.
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_world.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_strings.h"

using namespace vtx;

namespace {

struct Terminal {
  TerminalKeyStrings Keys;
  std::map<std::string, Key> Sequences;
};

Terminal terminals[4];

const std::set<std::uint8_t> kKnownScans = {scan::Home, scan::Up,   scan::PgUp, scan::Left, scan::Right,
                                            scan::End,  scan::Down, scan::PgDn, scan::Ins,  scan::Del,
                                            59,         60,         61,         62,         63,
                                            64,         65,         66,         67,         68};

void Load(Terminal& t, const char* term) {
  std::optional<TerminalStrings> strings = LoadTerminalStrings(term);
  if (!strings) {
    std::fprintf(stderr, "terminal type %s is not known here\n", term);
    std::abort();
  }
  t.Keys = strings->Keys;
  const TerminalKeyStrings& k = t.Keys;
  const std::pair<const std::string*, Key> named[] = {
      {&k.Up, Key::Extended(scan::Up)},
      {&k.Down, Key::Extended(scan::Down)},
      {&k.Left, Key::Extended(scan::Left)},
      {&k.Right, Key::Extended(scan::Right)},
      {&k.Home, Key::Extended(scan::Home)},
      {&k.End, Key::Extended(scan::End)},
      {&k.PageUp, Key::Extended(scan::PgUp)},
      {&k.PageDown, Key::Extended(scan::PgDn)},
      {&k.Insert, Key::Extended(scan::Ins)},
      {&k.Delete, Key::Extended(scan::Del)},
      {&k.Backspace, Key::Ascii(ascii::Backspace)},
      {&k.Enter, Key::Ascii(ascii::Enter)},
  };
  for (const auto& [sequence, key] : named)
    if (!sequence->empty()) t.Sequences.emplace(*sequence, key);
  for (int f = 0; f < 10; ++f)
    if (!k.F[f].empty()) t.Sequences.emplace(k.F[f], Key::Extended(static_cast<std::uint8_t>(59 + f)));
  for (const char* home : {"\033[1~", "\033[H", "\033OH"}) t.Sequences.emplace(home, Key::Extended(scan::Home));
  for (const char* end : {"\033[4~", "\033[F", "\033OF"}) t.Sequences.emplace(end, Key::Extended(scan::End));
}

struct Outcome {
  std::vector<Key> Keys;
  bool Pending = false;
  std::vector<Key> Flushed;
  bool operator==(const Outcome&) const = default;
};

void Drain(KeyDecoder& decoder, std::vector<Key>& into) {
  while (std::optional<Key> key = decoder.Next()) into.push_back(*key);
}

Outcome Decode(const Terminal& t, bool utf8, const std::vector<std::string_view>& pieces) {
  KeyDecoder decoder(t.Keys, utf8);
  Outcome out;
  for (std::string_view piece : pieces) {
    decoder.Feed(piece);
    Drain(decoder, out.Keys);
  }
  out.Pending = decoder.Pending();
  decoder.Flush();
  Drain(decoder, out.Flushed);
  FUZZ_CHECK(!decoder.Pending(), "input held after Flush");
  FUZZ_CHECK(!decoder.Next().has_value(), "a key after the keys ran out");
  return out;
}

void CheckKey(const Key& key) {
  if (key.IsExtended())
    FUZZ_CHECK(key.Scan == 0 || kKnownScans.count(key.Scan), "extended key with scan code %d", key.Scan);
  else FUZZ_CHECK(key.Char < 128, "character key %d", key.Char);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Load(terminals[0], "xterm-256color");
  Load(terminals[1], "tmux-256color");
  Load(terminals[2], "linux");
  Load(terminals[3], "vt100");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Terminal& t = terminals[data[0] & 3];
  const bool utf8 = (data[0] & 4) == 0;
  const std::string_view sent = fuzz::Bytes(data + 1, size - 1);

  const Outcome whole = Decode(t, utf8, {sent});
  unsigned sum = 0;
  for (unsigned char b : sent) sum = sum * 31 + b;
  const std::size_t cut = sent.empty() ? 0 : sum % (sent.size() + 1);
  FUZZ_CHECK(Decode(t, utf8, {sent.substr(0, cut), sent.substr(cut)}) == whole,
             "cut after byte %zu of %zu, the keys differ from those of the whole", cut, sent.size());
  std::vector<std::string_view> single;
  for (std::size_t i = 0; i < sent.size(); ++i) single.push_back(sent.substr(i, 1));
  FUZZ_CHECK(Decode(t, utf8, single) == whole, "fed byte by byte, the keys differ from those of the whole");

  FUZZ_CHECK(whole.Keys.size() + whole.Flushed.size() <= sent.size(), "%zu keys from %zu bytes",
             whole.Keys.size() + whole.Flushed.size(), sent.size());
  for (const Key& key : whole.Keys) CheckKey(key);
  for (const Key& key : whole.Flushed) CheckKey(key);

  bool printable = true;
  for (char c : sent) printable = printable && c >= 0x20 && c <= 0x7E;
  if (printable) {
    FUZZ_CHECK(!whole.Pending && whole.Keys.size() == sent.size(), "%zu keys from %zu printable bytes",
               whole.Keys.size(), sent.size());
    for (std::size_t i = 0; i < whole.Keys.size(); ++i)
      FUZZ_CHECK(whole.Keys[i] == Key::Ascii(static_cast<std::uint8_t>(sent[i])),
                 "printable byte %zu came through as another key", i);
  }
  if (auto it = t.Sequences.find(std::string(sent)); it != t.Sequences.end()) {
    FUZZ_CHECK(!whole.Pending && whole.Keys.size() == 1 && whole.Keys[0] == it->second,
               "a key sequence gave %zu keys, not its own", whole.Keys.size());
  }
  return 0;
}
