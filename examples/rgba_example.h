#pragma once

#include <filesystem>

// The true-colour example: an RGBA sprite on a transparent ground (mage.png), the palette it is
// drawn with (mage.gpl) and that palette's ramp layout (mage-ramps.txt), whose ramps have
// different lengths.
void DrawRgbaExample(const std::filesystem::path& dir);
