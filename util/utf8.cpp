#include "util/utf8.h"

namespace vtx {

namespace {

// A lead byte's sequence: its length (0: it leads none) and the range of
// the second byte, which rules out the forbidden forms; the bytes after it
// are plain continuation bytes.
struct Shape {
  std::size_t Length = 0;
  unsigned char Low = 0x80, High = 0xBF;
};

Shape ShapeOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  return {};
}

// How many bytes from at on fit the sequence the byte at at leads (at most
// its length).
std::size_t FittingBytes(std::string_view text, std::size_t at, const Shape& shape) {
  std::size_t fit = 1;
  for (; fit < shape.Length && at + fit < text.size(); ++fit) {
    const auto c = static_cast<unsigned char>(text[at + fit]);
    const unsigned char low = fit == 1 ? shape.Low : 0x80, high = fit == 1 ? shape.High : 0xBF;
    if (c < low || c > high) break;
  }
  return fit;
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const Shape shape = ShapeOf(static_cast<unsigned char>(text[at]));
  if (shape.Length == 0) return 0;
  return FittingBytes(text, at, shape) == shape.Length ? shape.Length : 0;
}

bool Utf8SequenceCut(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  const Shape shape = ShapeOf(static_cast<unsigned char>(text[at]));
  if (shape.Length == 0 || at + shape.Length <= text.size()) return false;
  return FittingBytes(text, at, shape) == text.size() - at;
}

char32_t Utf8CodePoint(std::string_view text, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length <= 1) return lead;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace vtx
