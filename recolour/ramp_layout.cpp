#include "recolour/ramp_layout.h"

#include <algorithm>
#include <set>

#include "image/exceptions.h"
#include "palette/file_text.h"
#include "recolour/ramp.h"

namespace tinct {

namespace {

// A layout file of more than this many ramps is not a layout someone wrote.
constexpr int kMaxRamps = 256;

[[noreturn]] void Fail(const std::string& name, int line, const std::string& what) {
  throw Exception(name + ":" + std::to_string(line) + ": " + what);
}

// "16-28", "0,3,5-9", "28-16" (counting down), in the order written.
bool ParseEntries(std::string_view text, std::vector<int>& entries, std::string& why) {
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const size_t dash = item.find('-');
    int first = 0, last = 0;
    if (!ParseDecimal(item.substr(0, dash), first) ||
        (dash != std::string_view::npos && !ParseDecimal(item.substr(dash + 1), last))) {
      why = "not an entry or range of entries: '" + std::string(item) + "'";
      return false;
    }
    if (dash == std::string_view::npos) last = first;
    if (first > 255 || last > 255) {
      why = "entry " + std::to_string(std::max(first, last)) + " lies outside 0-255";
      return false;
    }
    const int step = last >= first ? 1 : -1;
    for (int e = first;; e += step) {
      entries.push_back(e);
      if (e == last) break;
    }
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

constexpr std::string_view kEntryCharacters = "0123456789,-";

// Text made of entries, commas and dashes only, such as "1," or "16-28": a word of an entry
// list, never a word of a caption.
bool IsEntryText(std::string_view word) {
  return word.find_first_not_of(kEntryCharacters) == std::string_view::npos &&
         word.find_first_of("0123456789") != std::string_view::npos;
}

// The fields from `first` on that make the entry list at the end of a line: the last field, and
// those before it that a comma joins to it ("1, 6, 12" and "1 ,6" are one list, as written).
size_t EntryListStart(const std::vector<std::string_view>& fields, size_t first) {
  size_t start = fields.size() - 1;
  while (start > first) {
    const std::string_view before = fields[start - 1];
    const bool joined = before.back() == ',' || fields[start].front() == ',';
    if (!joined || before.find_first_not_of(kEntryCharacters) != std::string_view::npos) break;
    --start;
  }
  return start;
}

}  // namespace

TRampLayout::TRampLayout(std::vector<TRamp> ramps, std::string source)
    : ramps_(std::move(ramps)), source_(std::move(source)) {}

int TRampLayout::LongestRamp() const {
  size_t longest = 0;
  for (const TRamp& r : ramps_) longest = std::max(longest, r.entries.size());
  return int(longest);
}

std::optional<int> TRampLayout::Find(std::string_view name) const {
  if (int index = 0; ParseDecimal(name, index)) {
    if (index < Count()) return index;
    return std::nullopt;
  }
  for (int k = 0; k < Count(); ++k) {
    if (name == ramps_[size_t(k)].key || name == ramps_[size_t(k)].caption) return k;
  }
  return std::nullopt;
}

std::string TRampLayout::KeyList() const {
  std::string keys;
  for (const TRamp& r : ramps_) keys += (keys.empty() ? "" : ", ") + r.key;
  return keys;
}

void TRampLayout::CheckFits(int colours, const std::string& paletteName) const {
  for (const TRamp& r : ramps_) {
    const int highest = *std::max_element(r.entries.begin(), r.entries.end());
    if (highest < colours) continue;
    const std::string where = source_.empty() ? "the built-in layout" : source_;
    throw Exception(where + ":" + std::to_string(r.line) + ": ramp " + r.key + " reaches entry " +
                    std::to_string(highest) + ", but " + paletteName + " has " +
                    std::to_string(colours) + " colours");
  }
}

const TRampLayout& TRampLayout::BuiltIn() {
  static const TRampLayout layout = [] {
    std::vector<TRamp> ramps;
    for (int k = 0; k < kRampCount; ++k) {
      TRamp r;
      r.key = kRampColours[size_t(k)].key;
      r.caption = kRampColours[size_t(k)].caption;
      for (int i = 0; i < kShadeCount; ++i) r.entries.push_back(RampEntry(k, i));
      ramps.push_back(std::move(r));
    }
    return TRampLayout(std::move(ramps), "");
  }();
  return layout;
}

TRampLayout LoadRampLayout(const std::string& path) {
  return ParseRampLayout(ReadSmallFile(path), path);
}

TRampLayout ParseRampLayout(std::string_view text, const std::string& name) {
  std::vector<TRamp> ramps;
  std::set<std::string, std::less<>> keys;
  ForEachLine(text, [&](std::string_view line, int number) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> fields;
    ForEachField(line, [&](std::string_view f) { fields.push_back(f); });
    if (fields.empty()) return;
    if (!IsUtf8(line)) Fail(name, number, "not UTF-8 text");
    // Names are printed and written back into layout files: nothing in them may hide or act.
    const bool control = std::any_of(line.begin(), line.end(), [](char c) {
      return (uint8_t(c) < 0x20 && c != '\t') || c == 0x7F;
    });
    if (control || line.find("\xEF\xBB\xBF") != std::string_view::npos)
      Fail(name, number, "a control character or byte-order mark in a name");
    if (fields.size() < 2) Fail(name, number, "expected KEY [CAPTION...] ENTRIES");
    TRamp ramp;
    ramp.line = number;
    ramp.key = fields.front();
    int digits = 0;
    if (ParseDecimal(ramp.key, digits))
      Fail(name, number, "key '" + ramp.key + "' would read as a ramp's index");
    if (ramp.key.find(':') != std::string::npos)
      Fail(name, number, "key '" + ramp.key + "' holds ':', which separates FROM:TO");
    if (!keys.insert(ramp.key).second)
      Fail(name, number, "key '" + ramp.key + "' is already taken");
    const size_t list = EntryListStart(fields, 1);
    // A caption word that reads as entries is a list whose commas are missing ("1 6 12"), not
    // a caption: taken as one, the swap would map several shades onto the last entry.
    for (size_t f = 1; f < list; ++f) {
      if (IsEntryText(fields[f])) {
        Fail(name, number,
             "'" + std::string(fields[f]) +
                 "' reads as entries, not a caption; separate the entries with commas");
      }
    }
    if (list > 1) {
      // The caption keeps its own spacing: from its first word to the end of its last.
      const char* begin = fields[1].data();
      const char* end = fields[list - 1].data() + fields[list - 1].size();
      ramp.caption.assign(begin, end);
    } else {
      ramp.caption = ramp.key;
    }
    std::string entries;
    for (size_t f = list; f < fields.size(); ++f) entries.append(fields[f]);
    std::string why;
    if (!ParseEntries(entries, ramp.entries, why)) Fail(name, number, why);
    if (ramps.size() == size_t(kMaxRamps))
      Fail(name, number, "more than " + std::to_string(kMaxRamps) + " ramps");
    ramps.push_back(std::move(ramp));
  });
  if (ramps.empty()) throw Exception(name + ": no ramps");
  return TRampLayout(std::move(ramps), name);
}

std::string FormatRampLayout(const TRampLayout& layout) {
  std::string text;
  for (const TRamp& r : layout.Ramps()) {
    text += r.key;
    if (r.caption != r.key) text += " " + r.caption;
    text += " ";
    // Runs of consecutive entries, up or down, as ranges.
    for (size_t i = 0; i < r.entries.size();) {
      size_t j = i + 1;
      const int step = j < r.entries.size() && r.entries[j] == r.entries[i] - 1 ? -1 : 1;
      while (j < r.entries.size() && r.entries[j] == r.entries[j - 1] + step) ++j;
      // Appended piece by piece: GCC 12 warns of an overlap in a temporary's "-" + number.
      if (i) text += ',';
      text += std::to_string(r.entries[i]);
      if (j - i > 1) {
        text += '-';
        text += std::to_string(r.entries[j - 1]);
      }
      i = j;
    }
    text += "\n";
  }
  return text;
}

int MatchingShade(int shade, int fromCount, int toCount) {
  if (fromCount <= 1) return 0;
  // floor(i * (m - 1) / (n - 1) + 1/2) in integers.
  return (2 * shade * (toCount - 1) + (fromCount - 1)) / (2 * (fromCount - 1));
}

}  // namespace tinct
