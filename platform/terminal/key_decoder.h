// The keys in the bytes a terminal sends, in the PC form the program reads:
// the escape sequences of the terminal's entry and the forms terminals send
// whatever their entry says, characters below 128 as themselves, and a
// character the code page's upper half shows as that byte (é is 130), as a
// PC keyboard types it. Nothing is read here; the terminal feeds what it
// read, and asks for the keys.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/terminal/terminal_strings.h"

namespace vtx {

class KeyDecoder {
 public:
  // keys: the entry's key strings; utf8: the terminal speaks UTF-8 (else
  // each byte is one character).
  KeyDecoder(const TerminalKeyStrings& keys, bool utf8);

  // Bytes as read from the terminal, cut anywhere.
  void Feed(std::string_view bytes);
  // The next key of what was fed; nullopt when none is complete. Input the
  // program has no key for is dropped: never returned, never in the way of
  // what follows it.
  std::optional<Key> Next();
  // True when what is held is the start of a longer sequence that may still
  // come (a lone ESC, ESC [ 1, the first byte of a character), or a sequence
  // too long to hold is being dropped: the caller waits a short while for
  // the rest, then calls Flush.
  bool Pending() const;
  // What is held counts as typed: the ESC of a sequence cut short is the
  // Escape key and the bytes after it are keys of their own; the start of
  // a character cut short is dropped. Nothing is held afterwards.
  void Flush();

  // The longest escape sequence held whole; a longer one is dropped as it
  // comes.
  static constexpr std::size_t kLongestSequence = 64;

 private:
  enum class Step { Done, NeedMore };
  // Decodes the held bytes from the front; at the end only the start of a
  // sequence is held (none when final).
  void Decode(bool final);
  // One key or one dropped piece from the front of held_, or NeedMore.
  Step DecodeOne(bool final);
  Step DecodeEscape(bool final);
  Step DecodeCharacter(bool final);
  void Take(std::size_t bytes, std::optional<Key> key);
  std::string_view Front() const { return std::string_view(held_).substr(front_); }

  std::map<std::string, Key, std::less<>> table_;
  std::size_t longestEntry_ = 0;
  bool utf8_;
  std::string held_;
  std::size_t front_ = 0;  // where Decode has got to in held_
  // Inside a sequence too long to hold, dropped until its final byte.
  bool skipping_ = false;
  std::deque<Key> ready_;
};

}  // namespace vtx
