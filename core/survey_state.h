// Survey mode's record: the survey file every point goes to, the location
// the single sample's field holds from one point to the next, and a failed
// append that still stands. The context carries it; main sets the file,
// and only operate/survey changes the rest.
#pragma once

#include <string>

namespace vtx {

struct SurveyState {
  std::string File;          // empty: survey mode is off
  std::string LastLocation;  // as the field holds it: code-page-437 bytes, no trailing blanks
  std::string Problem;       // why the latest append failed; empty once one works
  bool On() const { return !File.empty(); }
};

}  // namespace vtx
