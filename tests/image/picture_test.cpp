/*
 * Tests how a picture holder picks a graphic class for a file by its extension from a static
 * registry, creates an empty bitmap on demand and fires its change callback, keeps the graphic it
 * held when a load fails, and copies its graphic into another one. The registry is shared by every
 * test in the program, so any test that changes it registers the bitmap class under "bmp" again
 * before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/picture.h"
#include "image/stream.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;

// A graphic kind of its own, to watch the registry pick classes.
class TMarker : public TBitmap {
 public:
  // The class record that the registry and the holder compare by address to tell which graphic
  // kind was made.
  static const TGraphicClass kClass;
  const TGraphicClass& ClassType() const override { return kClass; }
};
// The parent link to the bitmap record is what lets unregistering the bitmap class remove this
// entry too; the factory builds the graphic the registry hands out for an extension mapped to this
// class.
const TGraphicClass TMarker::kClass{"TMarker", &TBitmap::kClass,
                                    [] { return std::unique_ptr<TGraphic>(new TMarker); }};

fs::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path path = fs::temp_directory_path() / name;
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // returned path is read.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// A 3 by 2, 24-bit bitmap in BMP form; the loads below check its width of 3.
std::vector<uint8_t> SmallBmp() {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetWidth(3);
  b.SetHeight(2);
  TMemoryStream s;
  b.SaveToStream(s);
  return s.TakeBytes();
}

TEST(Picture, BitmapAccessorMakesAnEmptyBitmap) {
  TPicture p;
  int changes = 0;
  p.OnChange = [&](void*) { ++changes; };
  // Reading the size of an empty holder creates nothing and fires no change; only the Bitmap call
  // below counts as one.
  EXPECT_EQ(p.Width(), 0);
  TBitmap& b = p.Bitmap();
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(p.Graphic(), &b);
  EXPECT_EQ(p.Height(), 0);
  EXPECT_EQ(changes, 1);
}

TEST(Picture, LoadPicksTheNewestEntryForTheExtension) {
  // The upper-case ".BMP" still finds the entry registered as lower-case "bmp".
  const fs::path bmp = WriteFile("tinct-picture.BMP", SmallBmp());
  TPicture p;
  p.LoadFromFile(bmp.string());
  EXPECT_EQ(&p.Graphic()->ClassType(), &TBitmap::kClass);
  EXPECT_EQ(p.Width(), 3);

  // Registering a second class for the same extension overrides the first for later loads.
  TPicture::RegisterFileFormat("BMP", "marker", TMarker::kClass);
  p.LoadFromFile(bmp.string());
  EXPECT_EQ(&p.Graphic()->ClassType(), &TMarker::kClass);

  TPicture::UnregisterGraphicClass(TBitmap::kClass);  // takes the derived class too
  // The list is empty because the bitmap class and the marker derived from it were the only
  // classes registered.
  EXPECT_TRUE(TPicture::FileFormats().empty());
  // Registers the bitmap class again so that later tests loading .bmp files through a picture
  // still find a class.
  TPicture::RegisterFileFormat("bmp", "ビットマップ", TBitmap::kClass);
  fs::remove(bmp);
}

TEST(Picture, FailedLoadsKeepWhatWasHeld) {
  const fs::path good = WriteFile("tinct-good.bmp", SmallBmp());
  // The PNG signature and IHDR chunk header under a .bmp name: the extension picks the BMP reader,
  // which refuses the bytes.
  const fs::path bad = WriteFile(
      "tinct-bad.bmp", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  TPicture p;
  p.LoadFromFile(good.string());
  const TGraphic* held = p.Graphic();

  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {bad.string(), msg::kInvalidBitmap},
      {"/nonexistent/x.bmp", "ファイル /nonexistent/x.bmp は開けません"},
      {"picture.Gif", "拡張子 .Gif の画像形式は処理できません"},
      {"no-extension", "拡張子 . の画像形式は処理できません"},
  };
  for (const Case& c : cases) {
    try {
      p.LoadFromFile(c.name);
      ADD_FAILURE() << c.name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    // Comparing pointers shows that the graphic object is unchanged and was not swapped for a
    // copy.
    EXPECT_EQ(p.Graphic(), held);
  }
  fs::remove(good);
  fs::remove(bad);
}

TEST(Picture, AssignToNeedsTheHeldClass) {
  TPicture p;
  TBitmap dest;
  try {
    p.AssignTo(dest);
    ADD_FAILURE() << "an empty picture was assigned";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "TPicture を TBitmap に代入することはできません");
  }
  p.Bitmap().SetWidth(2);
  p.Bitmap().SetHeight(2);
  p.AssignTo(dest);
  EXPECT_EQ(dest.Width(), 2);
}

}  // namespace
}  // namespace tinct
