// The PNG graphic: what a load copies, assignment, progress, registration and the open branch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "image/picture.h"
#include "png/image_file.h"
#include "tests/png/png_test_util.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PngBuilder;
using test::RawImage;

// Palette image (colour type 3) of 7 by 5 pixels at 8 bits, Adam7-interlaced; tRNS gives three
// alpha entries of which only the third, index 2, is zero, which the tests below expect as
// TransparentKey 0x01000002.
Bytes KeyedPalettePng() {
  // A fixed seed makes the pixel bytes the same on every run; 8 bits per pixel matches the depth
  // in the header.
  const RawImage image = RawImage::Random(7, 5, 8, 9);
  // Interlace 1 in IHDR must match FilteredData's adam7 = true, or the inflated data would not fit
  // the passes.
  return PngBuilder()
      .Header(7, 5, 8, 3, 1)
      .Chunk("PLTE", test::RampPalette())
      .Chunk("tRNS", {255, 255, 0})
      .ImageData(test::Deflate(test::FilteredData(image, true)))
      .End()
      .bytes();
}

std::string WriteFile(const std::string& name, const Bytes& bytes) {
  // The process id in the name keeps parallel test processes from writing over each other's files;
  // callers remove them.
  const fs::path path = fs::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

// A fresh graphic carries a default Gamma and a set ModificationTime; a loaded file with no gAMA
// or tIME chunk must reset both to zero instead of keeping the defaults.
TEST(OrbPNG, LoadCopiesWhatTheReaderLearnt) {
  TOrbPNG png;
  EXPECT_DOUBLE_EQ(png.Gamma, 0.45455);
  EXPECT_GE(png.ModificationTime.year, 2024);
  auto loaded = test::LoadPng(KeyedPalettePng());
  EXPECT_EQ(loaded->Width(), 7);
  EXPECT_EQ(loaded->Interlace, 1);
  EXPECT_EQ(loaded->BitDepth, 8);
  EXPECT_EQ(loaded->TransparentKey, 0x01000002u);
  EXPECT_TRUE(loaded->Transparent());
  EXPECT_DOUBLE_EQ(loaded->Gamma, 0.0);
  EXPECT_EQ(loaded->ModificationTime, TPNGTime{});
  EXPECT_EQ(loaded->ImageBitmap->PixelFormat(), pf8bit);
  // RGB depths are widened to bits per pixel.
  auto rgb = test::LoadPng(
      PngBuilder().Header(1, 1, 16, 2).ImageData(test::Deflate(Bytes(7, 0))).End().bytes());
  EXPECT_EQ(rgb->BitDepth, 48);
}

// Assign copies the key, interlace and shared image, yet dest keeps the HasAlpha and BitDepth it
// was given before.
TEST(OrbPNG, AssignSharesTheImageAndKeepsAlphaAndDepth) {
  auto source = test::LoadPng(KeyedPalettePng());
  TOrbPNG dest;
  dest.HasAlpha = true;
  dest.BitDepth = 3;
  dest.Assign(source.get());
  EXPECT_TRUE(dest.HasAlpha);
  EXPECT_EQ(dest.BitDepth, 3);
  EXPECT_EQ(dest.TransparentKey, source->TransparentKey);
  EXPECT_EQ(dest.Interlace, 1);
  EXPECT_TRUE(dest.Transparent());
  // The same address shows the image is shared, not copied.
  EXPECT_EQ(&dest.ImageBitmap->Image(), &source->ImageBitmap->Image());
  // A Bitmap takes the image with its transparency, not the mask.
  TBitmap bitmap;
  bitmap.Assign(source.get());
  EXPECT_TRUE(bitmap.Transparent());
  EXPECT_EQ(bitmap.TransparentColor(), 0x01000002u);
}

// Setting a size leaves a graphic with no image still empty, but OnChange fires once.
TEST(OrbPNG, SizeChangesOnAnEmptyGraphicStillSignal) {
  TOrbPNG png;
  int changes = 0;
  png.OnChange = [&](void*) { ++changes; };
  png.SetWidth(10);
  EXPECT_TRUE(png.Empty());
  EXPECT_EQ(changes, 1);
}

TEST(OrbPNG, ProgressRunsFromStartToEnd) {
  TOrbPNG png;
  std::vector<int> percents;
  std::vector<TProgressStage> stages;
  png.OnProgress = [&](void*, TProgressStage stage, uint8_t percent, bool, const TRect&,
                       const std::string&) {
    percents.push_back(percent);
    stages.push_back(stage);
  };
  // 24 bits per pixel matches colour type 2 at depth 8 in the header below.
  const RawImage image = RawImage::Random(30, 40, 24, 2);
  TMemoryStream in(PngBuilder()
                       .Header(30, 40, 8, 2)
                       .ImageData(test::Deflate(test::FilteredData(image, false)))
                       .End()
                       .bytes());
  png.LoadFromStream(in);
  ASSERT_GE(percents.size(), 3u);
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(stages.front(), TProgressStage::Starting);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_EQ(stages.back(), TProgressStage::Ending);
  // Percents may repeat but never go back.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  // Load lends OnProgress to ImageBitmap; after the load the bitmap's handler is empty again.
  EXPECT_FALSE(png.ImageBitmap->OnProgress);  // the lent handler is given back
}

TEST(OrbPNG, MacBinaryHeaderIsPassedOver) {
  // 128 zero bytes before the signature; loading gives width 7 only if they are passed over.
  Bytes file(128, 0);
  const Bytes png = KeyedPalettePng();
  file.insert(file.end(), png.begin(), png.end());
  EXPECT_EQ(test::LoadPng(file)->Width(), 7);
}

TEST(OpenBranch, DecodedImageReplacesTheBitmapAndFailuresKeepIt) {
  const std::string good = WriteFile("good.png", KeyedPalettePng());
  const std::string bad = WriteFile("bad.png", Bytes{1, 2, 3});
  TLoadedFile file;
  const TBitmap& dest = file.image;
  LoadByName(good, file);
  EXPECT_EQ(dest.Width(), 7);
  EXPECT_TRUE(dest.Transparent());
  EXPECT_EQ(dest.TransparentColor(), 0x01000002u);
  // The failed load must throw and leave dest's earlier image, checked right after.
  try {
    LoadByName(bad, file);
    FAIL();
  } catch (const EOrbPNG& e) {
    EXPECT_STREQ(e.what(), "PNG LoadStream: Not PNG Format");
  }
  EXPECT_EQ(dest.Width(), 7);
  EXPECT_THROW(LoadByName(good + ".missing.png", file), EFOpenError);
  EXPECT_EQ(dest.Width(), 7);

  // Once registered, TPicture picks TOrbPNG for a .png name; after unregistering, no listed format
  // keeps the png extension.
  RegisterPngFormat();
  TPicture picture;
  picture.LoadFromFile(good);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_STREQ(picture.Graphic()->ClassName(), "TOrbPNG");
  UnregisterPngFormat();
  for (const auto& format : TPicture::FileFormats()) EXPECT_NE(format.extension, "png");
  fs::remove(good);
  fs::remove(bad);
}

// A file is read whole only when it is a regular file of a sprite's size: a larger one and a
// device behind a link are read as a stream, as far as the reader goes, so that a name that
// leads to endless bytes fails as soon as they make no PNG instead of filling memory.
TEST(OpenBranch, LargeFilesAndDevicesAreReadOnlyAsFarAsTheReaderGoes) {
  Bytes large = KeyedPalettePng();
  // 17 MiB of zeros after IEND make the file larger than what is read whole; loading still gives
  // width 7.
  large.resize(large.size() + (size_t(17) << 20));  // past IEND: never read
  const std::string big = WriteFile("big.png", large);
  const std::string endless = fs::temp_directory_path() / (std::to_string(::getpid()) + "_0.png");
  // A link to /dev/zero yields zeros without end, which must fail at the signature check.
  fs::create_symlink("/dev/zero", endless);
  const std::string folder = fs::temp_directory_path() / (std::to_string(::getpid()) + "_d.png");
  fs::create_directory(folder);
  TLoadedFile file;
  LoadByName(big, file);
  EXPECT_EQ(file.image.Width(), 7);
  try {
    LoadByName(endless, file);
    FAIL();
  } catch (const EOrbPNG& e) {
    EXPECT_STREQ(e.what(), "PNG LoadStream: Not PNG Format");
  }
  // A folder with a .png name cannot be opened as a file and leaves the earlier image.
  EXPECT_THROW(LoadByName(folder, file), EFOpenError);
  EXPECT_EQ(file.image.Width(), 7);
  fs::remove(big);
  fs::remove(endless);
  fs::remove(folder);
}

}  // namespace
}  // namespace tinct
