// Installing: cmake --install puts the program and its manual page under a
// prefix; cpack -G DEB builds a package whose contents and declared
// dependencies dpkg-deb shows, and which dpkg installs into a scratch root
// (its own database, nothing outside it touched) where the program runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_command.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_directory.h"

namespace vtx::test {
namespace {

const std::string kBuild = VTX_BINARY_DIR;

TEST(Install, PutsTheProgramAndItsManualPageUnderThePrefix) {
  TempDirectory dir;
  const CommandResult r = RunCommand("cmake --install " + ShellQuote(kBuild) + " --prefix " + ShellQuote(dir.Path()));
  ASSERT_EQ(r.Status, 0) << r.Output;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.PathOf("bin/vtx")));
  for (const char* page : {"vtx.1.gz", "vtx-export.1.gz", "vtx-report.1.gz", "vtx-sim.1.gz"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.PathOf(std::string("share/man/man1/") + page))) << page;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.PathOf("bin/vtx-sim")));
  // The installed README speaks to who installed the programs, not of the
  // checkout: its build folder, its make targets, its manual pages by path.
  const CommandResult readme = RunCommand("grep -cE 'build/vtx|make (run|test|demo)|man -l' " +
                                          ShellQuote(dir.PathOf("share/doc/vtx/README.md")));
  EXPECT_EQ(readme.Output, "0\n");
  EXPECT_EQ(RunCommand(ShellQuote(dir.PathOf("bin/vtx")) + " --version </dev/null").Status, 0);
}

TEST(DebianPackage, HoldsTheProgramAndTheManualPageDeclaresItsLibrariesAndInstalls) {
  TempDirectory dir;
  // The package and cpack's staging go to the scratch folder, not the build.
  CommandResult built;
  const std::string deb = BuildDebianPackage(kBuild, dir.PathOf("pkg"), built);
  ASSERT_EQ(built.Status, 0) << built.Output;
  ASSERT_FALSE(deb.empty()) << built.Output;

  const CommandResult contents = RunCommand("dpkg-deb -c " + ShellQuote(deb));
  ASSERT_EQ(contents.Status, 0) << contents.Output;
  EXPECT_NE(contents.Output.find(" ./usr/bin/vtx\n"), std::string::npos) << contents.Output;
  for (const char* file :
       {"usr/bin/vtx-export", "usr/bin/vtx-report", "usr/bin/vtx-sim", "usr/share/man/man1/vtx.1.gz",
        "usr/share/man/man1/vtx-export.1.gz", "usr/share/man/man1/vtx-report.1.gz", "usr/share/man/man1/vtx-sim.1.gz",
        "usr/share/doc/vtx/copyright", "usr/share/doc/vtx/changelog.gz"})
    EXPECT_NE(contents.Output.find(std::string(" ./") + file + "\n"), std::string::npos) << file << " in\n"
                                                                                         << contents.Output;

  const CommandResult info = RunCommand("dpkg-deb -I " + ShellQuote(deb));
  ASSERT_EQ(info.Status, 0) << info.Output;
  EXPECT_NE(info.Output.find(" Package: vtx\n"), std::string::npos) << info.Output;
  const CommandResult depends = RunCommand("dpkg-deb -f " + ShellQuote(deb) + " Depends");
  // The libraries opened at first use are named as well as those linked.
  for (const char* library :
       {"libasound2", "libpng16-16", "libmosquitto1", "libtinfo6", "libc6", "libstdc++6", "libcairo2"})
    EXPECT_NE(depends.Output.find(library), std::string::npos) << library << " in " << depends.Output;

  // Installed into a scratch root with a database of its own; the
  // dependencies are the host's, which that database does not know.
  const std::string root = dir.PathOf("root");
  std::filesystem::create_directories(root + "/var/lib/dpkg/info");
  std::filesystem::create_directories(root + "/var/lib/dpkg/updates");
  RunCommand("touch " + ShellQuote(root + "/var/lib/dpkg/status"));
  const CommandResult installed =
      RunCommand("dpkg --root=" + ShellQuote(root) + " --log=" + ShellQuote(dir.PathOf("dpkg.log")) +
                 " --force-depends --force-not-root -i " + ShellQuote(deb));
  ASSERT_EQ(installed.Status, 0) << installed.Output;
  const CommandResult version = RunCommand(ShellQuote(root + "/usr/bin/vtx") + " --version </dev/null");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Output.rfind("vtx ", 0), 0u) << version.Output;
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/usr/share/man/man1/vtx.1.gz"));

  // Stripped, and built hardened: PIE, RELRO bound at start, checked calls.
  for (const char* program : {"vtx", "vtx-export", "vtx-sim"}) {
    const std::string path = root + "/usr/bin/" + program;
    EXPECT_EQ(RunCommand("file -b " + ShellQuote(path) + " | grep -c ', stripped'").Output, "1\n") << program;
    EXPECT_NE(RunCommand("readelf -h " + ShellQuote(path)).Output.find("DYN (Position-Independent Executable"),
              std::string::npos)
        << program;
    EXPECT_NE(RunCommand("readelf -l " + ShellQuote(path)).Output.find("GNU_RELRO"), std::string::npos) << program;
    EXPECT_NE(RunCommand("readelf -d " + ShellQuote(path)).Output.find("BIND_NOW"), std::string::npos) << program;
    if (!kUnderAddressSanitizer) {
      EXPECT_NE(RunCommand("nm -D " + ShellQuote(path)).Output.find("_chk@"), std::string::npos) << program;
    }
  }

  // lintian, where it is installed, finds no error and no warning.
  if (RunCommand("command -v lintian").Status != 0) GTEST_SKIP() << "lintian is not installed";
  const CommandResult lint = RunCommand("lintian " + ShellQuote(deb) + " 2>/dev/null");
  EXPECT_EQ(RunCommand("printf '%s' " + ShellQuote(lint.Output) + " | grep -E '^(E|W): '").Output, "") << lint.Output;
}

// Without dpkg-shlibdeps the package would declare none of the linked
// libraries (libcairo2, the C++ runtime) and fail to start once installed:
// no package is built. It is hidden in a mount namespace of the test's own.
TEST(DebianPackage, IsNotBuiltWithoutDpkgShlibdeps) {
  if (RunCommand("unshare -m true").Status != 0) GTEST_SKIP() << "no mount namespace for the test";
  TempDirectory dir;
  const std::string hidden = dir.PathOf("not-a-program");
  RunCommand("touch " + ShellQuote(hidden) + " && chmod 644 " + ShellQuote(hidden));
  const CommandResult built =
      RunCommand("unshare -m sh -c " +
                 ShellQuote("mount --bind " + ShellQuote(hidden) +
                            " \"$(command -v dpkg-shlibdeps)\" && cpack -G DEB -B " + ShellQuote(dir.PathOf("pkg")) +
                            " --config " + ShellQuote(kBuild + "/CPackConfig.cmake")));
  EXPECT_NE(built.Status, 0) << built.Output;
  EXPECT_NE(built.Output.find("dpkg-shlibdeps (make package installs it) is needed"), std::string::npos)
      << built.Output;
  EXPECT_NE(RunCommand("ls " + ShellQuote(dir.PathOf("pkg")) + "/*.deb").Status, 0) << "a package was built";
}

}  // namespace
}  // namespace vtx::test
