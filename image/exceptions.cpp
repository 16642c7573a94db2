/*
 * Builds message texts: what() with an Exception's reason appended, and patterns whose %s markers
 * are filled in order.
 */
#include "image/exceptions.h"

namespace tinct {

std::string WithReason(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  if (!own || own->Reason().empty()) return e.what();
  return std::string(e.what()) + " (" + own->Reason() + ")";
}

std::string FormatMessage(const char* pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (const char* p = pattern; *p; ++p) {
    // A %s left over after the texts run out, or any other %, is copied as it stands.
    if (p[0] == '%' && p[1] == 's' && next != args.end()) {
      out += *next++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace tinct
