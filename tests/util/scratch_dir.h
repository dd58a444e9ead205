// A fresh temporary directory per test, made the current directory for the
// test's length (the program works in the current directory).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx::testing {

class ScratchDirTest : public ::testing::Test {
 protected:
  static void WriteText(const std::string& name, const std::string& bytes) { test::WriteFileBytes(name, bytes); }
  static std::string ReadText(const std::string& name) { return test::ReadFileBytes(name); }

  test::TempDirectory scratch_;
  const std::string dir_ = scratch_.Path();
};

}  // namespace vtx::testing
