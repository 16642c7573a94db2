/*
 * Escapes text as a JSON string and implements the two JsonObject members that are not inline.
 * Str, Num, Bool and Real all end in Raw, which appends one quoted key and its value text to the
 * object's body.
 */
#include "cli/json.h"

#include <cstdio>

namespace tinct {

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

JsonObject& JsonObject::Real(const std::string& key, double value) {
  char buf[32];
  // "%.6g" keeps six significant digits: 2.2 gives "2.2", and 0.4545454 gives "0.454545".
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return Raw(key, buf);
}

JsonObject& JsonObject::Raw(const std::string& key, const std::string& json) {
  // The comma goes only between members; the braces are added by Text.
  if (!body_.empty()) body_ += ", ";
  body_ += JsonQuote(key) + ": " + json;
  return *this;
}

}  // namespace tinct
