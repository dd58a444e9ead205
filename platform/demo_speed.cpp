/*
 * Turns the text of an environment variable into a speed factor, worked out on the first call and
 * kept.
 */
#include "platform/demo_speed.h"

#include <cstdlib>

namespace vtx {

double DemoSpeedFrom(const char* setting) {
  if (setting == nullptr || *setting == '\0') return 1;
  char* end = nullptr;
  const double factor = std::strtod(setting, &end);
  // Written as a negated range so that NaN, which fails both comparisons, also gives 1.
  if (*end != '\0' || !(factor >= 1 && factor <= 3600)) return 1;
  return factor;
}

double DemoSpeed() {
  static const double factor = DemoSpeedFrom(std::getenv("VTX_DEMO_SPEED"));
  return factor;
}

}  // namespace vtx
