#pragma once

#include <string>
#include <vector>

#include "image/color.h"

namespace tinct {

// What a ramp is called: a key that says its colour and a Japanese caption.
struct TRampName {
  std::string key;      // red, skin, grey, ...
  std::string caption;  // 赤, 肌, 灰色, ...
  int family = 0;       // the colour's place in list order (hues around the wheel, then the rest)
};

// The name of a ramp of these shades, darkest first, by the colour of its middle shade.
TRampName NameRamp(const std::vector<TColor>& shades);

// Makes names that repeat unique in order: the second red is red-2 and 赤2.
void NumberRepeatedNames(std::vector<TRampName>& names);

}  // namespace tinct
