#include "report/report_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vtx {

namespace {

bool InRange(const std::string& text, std::size_t at, unsigned char low, unsigned char high) {
  if (at >= text.size()) return false;
  const auto c = static_cast<unsigned char>(text[at]);
  return c >= low && c <= high;
}

// The length of the well-formed UTF-8 sequence of two to four bytes at at,
// 0 when there is none: no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead == 0xE0) length = 3, low = 0xA0;
  else if (lead == 0xED) length = 3, high = 0x9F;
  else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
  else if (lead == 0xF0) length = 4, low = 0x90;
  else if (lead == 0xF4) length = 4, high = 0x8F;
  else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
  else return 0;
  if (!InRange(text, at + 1, low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!InRange(text, at + i, 0x80, 0xBF)) return 0;
  return length;
}

std::string OptionalNumber(const std::optional<double>& value) { return value ? FigureNumber(*value) : "null"; }

}  // namespace

std::string FigureNumber(double value) {
  std::string text = FixedNumber(value, 6);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::string FixedNumber(double value, int decimals) {
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

std::string ExactNumber(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : FigureNumber(value);
}

std::string DisplayText(const std::string& bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x20 || c == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8SequenceAt(bytes, at); length > 0) {
      out.append(bytes, at, length);
      at += length;
      continue;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    ++at;
  }
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    char escaped[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8SequenceAt(text, at); length > 0) {
      out.append(text, at, length);
      at += length;
      continue;
    } else {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    }
    ++at;
  }
  return out + '"';
}

std::string FiguresJson(const ReportHeader& header, const Timeline& line, const ExposureFigures& f) {
  const bool any = !line.Records.empty();
  std::string files = "[";
  for (std::size_t i = 0; i < header.Files.size(); ++i) files += (i ? "," : "") + JsonString(header.Files[i]);
  files += "]";
  std::string json = "{\"files\":" + files + ",\"unit\":" + JsonString(header.Unit) +
                     ",\"first\":" + (any ? JsonString(IsoTime(line.First())) : "null") +
                     ",\"last\":" + (any ? JsonString(IsoTime(line.Last())) : "null") +
                     ",\"readings\":" + std::to_string(f.Readings) +
                     ",\"status_readings\":" + std::to_string(f.StatusReadings) +
                     ",\"sample_interval_minutes\":" + FigureNumber(static_cast<double>(f.IntervalSeconds) / 60.0) +
                     ",\"sampled_minutes\":" + FigureNumber(f.SampledMinutes) +
                     ",\"twa_sampled\":" + OptionalNumber(f.TwaSampled) + ",\"twa_8h\":" + OptionalNumber(f.Twa8h) +
                     ",\"max_15min_average\":" + OptionalNumber(f.Max15MinAverage) +
                     ",\"peak\":" + OptionalNumber(f.Peak) +
                     ",\"peak_time\":" + (f.Peak ? JsonString(IsoTime(f.PeakTime)) : "null") +
                     ",\"limit\":" + (f.Limit ? ExactNumber(*f.Limit) : "null");
  if (f.Limit) json += ",\"minutes_above_limit\":" + OptionalNumber(f.MinutesAboveLimit);
  return json + "}";
}

}  // namespace vtx
