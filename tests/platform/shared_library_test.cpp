// The loader of the libraries opened at their first use: a missing library
// or function is said with its name, and a library is asked of the dynamic
// loader once however many users, and threads, want it.
#include "platform/libraries/shared_library.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vtx {
namespace {

using CosFunction = double(double);

struct LoadCase {
  const char* Name;
  const char* Soname;
  const char* Function;
  bool Loads;
  const char* Problem;  // the start of the reason
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.Name; }

class LibraryLoads : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LibraryLoads, FillsTheTableOrSaysWhatIsMissing) {
  const LoadCase& c = GetParam();
  CosFunction* cosine = nullptr;
  SharedLibrary library(c.Soname, {LibraryFunction(c.Function, cosine)});
  ASSERT_EQ(library.Load(), c.Loads) << library.Problem();
  // A second use gives the same answer without a second attempt.
  EXPECT_EQ(library.Load(), c.Loads);
  EXPECT_EQ(library.Opens(), 1);
  EXPECT_EQ(library.Problem().rfind(c.Problem, 0), 0u) << library.Problem();
  if (c.Loads) {
    EXPECT_DOUBLE_EQ(cosine(0), 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(All, LibraryLoads,
                         ::testing::Values(LoadCase{"Present", "libm.so.6", "cos", true, ""},
                                           LoadCase{"MissingLibrary", "libvtx-no-such-library.so.1", "cos", false,
                                                    "libvtx-no-such-library.so.1 cannot be loaded: "},
                                           LoadCase{"MissingFunction", "libm.so.6", "vtx_no_such_function", false,
                                                    "libm.so.6 has no vtx_no_such_function"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SharedLibrary, UsersInManyThreadsAtOnceOpenItOnce) {
  CosFunction* cosine = nullptr;
  SharedLibrary library("libm.so.6", {LibraryFunction("cos", cosine)});
  std::vector<std::thread> users;
  std::vector<char> loaded(8, 0);
  for (std::size_t i = 0; i < loaded.size(); ++i) users.emplace_back([&, i] { loaded[i] = library.Load(); });
  for (std::thread& t : users) t.join();
  EXPECT_EQ(library.Opens(), 1);
  EXPECT_EQ(loaded, std::vector<char>(8, 1));
}

}  // namespace
}  // namespace vtx
