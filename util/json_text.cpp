/*
 * Builds the quoted string in one pass, copying whole the UTF-8 sequences that Utf8SequenceAt
 * measures and taking everything else byte by byte.
 */
#include "util/json_text.h"

#include <cstdio>

#include "util/utf8.h"

namespace vtx {

namespace {

void AppendUnicodeEscape(std::string& out, unsigned char c) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
  out += escaped;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    // Unsigned, because a signed char from 0x80 up would be negative and pass the c < 0x20 test.
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      AppendUnicodeEscape(out, c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8SequenceAt(text, at); length > 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    } else {
      AppendUnicodeEscape(out, c);
    }
    ++at;
  }
  return out + '"';
}

}  // namespace vtx
