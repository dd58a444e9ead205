#include "platform/terminal/key_decoder.h"

#include <initializer_list>
#include <utility>

#include "platform/screen/cell_screen.h"
#include "util/utf8.h"

namespace vtx {

namespace {

constexpr char kEsc = '\033';
constexpr Key kEscapeKey = Key::Ascii(ascii::Esc);

Key Function(int n) { return Key::Extended(static_cast<std::uint8_t>(58 + n)); }  // F1 = 59

// Parameter and intermediate bytes of a control sequence, and its final byte.
bool IsParameter(unsigned char b) { return b >= 0x20 && b <= 0x3F; }
bool IsDigitOrSeparator(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The forms terminals send for these keys whatever their entry names: the
// cursor keys in both keypad modes, the editing keys as xterm, rxvt, tmux
// and the Linux console send them, the function keys of the VT100 and
// VT220 families and of the console, and the keypad's Enter in its
// application mode (which tmux's entry leaves out). Keys held with Shift,
// Ctrl or Alt (ESC [1;5A) are none of these: they have no key of their own
// in the program and are dropped whole.
const std::pair<const char*, Key> kCommonForms[] = {
    {"\033[A", Key::Extended(scan::Up)},
    {"\033[B", Key::Extended(scan::Down)},
    {"\033[C", Key::Extended(scan::Right)},
    {"\033[D", Key::Extended(scan::Left)},
    {"\033OA", Key::Extended(scan::Up)},
    {"\033OB", Key::Extended(scan::Down)},
    {"\033OC", Key::Extended(scan::Right)},
    {"\033OD", Key::Extended(scan::Left)},
    {"\033[1~", Key::Extended(scan::Home)},
    {"\033[H", Key::Extended(scan::Home)},
    {"\033OH", Key::Extended(scan::Home)},
    {"\033[7~", Key::Extended(scan::Home)},
    {"\033[4~", Key::Extended(scan::End)},
    {"\033[F", Key::Extended(scan::End)},
    {"\033OF", Key::Extended(scan::End)},
    {"\033[8~", Key::Extended(scan::End)},
    {"\033[2~", Key::Extended(scan::Ins)},
    {"\033[3~", Key::Extended(scan::Del)},
    {"\033[5~", Key::Extended(scan::PgUp)},
    {"\033[6~", Key::Extended(scan::PgDn)},
    {"\033OP", Function(1)},
    {"\033OQ", Function(2)},
    {"\033OR", Function(3)},
    {"\033OS", Function(4)},
    {"\033[11~", Function(1)},
    {"\033[12~", Function(2)},
    {"\033[13~", Function(3)},
    {"\033[14~", Function(4)},
    {"\033[15~", Function(5)},
    {"\033[17~", Function(6)},
    {"\033[18~", Function(7)},
    {"\033[19~", Function(8)},
    {"\033[20~", Function(9)},
    {"\033[21~", Function(10)},
    {"\033[[A", Function(1)},
    {"\033[[B", Function(2)},
    {"\033[[C", Function(3)},
    {"\033[[D", Function(4)},
    {"\033[[E", Function(5)},
    {"\033OM", Key::Ascii(ascii::Enter)},
};

}  // namespace

KeyDecoder::KeyDecoder(const TerminalKeyStrings& keys, bool utf8) : utf8_(utf8) {
  const auto add = [this](const std::string& sequence, Key key) {
    if (sequence.empty()) return;
    // The first one given wins: the entry's own strings before the common
    // forms.
    if (table_.emplace(sequence, key).second && sequence.size() > longestEntry_) longestEntry_ = sequence.size();
  };
  add(keys.Up, Key::Extended(scan::Up));
  add(keys.Down, Key::Extended(scan::Down));
  add(keys.Left, Key::Extended(scan::Left));
  add(keys.Right, Key::Extended(scan::Right));
  add(keys.Home, Key::Extended(scan::Home));
  add(keys.End, Key::Extended(scan::End));
  add(keys.PageUp, Key::Extended(scan::PgUp));
  add(keys.PageDown, Key::Extended(scan::PgDn));
  add(keys.Insert, Key::Extended(scan::Ins));
  add(keys.Delete, Key::Extended(scan::Del));
  add(keys.Backspace, Key::Ascii(ascii::Backspace));
  add(keys.Enter, Key::Ascii(ascii::Enter));
  for (int f = 0; f < 10; ++f) add(keys.F[f], Function(f + 1));
  for (const auto& [sequence, key] : kCommonForms) add(sequence, key);
}

void KeyDecoder::Feed(std::string_view bytes) {
  held_.append(bytes);
  Decode(false);
}

std::optional<Key> KeyDecoder::Next() {
  if (ready_.empty()) return std::nullopt;
  const Key key = ready_.front();
  ready_.pop_front();
  return key;
}

bool KeyDecoder::Pending() const { return !held_.empty() || skipping_; }

void KeyDecoder::Flush() {
  Decode(true);
  skipping_ = false;
}

void KeyDecoder::Decode(bool final) {
  while (front_ < held_.size() && DecodeOne(final) == Step::Done) {
  }
  held_.erase(0, front_);
  front_ = 0;
}

void KeyDecoder::Take(std::size_t bytes, std::optional<Key> key) {
  front_ += bytes;
  if (key) ready_.push_back(*key);
}

KeyDecoder::Step KeyDecoder::DecodeOne(bool final) {
  const std::string_view s = Front();
  if (skipping_) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (IsParameter(b)) {
      Take(1, std::nullopt);
    } else {
      skipping_ = false;
      if (IsFinal(b)) Take(1, std::nullopt);  // else the byte is read afresh
    }
    return Step::Done;
  }
  // A key string of the table, the longest one, once no longer one may
  // still come.
  const auto longer = table_.upper_bound(s);
  if (!final && longer != table_.end() && longer->first.size() > s.size() && longer->first.starts_with(s))
    return Step::NeedMore;
  for (std::size_t n = std::min(s.size(), longestEntry_); n > 0; --n) {
    if (const auto found = table_.find(s.substr(0, n)); found != table_.end()) {
      Take(n, found->second);
      return Step::Done;
    }
  }
  return s[0] == kEsc ? DecodeEscape(final) : DecodeCharacter(final);
}

// A sequence the table does not know is dropped whole once complete. ESC
// before a byte that starts no sequence, or before one that cuts its
// sequence short, is the Escape key, and what follows is read afresh.
KeyDecoder::Step KeyDecoder::DecodeEscape(bool final) {
  const std::string_view s = Front();
  const auto cut = [&] {
    if (!final) return Step::NeedMore;
    Take(1, kEscapeKey);
    return Step::Done;
  };
  if (s.size() < 2) return cut();
  if (s[1] != '[' && s[1] != 'O') {
    Take(1, kEscapeKey);
    return Step::Done;
  }
  if (s[1] == '[' && s.size() >= 3 && s[2] == '[') {
    // The Linux console's function keys, ESC [ [ and a letter.
    if (s.size() < 4) return cut();
    Take(IsFinal(static_cast<unsigned char>(s[3])) ? 4 : 3, std::nullopt);
    return Step::Done;
  }
  const auto inside = s[1] == '[' ? IsParameter : IsDigitOrSeparator;
  std::size_t i = 2;
  for (; i < s.size() && inside(static_cast<unsigned char>(s[i])); ++i) {
    if (i + 1 == kLongestSequence) {  // too long to hold: the rest is dropped as it comes
      Take(i + 1, std::nullopt);
      skipping_ = true;
      return Step::Done;
    }
  }
  if (i == s.size()) return cut();
  if (!IsFinal(static_cast<unsigned char>(s[i]))) {
    Take(1, kEscapeKey);
    return Step::Done;
  }
  Take(i + 1, std::nullopt);
  return Step::Done;
}

// A character below 128 is its own key (DEL and LF as the PC keyboard sends
// Backspace and Enter). One the code page's upper half shows is the key of
// that byte, as a PC keyboard types it; others have no place in the
// program's fields and menus and are consumed whole. A byte that is no part
// of a valid UTF-8 character is dropped alone.
KeyDecoder::Step KeyDecoder::DecodeCharacter(bool final) {
  const std::string_view s = Front();
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) {
    Take(1, lead == 127 ? Key::Ascii(ascii::Backspace) : lead == '\n' ? Key::Ascii(ascii::Enter) : Key::Ascii(lead));
    return Step::Done;
  }
  if (!utf8_) {
    Take(1, std::nullopt);
    return Step::Done;
  }
  if (const std::size_t length = Utf8SequenceAt(s, 0); length > 0) {
    const std::optional<std::uint8_t> byte = Cp437UpperByte(Utf8CodePoint(s, 0, length));
    Take(length, byte ? std::optional<Key>(Key::Ascii(*byte)) : std::nullopt);
    return Step::Done;
  }
  if (!final && Utf8SequenceCut(s, 0)) return Step::NeedMore;
  Take(1, std::nullopt);
  return Step::Done;
}

}  // namespace vtx
