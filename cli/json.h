/*
 * Builds JSON text by string concatenation. JsonObject gathers "key": value members into a body
 * that Text wraps in braces. JsonArray joins the texts of the objects it is given, so nesting is
 * only possible by handing one object's Text to Raw.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tinct {

// Just enough JSON writing for the CLI's reports: flat objects in an array.
std::string JsonQuote(const std::string& text);

class JsonObject {
 public:
  JsonObject& Str(const std::string& key, const std::string& value) {
    return Raw(key, JsonQuote(value));
  }
  JsonObject& Num(const std::string& key, int64_t value) { return Raw(key, std::to_string(value)); }
  JsonObject& Real(const std::string& key, double value);
  JsonObject& Bool(const std::string& key, bool value) {
    return Raw(key, value ? "true" : "false");
  }
  // The key is quoted, but `json` is inserted as it stands, so it must already be valid JSON text.
  JsonObject& Raw(const std::string& key, const std::string& json);
  std::string Text() const { return "{" + body_ + "}"; }

 private:
  std::string body_;
};

class JsonArray {
 public:
  // Objects after the first are preceded by ",\n ", which puts each on its own line: "[{...},\n
  // {...}]".
  void Add(const JsonObject& o) { body_ += (body_.empty() ? "" : ",\n ") + o.Text(); }
  std::string Text() const { return "[" + body_ + "]"; }

 private:
  std::string body_;
};

}  // namespace tinct
