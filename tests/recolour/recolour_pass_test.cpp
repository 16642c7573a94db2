// The pass as the user sees it: progress, the closing messages, stopping, selections changed
// mid-pass, re-entry, and the matching rules under every dispatch pattern.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures.h"
#include "image/canvas.h"
#include "recolour/colour_target.h"
#include "recolour/recolour_pass.h"
#include "scripted_host.h"

namespace tinct {
namespace {

using test::DispatchMode;
using test::DistinctPalette;
using test::DueFor;
using test::EntryColour;
using test::MakeIndexed8;
using test::PixelColour;
using test::ScriptedHost;

// What a completed pass that changed no pixel says.
const std::string kNothingSwapped = std::string(kCompletedMessage) + "\n" + kNothingSwappedLine;

std::vector<int> Fill(int count, int index) {
  return std::vector<int>(size_t(count), index);
}

TEST(RecolourPass, ProgressCountsFinishedPixelsAgainstTheSizePlus240) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  struct Case {
    int width, height;
    const char* maximum;
    const char* last;
  };
  for (const Case c : {Case{16, 16, "496", "256/496"}, Case{100, 100, "10240", "10000/10240"}}) {
    SCOPED_TRACE(c.last);
    TBitmap before;
    MakeIndexed8(before, c.width, c.height, palette, Fill(c.width * c.height, 5));
    ScriptedHost host;
    TPaletteTable table{};
    TRecolourPass pass(host, table);
    host.onDispatch = [&](int) {
      EXPECT_TRUE(host.panelVisible);
      EXPECT_TRUE(host.labelVisible);
      EXPECT_EQ(host.stopCaption, kStopPrompt);
    };
    for (int run = 0; run < 2; ++run) {  // a second pass counts from the start again
      host.texts.clear();
      pass.Run(before);
      EXPECT_EQ(std::to_string(host.maximum), c.maximum);
      ASSERT_EQ(host.texts.size(), size_t(c.width * c.height));
      EXPECT_EQ(host.texts.front(), std::string("1/") + c.maximum);
      EXPECT_EQ(host.texts.back(), c.last);
      EXPECT_EQ(host.position, c.width * c.height);
      EXPECT_FALSE(host.panelVisible);
      EXPECT_FALSE(host.labelVisible);
    }
    EXPECT_EQ(host.dispatches, 2 * 13 * c.width * c.height);
    // Entry 5 lies in no ramp: nothing is swapped.
    EXPECT_EQ(host.messages, (std::vector<std::string>{kNothingSwapped, kNothingSwapped}));
  }
}

TEST(RecolourPass, BarAndLabelAgreeAtEveryRealDispatchAndClimbToTheEnd) {
  TBitmap before;
  MakeIndexed8(before, 600, 400, DistinctPalette(), Fill(240000, RampEntry(0, 3)));
  ScriptedHost host;
  host.due = [](int64_t ask) { return ask % 5 == 0 || ask > 20; };
  int32_t last = 0;
  host.onDispatch = [&](int) {
    EXPECT_GE(host.position, last);
    last = host.position;
    if (last > 0) {
      EXPECT_EQ(host.progressText, std::to_string(last) + "/240240");
    }
  };
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  pass.Run(before);
  EXPECT_GT(host.dispatches, 3);
  EXPECT_EQ(host.texts.back(), "240000/240240");
  EXPECT_EQ(host.messages.back(), kCompletedMessage);
}

TEST(RecolourPass, NothingOpenedCompletesAtOnceWithAnEmptyResult) {
  ScriptedHost host;
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  TBitmap empty;
  pass.Run(empty);
  EXPECT_EQ(host.maximum, 240);
  EXPECT_EQ(host.progressText, "aa");  // no pixel finished, the label keeps its text
  EXPECT_EQ(host.dispatches, 0);
  EXPECT_EQ(host.completions, 1);
  EXPECT_TRUE(host.result.Empty());
  EXPECT_EQ(host.messages, std::vector<std::string>{kNothingSwapped});
}

TEST(RecolourPass, MaximumIsHeldToWhatThe32BitBarTakes) {
  EXPECT_EQ(ProgressMaximumFor(0), 240);
  EXPECT_EQ(ProgressMaximumFor(int64_t(INT32_MAX) - 240), INT32_MAX);
  EXPECT_EQ(ProgressMaximumFor(int64_t(65536) * 32768), INT32_MAX);
}

// The stop label clicked inside dispatch number `stopAt`: the pass makes no further comparison
// and nothing of its work survives.
TEST(RecolourPass, StopEndsThePassBeforeAnyFurtherComparison) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  TBitmap before;
  MakeIndexed8(before, 4, 3, palette, Fill(12, RampEntry(0, 0)));
  for (int stopAt : {1, 5, 13, 14, 100, 156}) {
    SCOPED_TRACE(stopAt);
    ScriptedHost host;
    host.target = 1;
    TPaletteTable table{};
    TRecolourPass pass(host, table);
    TBitmap earlier;
    MakeIndexed8(earlier, 2, 2, palette, Fill(4, 7));
    host.PassCompleted(earlier);  // what the result buffer held before
    host.completions = 0;
    const TBitmapImage* kept = &host.result.Image();
    host.onDispatch = [&](int n) {
      if (n == stopAt) host.stopCaption = kStopMarker;
    };
    pass.Run(before);
    EXPECT_EQ(host.dispatches, stopAt);
    EXPECT_EQ(host.asks, stopAt);
    EXPECT_EQ(host.completions, 0);
    EXPECT_EQ(&host.result.Image(), kept);
    EXPECT_EQ(host.messages, std::vector<std::string>{kStoppedMessage});
    EXPECT_EQ(host.stopCaption, kStopMarker);
    EXPECT_FALSE(host.panelVisible);
    EXPECT_FALSE(host.labelVisible);
    EXPECT_EQ(host.position, (stopAt - 1) / 13);
    EXPECT_EQ(table[100], palette[100]);  // the snapshot stays
    EXPECT_EQ(PixelColour(before, 0, 0), EntryColour(palette, RampEntry(0, 0)));
    EXPECT_FALSE(pass.Running());
  }
}

TEST(RecolourPass, StopIsAnsweredInTheFastPathToo) {
  TBitmap before;
  MakeIndexed8(before, 512, 512, DistinctPalette(), Fill(512 * 512, RampEntry(0, 4)));
  ScriptedHost host;
  host.target = 2;
  host.due = [](int64_t ask) { return ask == 15; };  // inside the pixel runs
  host.onDispatch = [&](int) { host.stopCaption = kStopMarker; };
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  pass.Run(before);
  EXPECT_EQ(host.dispatches, 1);
  EXPECT_EQ(host.completions, 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{kStoppedMessage});
}

// A 1 x 1 image of source shade 5; a selection changed inside dispatch `at` (after comparison
// at - 1, that is shade at - 1) counts from the next comparison on.
TEST(RecolourPass, SelectionsAreReadAfreshAfterEveryDispatch) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  struct Case {
    int at;
    bool changeSource;  // else the target
    int expectedEntry;
  };
  const Case cases[] = {
      {5, false, RampEntry(2, 5)},  // target changed before shade 5 is compared
      {6, false, RampEntry(1, 5)},  // after: the pixel already took the old target
      {5, true, RampEntry(0, 5)},   // source changed before: shade 5 of ramp 3 does not match
      {6, true, RampEntry(1, 5)},  {1, true, RampEntry(0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at << (c.changeSource ? " source" : " target"));
    TBitmap before;
    MakeIndexed8(before, 1, 1, palette, Fill(1, RampEntry(0, 5)));
    ScriptedHost host;
    host.source = 0;
    host.target = 1;
    host.onDispatch = [&](int n) {
      if (n == c.at) (c.changeSource ? host.source : host.target) = c.changeSource ? 3 : 2;
    };
    TPaletteTable table{};
    TRecolourPass pass(host, table);
    pass.Run(before);
    EXPECT_EQ(PixelColour(host.result, 0, 0), EntryColour(palette, c.expectedEntry));
  }
}

TEST(RecolourPass, ASecondConvertDuringThePassDoesNothing) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  TBitmap before, other;
  MakeIndexed8(before, 3, 3, palette, Fill(9, RampEntry(0, 1)));
  std::vector<TPaletteEntry> otherPalette(256, TPaletteEntry{9, 9, 9, 0});
  MakeIndexed8(other, 2, 2, otherPalette, Fill(4, 0));
  ScriptedHost host;
  host.target = 4;
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  host.onDispatch = [&](int n) {
    EXPECT_TRUE(pass.Running());
    if (n == 3) pass.Run(other);
    // The view's Bitmap is given another image mid-pass; the work copy does not follow it.
    if (n == 20) before.Assign(&other);
  };
  pass.Run(before);
  EXPECT_EQ(host.messages, std::vector<std::string>{kCompletedMessage});
  EXPECT_EQ(host.result.Width(), 3);
  EXPECT_EQ(PixelColour(host.result, 2, 2), EntryColour(palette, RampEntry(4, 1)));
  EXPECT_EQ(table[0], palette[0]);  // not snapshotted from the second image
  EXPECT_FALSE(pass.Running());
}

TEST(RecolourPass, AnExceptionInsideUncoversTheWindowAndAllowsTheNextPass) {
  TBitmap before;
  MakeIndexed8(before, 2, 2, DistinctPalette(), Fill(4, 0));
  ScriptedHost host;
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  host.onDispatch = [&](int n) {
    if (n == 2) throw std::runtime_error("out of resources");
  };
  EXPECT_THROW(pass.Run(before), std::runtime_error);
  EXPECT_FALSE(host.panelVisible);
  EXPECT_FALSE(host.labelVisible);
  EXPECT_FALSE(pass.Running());
  EXPECT_TRUE(host.messages.empty());
  host.onDispatch = nullptr;
  pass.Run(before);
  EXPECT_EQ(host.messages, std::vector<std::string>{kNothingSwapped});
}

class MatchingRules : public ::testing::TestWithParam<DispatchMode> {
 protected:
  // Runs one pass with the given selections; the result is in host_.result.
  void Convert(const TBitmap& before, int source, int target) {
    host_.source = source;
    host_.target = target;
    host_.due = DueFor(GetParam());
    pass_.Run(before);
    ASSERT_EQ(host_.messages.back().rfind(kCompletedMessage, 0), 0u);
  }
  ScriptedHost host_;
  TPaletteTable table_{};
  TRecolourPass pass_{host_, table_};
};

TEST_P(MatchingRules, PixelsMatchByColourAndEndWithTheLastShadeTheyMatched) {
  std::vector<TPaletteEntry> palette = DistinctPalette();
  palette[3] = palette[size_t(RampEntry(0, 2))];  // off-ramp twin of source shade 2
  palette[size_t(RampEntry(1, 2))] = palette[size_t(RampEntry(0, 7))];  // target 2 = source 7
  const int width = 6;
  const std::vector<int> indices = {RampEntry(0, 0), 3,   RampEntry(0, 2),
                                    RampEntry(0, 7), 250, RampEntry(1, 0)};
  TBitmap before;
  MakeIndexed8(before, width, 1, palette, indices);
  Convert(before, 0, 1);
  const int expected[] = {RampEntry(1, 0), RampEntry(1, 7), RampEntry(1, 7), RampEntry(1, 7), 250,
                          RampEntry(1, 0)};
  for (int x = 0; x < width; ++x)
    EXPECT_EQ(PixelColour(host_.result, x, 0), EntryColour(palette, expected[x])) << x;
  // Pixels of no source colour keep their index as well as their colour.
  EXPECT_EQ(host_.result.Image().Row(0)[4], 250);
  EXPECT_EQ(before.Image().Row(0)[1], 3);  // the "Before" image is untouched
}

TEST_P(MatchingRules, SameColourBothSidesRunsInFullAndChangesNothing) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  std::vector<int> indices;
  for (int i = 0; i < 64; ++i) indices.push_back((i * 37) % 256);
  TBitmap before;
  MakeIndexed8(before, 8, 8, palette, indices);
  Convert(before, 6, 6);
  EXPECT_EQ(host_.result.Image().pixels, before.Image().pixels);
  EXPECT_EQ(host_.texts.back(), "64/304");
}

TEST_P(MatchingRules, NoMatchLeavesTheResultSharingTheBeforeImage) {
  TBitmap before;
  MakeIndexed8(before, 8, 8, DistinctPalette(), Fill(64, 250));
  Convert(before, 0, 1);
  EXPECT_EQ(&host_.result.Image(), &before.Image());
}

TEST_P(MatchingRules, AnImageWithoutPaletteUsesTheRampsOfTheLastSnapshot) {
  TBitmap direct;
  direct.SetPixelFormat(pf24bit);
  direct.SetWidth(3);
  direct.SetHeight(1);
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  const TColor colours[] = {clBlack, EntryColour(palette, RampEntry(2, 9)), clWhite};
  for (int x = 0; x < 3; ++x) direct.Canvas().SetPixels(x, 0, colours[x]);

  Convert(direct, 2, 5);  // first after start-up: every shade is black in both ramps
  EXPECT_EQ(host_.result.Image().pixels, direct.Image().pixels);

  TBitmap indexed;
  MakeIndexed8(indexed, 1, 1, palette, Fill(1, 0));
  Convert(indexed, 0, 0);
  Convert(direct, 2, 5);
  EXPECT_EQ(PixelColour(host_.result, 0, 0), clBlack);
  EXPECT_EQ(PixelColour(host_.result, 1, 0), EntryColour(palette, RampEntry(5, 9)));
  EXPECT_EQ(PixelColour(host_.result, 2, 0), clWhite);
}

// A colour target rewrites the pixels of a true-colour image, and of a palette image whose
// palette is not its own (a grey file's ramp: the nearest entries); an image's own palette takes
// the colours in the source ramp's entries, every index and every other entry kept.
TEST_P(MatchingRules, AColourTargetRebuildsTheSourceRampInPixelsOrInTheOwnPalette) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  TBitmap indexed;
  std::vector<int> indices;
  for (int i = 0; i < 26; ++i) indices.push_back(i < 13 ? RampEntry(3, i) : 200 + i);
  MakeIndexed8(indexed, 13, 2, palette, indices);
  std::vector<TColor> from;
  for (int i = 0; i < kShadeCount; ++i) from.push_back(EntryColour(palette, RampEntry(3, i)));
  const TColor colour = MakeColor(40, 90, 200);
  const std::vector<TColor> ramp = RampOnColour(from, colour);
  host_.other = colour;

  pass_.SetOwnPalette(true);
  Convert(indexed, 3, 0);
  EXPECT_EQ(host_.messages.back(), kCompletedMessage);
  EXPECT_EQ(host_.result.Image().pixels, indexed.Image().pixels);
  const auto entries = host_.result.Palette()->Entries();
  for (int e = 0; e < 256; ++e) {
    const int shade = e - RampEntry(3, 0);
    const TColor want =
        shade >= 0 && shade < kShadeCount ? ramp[size_t(shade)] : EntryColour(palette, e);
    EXPECT_EQ(MakeColor(entries[size_t(e)].red, entries[size_t(e)].green, entries[size_t(e)].blue),
              want)
        << e;
  }

  TBitmap direct;
  direct.SetPixelFormat(pf32bit);
  direct.SetWidth(13);
  direct.SetHeight(2);
  for (int i = 0; i < 26; ++i)
    direct.Canvas().SetPixels(i % 13, i / 13, EntryColour(palette, indices[size_t(i)]));
  Convert(direct, 3, 0);  // compared against the table the palette image left
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(PixelColour(host_.result, i % 13, i / 13),
              i < 13 ? ramp[size_t(i)] : EntryColour(palette, indices[size_t(i)]))
        << i;
  }

  pass_.SetOwnPalette(false);
  Convert(indexed, 3, 0);
  EXPECT_EQ(host_.result.Palette()->Entries()[0], palette[0]);
  EXPECT_NE(host_.result.Image().pixels, indexed.Image().pixels);

  // A source ramp no pixel shows: the palette takes the colours all the same, and the pass says
  // that nothing was swapped.
  pass_.SetOwnPalette(true);
  Convert(indexed, 7, 0);
  EXPECT_EQ(host_.messages.back(), kNothingSwapped);
}

INSTANTIATE_TEST_SUITE_P(Dispatch, MatchingRules,
                         ::testing::Values(DispatchMode::EveryComparison, DispatchMode::Never,
                                           DispatchMode::Irregular));

}  // namespace
}  // namespace tinct
