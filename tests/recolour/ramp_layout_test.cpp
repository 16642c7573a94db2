// Ramp layouts: the built-in one and its file, layout files good and bad, names, and how ramps
// of different lengths meet.
#include <gtest/gtest.h>

#include <fstream>

#include "image/exceptions.h"
#include "recolour/ramp.h"
#include "recolour/ramp_layout.h"

namespace tinct {
namespace {

// Returns the inclusive run from `first` to `last`, counting down when last < first. For example,
// Range(28, 25) gives {28, 27, 26, 25} and Range(5, 5) gives {5}. Each step moves toward `last`,
// so the equality test always ends the loop.
std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int e = first;; e += last >= first ? 1 : -1) {
    v.push_back(e);
    if (e == last) return v;
  }
}

// The counts are checked with ASSERT first, so Ramp(k) below stays within both layouts.
void ExpectSameRamps(const TRampLayout& a, const TRampLayout& b) {
  ASSERT_EQ(a.Count(), b.Count());
  for (int k = 0; k < a.Count(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(a.Ramp(k).key, b.Ramp(k).key);
    EXPECT_EQ(a.Ramp(k).caption, b.Ramp(k).caption);
    EXPECT_EQ(a.Ramp(k).entries, b.Ramp(k).entries);
  }
}

// Ramp 0 holds entries 16-28 and ramp 12 holds entries 208-220, thirteen entries each.
TEST(RampLayout, BuiltInIsTheThirteenBlocksOfTheColourLists) {
  const TRampLayout& layout = TRampLayout::BuiltIn();
  ASSERT_EQ(layout.Count(), 13);
  EXPECT_EQ(layout.Ramp(0).entries, Range(16, 28));
  EXPECT_EQ(layout.Ramp(12).entries, Range(208, 220));
  EXPECT_EQ(layout.Ramp(4).key, "red");
  EXPECT_EQ(layout.Ramp(4).caption, "赤");
}

// The shipped file is what users copy: it must say exactly what the program does without it.
TEST(RampLayout, ShippedFileReadsBackAsTheBuiltInLayout) {
  // The path is relative, so the test needs a working directory that holds resources/.
  const TRampLayout file = LoadRampLayout("resources/ramps.txt");
  ExpectSameRamps(file, TRampLayout::BuiltIn());
  // Formatting a layout and parsing the text again must give the same ramps. "again" is only the
  // name that messages would cite.
  ExpectSameRamps(ParseRampLayout(FormatRampLayout(file), "again"), file);
}

TEST(RampLayout, FindTakesIndexCaptionOrKey) {
  // Find takes a decimal index (leading zeros allowed, so "007" is 7), a caption or a key. Case
  // counts ("Red" finds nothing), and an index past 12, a sign, an empty name or trailing
  // characters give nullopt.
  const std::pair<const char*, std::optional<int>> cases[] = {{"0", 0},
                                                              {"12", 12},
                                                              {"13", std::nullopt},
                                                              {"-1", std::nullopt},
                                                              {"空色", 0},
                                                              {"金髪", 12},
                                                              {"白黒", 10},
                                                              {"sky-blue", 0},
                                                              {"grey", 10},
                                                              {"blonde-hair", 12},
                                                              {"Red", std::nullopt},
                                                              {"", std::nullopt},
                                                              {"1x", std::nullopt},
                                                              {"007", 7}};
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(TRampLayout::BuiltIn().Find(name), expected) << name;
}

// PrintTo makes gtest show a case by its name rather than dumping the whole struct.
struct GoodLayout {
  const char* name;
  std::string text;
  // The fourth value of each TRamp is 0 here, and Reads does not compare it.
  std::vector<TRamp> ramps;  // key, caption, entries
  friend void PrintTo(const GoodLayout& c, std::ostream* os) { *os << c.name; }
};

class GoodLayoutFile : public ::testing::TestWithParam<GoodLayout> {};

// Beyond reading the text, each layout must survive a format-and-parse round trip unchanged.
TEST_P(GoodLayoutFile, Reads) {
  const TRampLayout layout = ParseRampLayout(GetParam().text, "my.ramps");
  ASSERT_EQ(layout.Count(), int(GetParam().ramps.size()));
  for (int k = 0; k < layout.Count(); ++k) {
    const TRamp& want = GetParam().ramps[size_t(k)];
    EXPECT_EQ(layout.Ramp(k).key, want.key);
    EXPECT_EQ(layout.Ramp(k).caption, want.caption);
    EXPECT_EQ(layout.Ramp(k).entries, want.entries);
  }
  const TRampLayout again = ParseRampLayout(FormatRampLayout(layout), "again");
  ExpectSameRamps(again, layout);
}

// The caption is everything between the key and the entry list, kept as written, double spaces
// included. With no caption words, the key serves as the caption. A leading byte-order mark, CRLF
// endings, tabs, blank lines and '#' comments are all passed over. The last argument names each
// instance after its `name` field.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodLayoutFile,
    ::testing::Values(
        GoodLayout{"KeyAndRange", "skin 0-3\n", {{"skin", "skin", {0, 1, 2, 3}, 0}}},
        GoodLayout{"CaptionOfWords",
                   "skin Light skin  tone 4,7,9-10\n",
                   {{"skin", "Light skin  tone", {4, 7, 9, 10}, 0}}},
        GoodLayout{"CountsDown", "hair 28-25\n", {{"hair", "hair", {28, 27, 26, 25}, 0}}},
        GoodLayout{"OneShade", "eye 5\n", {{"eye", "eye", {5}, 0}}},
        GoodLayout{"CommentsBlanksTabsCrLfBom",
                   "\xEF\xBB\xBF# mine\r\n\r\n\tsea\t海\t1-2 # the sea\r\n  sky 0\r\n",
                   {{"sea", "海", {1, 2}, 0}, {"sky", "sky", {0}, 0}}},
        GoodLayout{
            "CaptionWithColon", "a Skin: light 1,255\n", {{"a", "Skin: light", {1, 255}, 0}}},
        // Spaces beside the commas belong to the list, which is read as written.
        GoodLayout{"SpacesAfterCommas", "red\t1, 6, 12\n", {{"red", "red", {1, 6, 12}, 0}}},
        GoodLayout{"SpacesAroundCommasAfterACaptionWithAComma",
                   "a Dark red, 1 ,2, 3-4\n",
                   {{"a", "Dark red,", {1, 2, 3, 4}, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// `message` is the whole expected what() text. It opens with the file name and, for a fault on a
// line, that line's number.
struct BadLayout {
  const char* name;
  std::string text;
  std::string message;
  friend void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.name; }
};

class BadLayoutFile : public ::testing::TestWithParam<BadLayout> {};

// The message is compared in full, so any change to its wording or to the line count breaks these
// cases.
TEST_P(BadLayoutFile, NamesFileAndLine) {
  try {
    ParseRampLayout(GetParam().text, "my.ramps");
    FAIL() << "read without complaint";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

// Line numbers count blank and comment lines, while an empty layout cites no line. A bare number
// after a caption is refused rather than read as a one-entry ramp.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayoutFile,
    ::testing::Values(
        BadLayout{"Empty", "# nothing\n\n", "my.ramps: no ramps"},
        BadLayout{"KeyAlone", "a 1\nb\n", "my.ramps:2: expected KEY [CAPTION...] ENTRIES"},
        BadLayout{"DuplicateKey", "a 1\nb 2\na 3\n", "my.ramps:3: key 'a' is already taken"},
        BadLayout{"DigitKey", "12 1-3\n", "my.ramps:1: key '12' would read as a ramp's index"},
        BadLayout{"ColonKey", "a:b 1\n",
                  "my.ramps:1: key 'a:b' holds ':', which separates FROM:TO"},
        BadLayout{"EntryTooLarge", "a 250-256\n", "my.ramps:1: entry 256 lies outside 0-255"},
        BadLayout{"NotEntries", "a caption x\n",
                  "my.ramps:1: not an entry or range of entries: 'x'"},
        BadLayout{"EmptyItem", "a 1,,2\n", "my.ramps:1: not an entry or range of entries: ''"},
        BadLayout{"HalfRange", "a 1-\n", "my.ramps:1: not an entry or range of entries: '1-'"},
        BadLayout{"Negative", "a -1\n", "my.ramps:1: not an entry or range of entries: '-1'"},
        // Entries without their commas would otherwise be a caption and a one-entry ramp.
        BadLayout{"EntriesWithoutCommas", "a 1 6 12\n",
                  "my.ramps:1: '1' reads as entries, not a caption; separate the entries with "
                  "commas"},
        BadLayout{"ListBrokenAfterACaption", "a Red 1, 6 12\n",
                  "my.ramps:1: '1,' reads as entries, not a caption; separate the entries with "
                  "commas"},
        BadLayout{"TrailingComma", "a 1, 6,\n", "my.ramps:1: not an entry or range of entries: ''"},
        BadLayout{"NotUtf8", "a \xC3\x28 1\n", "my.ramps:1: not UTF-8 text"},
        BadLayout{"ControlCharacter", "a 1\nb\x01c 2\n",
                  "my.ramps:2: a control character or byte-order mark in a name"},
        BadLayout{"LoneCarriageReturn", "a x\ry 2\n",
                  "my.ramps:1: a control character or byte-order mark in a name"},
        BadLayout{"ByteOrderMarkPastTheStart",
                  "a 1\n\xEF\xBB\xBF"
                  "b 2\n",
                  "my.ramps:2: a control character or byte-order mark in a name"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the exception type is checked, not its message.
TEST(RampLayout, MissingFileSaysSo) {
  EXPECT_THROW(LoadRampLayout("no/such/layout.txt"), Exception);
}

TEST(RampLayout, ARampPastThePaletteNamesItsLine) {
  const TRampLayout layout = ParseRampLayout("a 0-3\n\nb 4-9\n", "my.ramps");
  EXPECT_NO_THROW(layout.CheckFits(10, "p.gpl"));
  try {
    layout.CheckFits(8, "p.gpl");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "my.ramps:3: ramp b reaches entry 9, but p.gpl has 8 colours");
  }
}

// Shade i of n takes shade round(i (m - 1) / (n - 1)) of m: the ends meet the ends, and equal
// lengths keep every shade.
TEST(MatchingShade, KeepsRelativePosition) {
  // `shades` lists the expected shade of m for each i from 0 to n - 1.
  struct Case {
    int n, m;
    std::vector<int> shades;  // for i = 0 .. n - 1
  };
  // For example, with n = 13 and m = 4, i = 2 gives 2 * 3 / 12 = 0.5, which rounds to shade 1. A
  // one-shade ramp (n = 1) takes shade 0 with no division.
  const Case cases[] = {{13, 13, Range(0, 12)},  {1, 5, {0}},
                        {5, 1, {0, 0, 0, 0, 0}}, {3, 5, {0, 2, 4}},
                        {5, 3, {0, 1, 1, 2, 2}},  // 0.5 and 1.5 round up
                        {4, 13, {0, 4, 8, 12}},  {13, 4, {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3}},
                        {2, 2, {0, 1}}};
  // Each case is built shade by shade, so a failure prints the whole mapping for that pair of
  // lengths.
  for (const Case& c : cases) {
    std::vector<int> got;
    for (int i = 0; i < c.n; ++i) got.push_back(MatchingShade(i, c.n, c.m));
    EXPECT_EQ(got, c.shades) << c.n << " -> " << c.m;
  }
}

}  // namespace
}  // namespace tinct
