/*
 * Draws small pictures in graphics modes, turns them into PNG and checks size and pixels by
 * decoding the file with libpng called directly. EncodePng fills a byte string, while WritePng
 * puts the picture at a path under the fixture's scratch directory. Two tests hand both calls one
 * PngLibrary, so its Opens() count covers them together. SetMode has to succeed first, since a
 * Graphics still in text mode yields no file.
 */
#include "platform/screen/png_snapshot.h"

#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vtx {
namespace {

class PngSnapshot : public ::testing::Test {
 protected:
  test::TempDirectory scratch_{test::TempDirectory::Enter::No};
  std::filesystem::path dir_ = scratch_.Path();
};

struct Image {
  int Width = 0, Height = 0;
  std::vector<png_byte> Rgb;
};

// Decodes to three bytes per pixel, top row first. A file that can't be opened or decoded gives
// width 0, so the callers' ASSERT on Width stops them before they index an empty Rgb.
Image ReadPng(const std::string& path) {
  Image img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  // Has to be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
  png.format = PNG_FORMAT_RGB;
  img.Rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.Rgb.data(), 0, nullptr)) return Image{};
  img.Width = png.width;
  img.Height = png.height;
  return img;
}

TEST_F(PngSnapshot, WritesThePixelsInTheirPaletteColours) {
  Graphics g;
  g.SetModeFilter([](GraphicsMode) { return true; });
  ASSERT_TRUE(g.SetMode(GraphicsMode::Ega));
  g.SetPalette(0, 63);
  g.SetPalette(1, 9);
  g.PSet(3, 2, 1);
  const std::string path = (dir_ / "screen.png").string();
  ASSERT_TRUE(WritePng(g, path));
  const Image img = ReadPng(path);
  ASSERT_EQ(img.Width, 640);
  ASSERT_EQ(img.Height, 350);
  // Points at the red byte: (3, 2) is (2 * 640 + 3) * 3 = 3849.
  const auto pixel = [&](int x, int y) { return &img.Rgb[(static_cast<size_t>(y) * 640 + x) * 3]; };
  EXPECT_EQ(pixel(3, 2)[0], 0);
  EXPECT_EQ(pixel(3, 2)[2], 255);
  EXPECT_EQ(pixel(0, 0)[0], 255);  // background: bright white
  EXPECT_EQ(pixel(0, 0)[1], 255);
}

TEST_F(PngSnapshot, FailsWithoutAPictureOrAPlaceToPutIt) {
  Graphics g;
  EXPECT_FALSE(WritePng(g, (dir_ / "text.png").string()));  // text mode
  g.SetModeFilter([](GraphicsMode) { return true; });
  ASSERT_TRUE(g.SetMode(GraphicsMode::Cga));
  EXPECT_FALSE(WritePng(g, (dir_ / "no-such-dir" / "x.png").string()));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "text.png"));
}

TEST_F(PngSnapshot, WithoutLibpngNoPictureIsMadeAndTheReasonNamesIt) {
  PngLibrary missing("libpng16-missing.so.16");
  Graphics g;
  g.SetModeFilter([](GraphicsMode) { return true; });
  ASSERT_TRUE(g.SetMode(GraphicsMode::Cga));
  // Starts non-empty so that the check below shows a failed encode clearing it.
  std::string bytes = "old", problem;
  EXPECT_FALSE(EncodePng(g, bytes, missing, &problem));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(problem.rfind("libpng16-missing.so.16 cannot be loaded", 0), 0u) << problem;
  const std::string path = (dir_ / "x.png").string();
  EXPECT_FALSE(WritePng(g, path, missing, &problem));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(problem.rfind("libpng16-missing.so.16 cannot be loaded", 0), 0u) << problem;
  // Two failed calls, one attempt: the failure is remembered.
  EXPECT_EQ(missing.Opens(), 1);
}

TEST_F(PngSnapshot, TheBytesInMemoryAreTheFileAndTheLibraryOpensOnce) {
  PngLibrary library;
  Graphics g;
  g.SetModeFilter([](GraphicsMode) { return true; });
  ASSERT_TRUE(g.SetMode(GraphicsMode::Hercules));
  // Falls 347 rows over 719 columns, less than half a row per column, so column 0 of row 1 stays
  // dark.
  g.Line(0, 0, 719, 347, 1);
  std::string bytes;
  ASSERT_TRUE(EncodePng(g, bytes, library));
  const std::string path = (dir_ / "herc.png").string();
  ASSERT_TRUE(WritePng(g, path, library));
  EXPECT_EQ(bytes, test::ReadFileBytes(path));
  EXPECT_EQ(library.Opens(), 1);
  const Image img = ReadPng(path);
  ASSERT_EQ(img.Width, 720);
  EXPECT_EQ(img.Rgb[0], 255);                      // the line's first pixel
  EXPECT_EQ(img.Rgb[720 * 3], 0);                  // below it, dark
  EXPECT_EQ(img.Rgb[(347 * 720 + 719) * 3], 255);  // and its last
}

}  // namespace
}  // namespace vtx
