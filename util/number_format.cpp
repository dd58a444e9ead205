/*
 * Turns numbers into text and typed text into numbers, with no state kept between calls.
 * PrintedNumber pads the result of ShortNumberText, which puts the sign before the digits from
 * UnsignedDigits. FormatMask formats separately with fixed decimals, so the mask and not the
 * 7-digit limit decides its precision.
 */
#include "util/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vtx {

namespace {

// The digits of |value| with at most 7 significant digits, no exponent for
// ordinary magnitudes, no zero before the decimal point, no trailing zeros.
std::string UnsignedDigits(double magnitude) {
  if (magnitude == 0) return "0";
  if (!std::isfinite(magnitude)) return std::isnan(magnitude) ? "NaN" : "INF";
  char buf[64];
  // Round to 7 significant digits first; the exponent of the rounded value
  // decides the notation.
  std::snprintf(buf, sizeof buf, "%.6e", magnitude);
  std::string mantissa(buf, std::strchr(buf, 'e'));
  // Taken from the rounded text: 9999999.6 prints as 1.000000e+07, so the exponent is 7 and the
  // result is 1E+07.
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent >= 7 || exponent < -7) {
    // Out of the fixed range: the exponent form d.ddddddE+xx.
    std::string out(1, digits[0]);
    if (digits.size() > 1) out += "." + digits.substr(1);
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + buf;
  }
  if (exponent >= 0) {
    std::size_t intLength = static_cast<std::size_t>(exponent) + 1;
    // 50 has digits "5" and exponent 1, so intLength is 2 and one zero is added back.
    if (digits.size() <= intLength) return digits + std::string(intLength - digits.size(), '0');
    return digits.substr(0, intLength) + "." + digits.substr(intLength);
  }
  // 0.062 has digits "62" and exponent -2, which puts one zero after the point: .062.
  return "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

}  // namespace

std::string PrintedNumber(double value) {
  std::string text = ShortNumberText(value);
  if (text[0] == '-') return text + " ";
  return " " + text + " ";
}

std::string ShortNumberText(double value) {
  std::string digits = UnsignedDigits(std::fabs(value));
  if (value < 0 && digits != "0") return "-" + digits;
  return digits;
}

std::string FormatMask(double value, std::string_view mask) {
  std::size_t point = mask.find('.');
  int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mask.size() - point - 1);
  std::size_t intPlaces = point == std::string_view::npos ? mask.size() : point;

  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
  std::string text = buf;
  // The sign is judged on the rounded text, so -0.001 in "#.##" gives "0.00" without a minus.
  bool negative = value < 0 && text.find_first_not_of("0.") != std::string::npos;
  if (intPlaces == 0 && text.rfind("0.", 0) == 0) text.erase(0, 1);  // ".###" has no unit place
  if (negative) text.insert(0, "-");
  // The minus counts toward the width: -12 in "##" gives "%-12", which is longer than the mask.
  if (text.size() > mask.size()) return "%" + text;
  return std::string(mask.size() - text.size(), ' ') + text;
}

double ParseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string number;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
      number += c;
    } else {
      break;
    }
  }
  if (number.find_first_of("0123456789") == std::string::npos) return 0;
  // Only digits and at most one point get here, so strtod sees no exponent: "1E5" reads as 1.
  double value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

double RoundHalfEven(double value) {
  double lower = std::floor(value);
  double rest = value - lower;
  if (rest > 0.5) return lower + 1;
  if (rest < 0.5) return lower;
  // Exactly half: 2.5 has the even floor 2 and stays there, while -2.5 has the odd floor -3 and
  // goes up to -2.
  return std::fmod(lower, 2) == 0 ? lower : lower + 1;
}

}  // namespace vtx
