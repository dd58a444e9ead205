// Installing: cmake --install puts the program and its manual page under a
// prefix; cpack -G DEB builds a package whose contents and declared
// dependencies dpkg-deb shows, and which dpkg installs into a scratch root
// (its own database, nothing outside it touched) where the program runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace vtx::test {
namespace {

const std::string kBuild = VTX_BINARY_DIR;

TEST(Install, PutsTheProgramAndItsManualPageUnderThePrefix) {
  TempDirectory dir;
  const CommandResult r = RunCommand("cmake --install " + ShellQuote(kBuild) + " --prefix " + ShellQuote(dir.Path()));
  ASSERT_EQ(r.Status, 0) << r.Output;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.PathOf("bin/vtx")));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.PathOf("share/man/man1/vtx.1")));
  EXPECT_EQ(RunCommand(ShellQuote(dir.PathOf("bin/vtx")) + " --version </dev/null").Status, 0);
}

TEST(DebianPackage, HoldsTheProgramAndTheManualPageDeclaresItsLibrariesAndInstalls) {
  TempDirectory dir;
  // The package and cpack's staging go to the scratch folder, not the build.
  const CommandResult built = RunCommand("cpack -G DEB -B " + ShellQuote(dir.PathOf("pkg")) + " --config " +
                                         ShellQuote(kBuild + "/CPackConfig.cmake"));
  ASSERT_EQ(built.Status, 0) << built.Output;
  std::string deb;
  for (const auto& e : std::filesystem::directory_iterator(dir.PathOf("pkg")))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << built.Output;

  const CommandResult contents = RunCommand("dpkg-deb -c " + ShellQuote(deb));
  ASSERT_EQ(contents.Status, 0) << contents.Output;
  EXPECT_NE(contents.Output.find(" ./usr/bin/vtx\n"), std::string::npos) << contents.Output;
  EXPECT_NE(contents.Output.find(" ./usr/share/man/man1/vtx.1\n"), std::string::npos) << contents.Output;

  const CommandResult info = RunCommand("dpkg-deb -I " + ShellQuote(deb));
  ASSERT_EQ(info.Status, 0) << info.Output;
  EXPECT_NE(info.Output.find(" Package: vtx\n"), std::string::npos) << info.Output;
  const CommandResult depends = RunCommand("dpkg-deb -f " + ShellQuote(deb) + " Depends");
  for (const char* library : {"libasound2", "libncursesw6", "libc6", "libstdc++6"})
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
  EXPECT_TRUE(std::filesystem::is_regular_file(root + "/usr/share/man/man1/vtx.1"));
}

}  // namespace
}  // namespace vtx::test
