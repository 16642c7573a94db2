#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tinct {

// One named colour: shade i is palette entry entries[i], darkest or lightest first as the
// layout's author wrote it.
struct TRamp {
  std::string key;      // the command line's name: no spaces, no ':', not digits alone
  std::string caption;  // what a list shows; the key when the layout gives none
  std::vector<int> entries;
  int line = 0;  // the line of its layout file, 0 for the built-in layout
};

// The named colours a pass swaps between, in list order.
class TRampLayout {
 public:
  TRampLayout() = default;
  TRampLayout(std::vector<TRamp> ramps, std::string source);

  const std::vector<TRamp>& Ramps() const { return ramps_; }
  int Count() const { return int(ramps_.size()); }
  const TRamp& Ramp(int index) const { return ramps_[size_t(index)]; }
  bool Contains(int index) const { return index >= 0 && index < Count(); }
  // The file it was read from; empty for the built-in layout.
  const std::string& Source() const { return source_; }
  // The longest ramp's shade count, 0 for an empty layout.
  int LongestRamp() const;

  // A ramp by its index in decimal, its caption or its key, as the command line names colours.
  std::optional<int> Find(std::string_view name) const;
  // The keys, comma-separated, for help texts.
  std::string KeyList() const;

  // Fails with the layout file's `file:line` when a ramp reaches past a palette of `colours`
  // entries.
  void CheckFits(int colours, const std::string& paletteName) const;

  // The thirteen ramps of thirteen shades at 16 + 16k, with the window's captions.
  static const TRampLayout& BuiltIn();

 private:
  std::vector<TRamp> ramps_;
  std::string source_;
};

// Reads a layout file: UTF-8 text, one ramp a line as KEY [CAPTION...] ENTRIES, where ENTRIES is
// a comma list of entry numbers and ranges (16-28; 28-16 counts down), '#' starts a comment.
// Fails with an Exception whose text begins with `path:line: `.
TRampLayout LoadRampLayout(const std::string& path);
// The same from text in memory; `name` stands for the file in messages.
TRampLayout ParseRampLayout(std::string_view text, const std::string& name);
// The text ParseRampLayout reads back as the same layout.
std::string FormatRampLayout(const TRampLayout& layout);

// The shade of an m-shade ramp that takes the place of shade i of an n-shade one: the same
// relative position, rounded half up (n = 1 gives 0).
int MatchingShade(int shade, int fromCount, int toCount);

}  // namespace tinct
