// UTF-8 as the program reads and writes it: one rule of what a well-formed
// sequence is (for keys typed, names put into JSON, texts of a report), and
// one encoder (for the terminal and the report).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vtx {

// The length of the well-formed UTF-8 sequence of two to four bytes at at,
// 0 when there is none: no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

// True when the bytes from at to the end of text are the start of a
// well-formed sequence of two to four bytes that is not yet whole (more of
// it may still come).
bool Utf8SequenceCut(std::string_view text, std::size_t at);

// True when every byte of text is ASCII or part of a well-formed sequence.
bool IsUtf8(std::string_view text);

// The character of the sequence of length bytes at at (one Utf8SequenceAt
// or an ASCII byte gave).
char32_t Utf8CodePoint(std::string_view text, std::size_t at, std::size_t length);

// The character appended as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace vtx
