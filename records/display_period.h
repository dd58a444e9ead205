// The time axis a graph spans: one hour, one day, one week, or the survey
// by reading number. The sampling run also starts its new files by it.
#pragma once

namespace vtx {

enum class DisplayPeriod { Hour, Day, Week, Survey };

}  // namespace vtx
