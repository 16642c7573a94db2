/*
 * Formats and draws the progress line of a batch on stderr. The rate is measured from the moment
 * the line was constructed. Update redraws at most every 100 ms, and the first draw is never held
 * back. Each draw starts with a carriage return and an erase-line escape, so it overwrites the
 * previous text. Clear erases the line only if one is drawn, and the destructor clears it.
 */
#include "cli/progress_line.h"

#include <cmath>
#include <iostream>

namespace tinct {

namespace {

// "45 s", "12:05", "2:03:07".
std::string Duration(double seconds) {
  // Seconds are rounded first, so 59.6 s becomes 60 and is shown as "1:00".
  const long s = std::lround(seconds);
  if (s < 60) return std::to_string(s) + " s";
  // Appending to a named string: GCC 12 warns (-Wrestrict) on a temporary's operator+ here.
  auto two = [](long n) {
    std::string digits = n < 10 ? "0" : "";
    digits += std::to_string(n);
    return digits;
  };
  if (s < 3600) return std::to_string(s / 60) + ":" + two(s % 60);
  // For example, 7387 s gives 2 hours, 123 % 60 = 3 minutes and 7 seconds: "2:03:07".
  return std::to_string(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
}

}  // namespace

std::string ProgressText(size_t done, size_t total, double seconds) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " files";
  // The first files' rate says little before a fraction of a second has passed.
  if (done == 0 || seconds < 0.2) return text;
  // For 412 of 1000 files done in 0.8 s, the rate is 515 files/s and 588/515 ≈ 1.1 s remains,
  // shown as "1 s left".
  const double rate = double(done) / seconds;
  text += ", " + std::to_string(std::lround(rate)) + " files/s";
  // Once every file is done, no time left is shown.
  if (done < total) text += ", " + Duration(double(total - done) / rate) + " left";
  return text;
}

TProgressLine::TProgressLine(size_t total, bool shown) : total_(total), shown_(shown) {}

TProgressLine::~TProgressLine() {
  Clear();
}

void TProgressLine::Update(size_t done) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
  lastDrawn_ = now;
  // "\r\033[K" returns to the start of the line and erases it, so a shorter text leaves no tail
  // behind.
  std::cerr << "\r\033[K"
            << ProgressText(done, total_, std::chrono::duration<double>(now - start_).count())
            << std::flush;
  drawn_ = true;
}

void TProgressLine::Clear() {
  if (!drawn_) return;
  std::cerr << "\r\033[K" << std::flush;
  drawn_ = false;
}

}  // namespace tinct
