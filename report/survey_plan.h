// The plan of a survey's positions: each fix in metres east and north of
// the first point with a fix, by a local equirectangular projection (good
// to a fraction of a metre over the few kilometres a survey walks), fitted
// into a frame at one scale on both axes, with a scale bar of a round
// length and the labels set where they do not cover each other. Pure
// geometry: the drawing is the PDF's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/survey_point.h"

namespace vtx {

// The mean radius of the Earth, metres.
inline constexpr double kEarthRadiusMetres = 6371008.8;
// The least span a plan shows, metres: a survey of one point, or of points
// all at one place, still has a scale.
inline constexpr double kLeastPlanSpanMetres = 10;

struct PlanPoint {
  double East = 0, North = 0;  // metres
};

// x = R cos(lat0) dlon, y = R dlat, the angles in radians; dlon taken the
// short way round, across the 180th meridian too.
PlanPoint ProjectOnPlan(const GpsPosition& origin, const GpsPosition& position);

struct PlanBox {
  double Left = 0, Top = 0, Width = 0, Height = 0;  // page points, y down
  bool Overlaps(const PlanBox& other) const;
  bool Inside(const PlanBox& outer) const;
};

// Where the plan's metres fall on the page: one scale for both axes.
struct PlanFit {
  double MetresPerPoint = 1;
  double OriginX = 0, OriginY = 0;  // the page point of east 0, north 0
  double XOf(const PlanPoint& p) const { return OriginX + p.East / MetresPerPoint; }
  double YOf(const PlanPoint& p) const { return OriginY - p.North / MetresPerPoint; }
};

// The points centred in the area, at the largest scale that holds them all
// and shows at least kLeastPlanSpanMetres across its narrower side.
PlanFit FitPlan(const std::vector<PlanPoint>& points, const PlanBox& area);

// The longest round length (1, 2 or 5 times a power of ten) of metres not
// above most, and its text: "20 m", "500 m", "2 km", "0.5 m".
struct ScaleBar {
  double Metres = 1;
  std::string Text;
};
ScaleBar ChooseScaleBar(double most);

// A label to set beside a dot: its size on the page and the dot's centre.
struct LabelWish {
  double X = 0, Y = 0;  // the dot
  double Width = 0, Height = 0;
};

// Each label in the first of four places (right of its dot, left, above,
// below) that stays inside the frame and covers no label set before it,
// nor a dot where a place can be found that covers none. A label with no
// such place is left out (none): the table names every point.
std::vector<std::optional<PlanBox>> PlaceLabels(const std::vector<LabelWish>& labels, const std::vector<PlanBox>& dots,
                                                const PlanBox& frame);

}  // namespace vtx
