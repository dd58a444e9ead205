// The number texts of the program: printed numbers, format masks, typed
// numbers and rounding. Values are single-precision where they are stored;
// texts show at most 7 significant digits, so 0.062f reads .062.
#pragma once

#include <string>
#include <string_view>

namespace vtx {

// A blank or "-" as the sign place, the digits, one trailing blank:
// 5 -> " 5 ", 0.05 -> " .05 ", -2.5 -> "-2.5 ".
std::string PrintedNumber(double value);

// The printed number without its leading and trailing blank: .05, .1, 50.
std::string ShortNumberText(double value);

// A mask of "#" digit places and at most one ".": rounded to the decimals
// shown and right-aligned; a value too wide for the mask gets a leading "%".
std::string FormatMask(double value, std::string_view mask);

// The value a typed text stands for: leading blanks skipped, an optional
// sign, digits with one decimal point; reading stops at the first other
// character. A text that is no number gives 0.
double ParseNumber(std::string_view text);

// To the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

}  // namespace vtx
