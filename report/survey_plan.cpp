/*
 * Does the geometry of a plan drawn on a page. Positions become metres east and north of an
 * origin, FitPlan finds the scale and shift that centre them in an area, ChooseScaleBar picks a
 * round length, and PlaceLabels finds room for text beside the dots. North grows upwards while
 * page points grow downwards, so the vertical signs differ. No state is kept; the caller passes
 * results along.
 */
#include "report/survey_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vtx {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kLabelGap = 6;  // page points between a dot's centre and its label

std::string RoundText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

PlanPoint ProjectOnPlan(const GpsPosition& origin, const GpsPosition& position) {
  // Takes the short way across the 180th meridian: from 179.9 to -179.9 is 0.2 degrees east, not
  // 359.8 west.
  const double dLon = std::remainder(position.Longitude - origin.Longitude, 360.0);
  const double dLat = position.Latitude - origin.Latitude;
  // Degrees of longitude shrink by the cosine of the origin's latitude, a flat approximation that
  // suits short distances.
  return {kEarthRadiusMetres * std::cos(origin.Latitude * kDegree) * dLon * kDegree,
          kEarthRadiusMetres * dLat * kDegree};
}

bool PlanBox::Overlaps(const PlanBox& o) const {
  return Left < o.Left + o.Width && o.Left < Left + Width && Top < o.Top + o.Height && o.Top < Top + Height;
}

bool PlanBox::Inside(const PlanBox& o) const {
  return Left >= o.Left && Top >= o.Top && Left + Width <= o.Left + o.Width && Top + Height <= o.Top + o.Height;
}

PlanFit FitPlan(const std::vector<PlanPoint>& points, const PlanBox& area) {
  double west = 0, east = 0, south = 0, north = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PlanPoint& p = points[i];
    west = i == 0 ? p.East : std::min(west, p.East);
    east = i == 0 ? p.East : std::max(east, p.East);
    south = i == 0 ? p.North : std::min(south, p.North);
    north = i == 0 ? p.North : std::max(north, p.North);
  }
  PlanFit fit;
  // The tightest side decides: 200 m by 50 m in an area of 400 by 200 points needs 0.5 and 0.25,
  // so 0.5. The last term is a floor for points that lie close together or coincide.
  fit.MetresPerPoint = std::max({(east - west) / area.Width, (north - south) / area.Height,
                                 kLeastPlanSpanMetres / std::min(area.Width, area.Height)});
  fit.OriginX = area.Left + area.Width / 2 - (west + east) / 2 / fit.MetresPerPoint;
  fit.OriginY = area.Top + area.Height / 2 + (south + north) / 2 / fit.MetresPerPoint;
  return fit;
}

// Tries 5, 2 and 1 times the power of ten at or below the length: 730 gives 100, then 500 m. The
// length must be above zero for the logarithm.
ScaleBar ChooseScaleBar(double most) {
  double power = std::pow(10.0, std::floor(std::log10(most)));
  double length = power;
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= most * (1 + 1e-12)) {
      length = step * power;
      break;
    }
  ScaleBar bar;
  bar.Metres = length;
  bar.Text = length >= 1000 ? RoundText(length / 1000) + " km" : RoundText(length) + " m";
  return bar;
}

std::vector<std::optional<PlanBox>> PlaceLabels(const std::vector<LabelWish>& labels, const std::vector<PlanBox>& dots,
                                                const PlanBox& frame) {
  std::vector<std::optional<PlanBox>> placed;
  std::vector<PlanBox> taken;
  // Earlier labels get first choice, and each wish gets one entry, empty when no place is free.
  for (const LabelWish& l : labels) {
    // Right, left, above, below, in order of preference.
    const PlanBox places[] = {
        {l.X + kLabelGap, l.Y - l.Height / 2, l.Width, l.Height},
        {l.X - kLabelGap - l.Width, l.Y - l.Height / 2, l.Width, l.Height},
        {l.X - l.Width / 2, l.Y - kLabelGap - l.Height, l.Width, l.Height},
        {l.X - l.Width / 2, l.Y + kLabelGap, l.Width, l.Height},
    };
    auto free = [&](const PlanBox& box, bool ofDots) {
      if (!box.Inside(frame)) return false;
      for (const PlanBox& t : taken)
        if (box.Overlaps(t)) return false;
      if (ofDots)
        for (const PlanBox& d : dots)
          if (box.Overlaps(d)) return false;
      return true;
    };
    std::optional<PlanBox> chosen;
    // The second round lets a label cover a dot, but never another label or the frame's edge.
    for (const bool ofDots : {true, false}) {
      for (const PlanBox& box : places)
        if (free(box, ofDots)) {
          chosen = box;
          break;
        }
      if (chosen) break;
    }
    if (chosen) taken.push_back(*chosen);
    placed.push_back(chosen);
  }
  return placed;
}

}  // namespace vtx
