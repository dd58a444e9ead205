// Fuzz target: the instrument's live reply. Any bytes as the value field
// decode to a reading 0-50 kept with its 4 characters, or to one of the
// status codes with its message; the table note of any value has its 21
// places; a units reply always gives a 7-place lower-case label.
#include <cmath>
#include <cstring>

#include "fuzz/support/fuzz_world.h"
#include "link/replies.h"

using namespace vtx;

namespace {

bool IsStatusCode(float v) { return (v >= 53 && v <= 60 && v == std::floor(v)) || v == 63 || v == 64 || v == 65; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::Bytes(data, size);

  const DecodedValue decoded = DecodeValueField(input);
  const double value = decoded.Value.Value();
  FUZZ_CHECK(std::isfinite(value), "value %f", value);
  FUZZ_CHECK(decoded.Value.IsStatus() == !decoded.StatusMessage.empty(), "status %f with message \"%s\"", value,
             decoded.StatusMessage.c_str());
  if (decoded.StatusMessage.empty()) {
    FUZZ_CHECK(value >= 0 && value <= 50, "reading %f", value);
    FUZZ_CHECK(decoded.Field == input.substr(0, 4), "field kept as \"%s\"", decoded.Field.c_str());
  } else {
    FUZZ_CHECK(IsStatusCode(static_cast<float>(value)), "status code %f", value);
    FUZZ_CHECK(decoded.Field.size() <= std::max<std::size_t>(4, input.size()), "field of %zu", decoded.Field.size());
  }
  FUZZ_CHECK(StatusNote(decoded.Value).size() == 21, "note of %f", value);

  double any = 0;
  if (size >= sizeof any) std::memcpy(&any, data, sizeof any);
  FUZZ_CHECK(StatusNote(Level(any)).size() == 21, "note of an arbitrary value");

  const std::string units = UnitsFromReply(input);
  FUZZ_CHECK(units.size() == 7, "units label of %zu places", units.size());
  for (char c : units) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'), "upper case in the units label");
  FUZZ_CHECK(UnitsWithoutBlanks(units).find(' ') == std::string::npos, "blank left in the label");
  return 0;
}
