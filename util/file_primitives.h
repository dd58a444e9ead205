/*
 * Declares a search entry point taking a text pattern and integer mask.
 */
#pragma once
#include <string>
namespace vtx {
class DirectorySearch {
 public:
  int FindFirst(const std::string& pattern, int mask);
};
}
