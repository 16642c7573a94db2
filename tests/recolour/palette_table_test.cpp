// The palette table a pass compares against, and how each snapshot fills it.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "recolour/palette_table.h"

namespace tinct {
namespace {

using test::DistinctPalette;

// Every byte of every entry is set to `value`, so any entry that SnapshotPalette leaves alone
// still reads as that fill afterwards.
TPaletteTable Filled(uint8_t value) {
  TPaletteTable t;
  t.fill({value, value, value, value});
  return t;
}

// Each case gives the count of leading entries that must equal the Bitmap's palette, with all
// later entries keeping the 0xAB fill. For example, a 40-entry palette on an 8-bit image copies
// entries 0-39 and keeps 40-255, while the 4-bit and 1-bit cases copy 16 and 2 entries though no
// palette is given them.
TEST(SnapshotPalette, CopiesTheEntriesThePaletteHoldsAndKeepsTheRest) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  struct Case {
    const char* name;
    TPixelFormat format;
    size_t paletteEntries;  // 0: none given
    size_t copied;
  };
  const Case cases[] = {
      {"8-bit, full palette", pf8bit, 256, 256}, {"8-bit, short palette", pf8bit, 40, 40},
      {"4-bit, its own sixteen", pf4bit, 0, 16}, {"1-bit, black and white", pf1bit, 0, 2},
      {"24-bit without palette", pf24bit, 0, 0}, {"24-bit carrying a palette", pf24bit, 100, 100},
      {"nothing opened", pfDevice, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    // pfDevice marks the case of an unopened Bitmap: no format or size is set, and no entry may be
    // copied.
    if (c.format != pfDevice) {
      b.SetPixelFormat(c.format);
      b.SetWidth(2);
      b.SetHeight(2);
    }
    if (c.paletteEntries) b.SetPalette(CreatePalette(std::span(palette.data(), c.paletteEntries)));
    TPaletteTable table = Filled(0xAB);
    SnapshotPalette(b, table);
    // `p` is read only while i < c.copied, so the cases that copy nothing never touch it.
    const TPalette* p = b.GetPalette();
    for (size_t i = 0; i < table.size(); ++i) {
      if (i < c.copied) {
        ASSERT_EQ(table[i], p->Entries()[i]) << i;
      } else {
        ASSERT_EQ(table[i], (TPaletteEntry{0xAB, 0xAB, 0xAB, 0xAB})) << i;
      }
    }
  }
}

TEST(SnapshotPalette, ShadeColourReadsTheRampEntryAsAPixelColour) {
  TPaletteTable table{};
  table[size_t(RampEntry(12, 12))] = {1, 2, 3, 9};  // the flags byte is no part of the colour
  // This pins the entry that ShadeColour(table, 12, 12) reads, so the write above lands where the
  // read looks.
  EXPECT_EQ(RampEntry(12, 12), 220);
  EXPECT_EQ(ShadeColour(table, 12, 12), MakeColor(1, 2, 3));
  // `table{}` is all zeros, so an entry never written gives black.
  EXPECT_EQ(ShadeColour(table, 0, 0), clBlack);
}

}  // namespace
}  // namespace tinct
