#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tinct {

// A whole small file as bytes. Fails with an Exception naming the file when it cannot be read
// or is larger than `limit` bytes (palette and layout files are a few kilobytes; a huge one is a
// mistake, not something to hold in memory).
std::string ReadSmallFile(const std::string& path, size_t limit = 1 << 20);

// Text files from any editor: a leading UTF-8 byte-order mark is passed over and each line
// loses its CR LF or LF. Calls fn(line, lineNumber) from 1.
template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line, ++number);
  }
}

// Splits a line at runs of spaces and tabs.
template <typename Fn>
void ForEachField(std::string_view line, Fn fn) {
  constexpr std::string_view kBlank = " \t";
  for (size_t start = line.find_first_not_of(kBlank); start != std::string_view::npos;) {
    const size_t end = line.find_first_of(kBlank, start);
    fn(line.substr(start, end - start));
    start = end == std::string_view::npos ? end : line.find_first_not_of(kBlank, end);
  }
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);

// A decimal number of at most nine digits and nothing else.
bool ParseDecimal(std::string_view text, int& value);

}  // namespace tinct
