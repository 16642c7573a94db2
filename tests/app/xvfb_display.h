#pragma once

#include <string>

namespace tinct::test {

// Why the tests run without a real display; empty when Xvfb is up.
extern std::string gNoDisplay;

}  // namespace tinct::test
