/*
 * Implements the info subcommand: each named file is loaded as the open command loads it, and two
 * sets of facts are taken from the result, ImageFacts from the loaded bitmap and FileFormat from
 * the file as it was stored. Both are printed as one line per file, or as one JSON object per file
 * gathered into a single array that is printed at the end. With --ramps, each file's pixels are
 * also counted per ramp of a layout. A file that fails is reported on stderr, sets the exit status
 * to 1, and does not stop the files after it.
 */
#include "cli/info_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli/json.h"
#include "cli/open_file.h"
#include "cli/ramp_census.h"
#include "image/bitmap.h"
#include "image/exceptions.h"
#include "png/orb_png.h"
#include "png/png_types.h"

namespace tinct {

namespace {

const char* FormatName(TPixelFormat format) {
  // Indexed directly by the enum value, so the names must stay in TPixelFormat's declaration
  // order.
  static constexpr const char* kNames[] = {"device", "1-bit",  "4-bit",  "8-bit", "15-bit",
                                           "16-bit", "24-bit", "32-bit", "custom"};
  return kNames[format];
}

// Facts about one loaded image, shared by the line and JSON forms.
struct ImageFacts {
  int width = 0, height = 0;
  TPixelFormat format = pfDevice;
  int bitsPerPixel = 0;
  size_t paletteEntries = 0;
  bool transparent = false;
  TColor transparentColor = clNotSet;
};

ImageFacts FactsOf(const TBitmap& bitmap) {
  ImageFacts f;
  f.width = bitmap.Width();
  f.height = bitmap.Height();
  f.format = bitmap.PixelFormat();
  // Read from the bitmap's image description rather than derived from the pixel format.
  f.bitsPerPixel = bitmap.Image().bitsPerPixel;
  f.paletteEntries = GetPaletteEntryCount(bitmap.Palette());
  f.transparent = bitmap.Transparent();
  f.transparentColor = bitmap.TransparentColor();
  return f;
}

std::string Hex(uint32_t v) {
  char buf[16];
  // Always eight upper-case hex digits after "0x": 255 gives "0x000000FF". The ten characters and
  // the terminator fit in 16 bytes.
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// PNG text chunks are Latin-1; what we print is UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Latin-1 bytes equal their Unicode code points, and all of them are below 0x800, so each byte
    // from 0x80 up takes the two-byte UTF-8 form. For example, 0xE9 gives 0xC3 (0xC0 | 3) and then
    // 0xA9 (0x80 | 0x29).
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What the PNG reader learnt about a file, beyond the image the open command keeps.
void AddPngFacts(const TOrbPNG& png, JsonObject& o) {
  // Added after the common keys. Colours and sBIT are hex strings, and gamma goes through Real's
  // "%.6g".
  o.Num("bitDepth", png.BitDepth)
      .Bool("interlaced", png.Interlace != 0)
      .Bool("greyscale", png.Greyscale)
      .Bool("alpha", png.HasAlpha)
      .Str("transparentKey", Hex(png.TransparentKey))
      .Str("background", Hex(png.BackgroundColor))
      .Real("gamma", png.Gamma)
      .Str("significantBits", Hex(png.SignificantBits))
      .Num("resolutionX", png.ResolutionX)
      .Num("resolutionY", png.ResolutionY)
      .Num("resolutionUnit", png.ResolutionUnit)
      .Str("comment", Latin1ToUtf8(png.Comment));
}

// A fragment that begins with ", ", appended to the text line after the transparency part. The
// resolution unit is cast to int so that it prints as a number.
std::string PngLine(const TOrbPNG& png) {
  std::ostringstream line;
  line << ", PNG " << png.BitDepth << "-bit" << (png.Interlace ? " Adam7" : "")
       << (png.Greyscale ? " greyscale" : "") << (png.HasAlpha ? " alpha" : "") << ", key "
       << Hex(png.TransparentKey) << ", background " << Hex(png.BackgroundColor) << ", gamma "
       << png.Gamma << ", sBIT " << Hex(png.SignificantBits) << ", resolution " << png.ResolutionX
       << " x " << png.ResolutionY << " (unit " << int(png.ResolutionUnit) << ")";
  // Quoted and escaped: a comment holds CR LF pairs, and each file must stay on one line.
  if (!png.Comment.empty()) line << ", comment " << JsonQuote(Latin1ToUtf8(png.Comment));
  return line.str();
}

// The file's own format, as it was stored: what the PNG header and tRNS said, or the BMP's bits a
// pixel and palette.
struct FileFormat {
  std::string type;                         // "PNG" or "BMP"
  std::optional<TPNGColorType> colourType;  // PNG only
  int bitDepth = 0;                         // a PNG's bits a sample, a BMP's bits a pixel
  size_t paletteEntries = 0;
  std::string transparency = "none";  // tRNS: "none", "palette" (alphas of entries) or "key"
  // Set only when transparency is "palette": how many entries tRNS gave alphas.
  size_t paletteAlphas = 0;
};

const char* ColourTypeName(TPNGColorType colourType) {
  switch (colourType) {
    case ctGrey:
      return "grey";
    case ctRGB:
      return "RGB";
    case ctPalette:
      return "palette";
    case ctGreyAlpha:
      return "grey + alpha";
    case ctRGBAlpha:
      return "RGBA";
  }
  // Reached for a value outside the five colour types named above.
  return "?";
}

// The reader keeps three samples' bits as the depth of an RGB file and a greyscale flag for the
// grey ones; the header's colour type and depth follow from those.
FileFormat FileFormatOf(const TLoadedFile& file) {
  FileFormat f;
  const TBitmap& image = file.image;
  // Without PNG reader state the file is a BMP. colourType stays empty, and that is what makes
  // FileFormatLine and FileFormatJson report bits a pixel instead.
  if (!file.png) {
    f.type = "BMP";
    f.bitDepth = image.Image().bitsPerPixel;
    f.paletteEntries = GetPaletteEntryCount(image.Palette());
    return f;
  }
  const TOrbPNG& png = *file.png;
  f.type = "PNG";
  if (png.Greyscale) {
    f.colourType = png.HasAlpha ? ctGreyAlpha : ctGrey;
    f.bitDepth = png.BitDepth;
  } else if (png.BitDepth > 8) {
    f.colourType = png.HasAlpha ? ctRGBAlpha : ctRGB;
    f.bitDepth = png.BitDepth / 3;
  } else {
    f.colourType = ctPalette;
    f.bitDepth = png.BitDepth;
    f.paletteEntries = GetPaletteEntryCount(image.Palette());
  }
  // Palette alphas take precedence; a key other than clNone counts only when there are none.
  if (!png.PaletteAlpha.empty()) {
    f.transparency = "palette";
    f.paletteAlphas = png.PaletteAlpha.size();
  } else if (png.TransparentKey != clNone) {
    f.transparency = "key";
  }
  return f;
}

// For example "PNG colour type 3 (palette), 8-bit samples, 16 palette entries, tRNS none", or "BMP
// 8 bits a pixel, 256 palette entries" (the tRNS part is added only for PNG).
std::string FileFormatLine(const FileFormat& f) {
  std::ostringstream line;
  line << f.type;
  if (f.colourType) {
    line << " colour type " << int(*f.colourType) << " (" << ColourTypeName(*f.colourType) << "), "
         << f.bitDepth << "-bit samples";
  } else {
    line << " " << f.bitDepth << " bits a pixel";
  }
  line << ", " << f.paletteEntries << " palette entries";
  if (f.type == "PNG") {
    if (f.transparency == "palette") {
      line << ", tRNS of " << f.paletteAlphas << " palette alphas";
    } else {
      line << ", tRNS " << f.transparency;
    }
  }
  return line.str();
}

// The same facts as FileFormatLine: a PNG gets colourType and bitDepth, a BMP gets bitsPerPixel
// under its own key.
JsonObject FileFormatJson(const FileFormat& f) {
  JsonObject o;
  o.Str("type", f.type);
  if (f.colourType) {
    o.Num("colourType", int(*f.colourType)).Num("bitDepth", f.bitDepth);
  } else {
    o.Num("bitsPerPixel", f.bitDepth);
  }
  o.Num("paletteEntries", int64_t(f.paletteEntries));
  if (f.type == "PNG") {
    o.Str("tRNS", f.transparency);
    if (f.transparency == "palette") o.Num("paletteAlphas", int64_t(f.paletteAlphas));
  }
  return o;
}

// The flag's value when given without '=FILE'.
constexpr const char* kBuiltInLayout = "built-in";

// "ramps sky-blue 0, blue 12, ..." or, without colours to count by, why.
// `json` is given the same as a JSON value.
std::string RampsLine(const TLoadedFile& file, const RampOptions& options, std::string& json) {
  const std::optional<TImageRamps> ramps = ImageRamps(file, options);
  // With no colours to count by, both forms carry the kNeedsPalette text, the JSON one as a quoted
  // string.
  if (!ramps) {
    json = JsonQuote(kNeedsPalette);
    return std::string("ramps: ") + kNeedsPalette;
  }
  const TRampLayout& layout = ramps->layout;
  // One count per ramp, by the layout's index, which the loop below pairs with each ramp's key.
  const std::vector<int64_t> counts =
      CountRampPixels(file.image, layout, ramps->table, PixelAlphaMask(file));
  // "found" marks a layout made of the ramps found in the image rather than one that was given.
  std::string line = ramps->found ? "ramps found " : "ramps ";
  JsonObject object;
  for (int k = 0; k < layout.Count(); ++k) {
    const std::string& key = layout.Ramp(k).key;
    line += (k ? ", " : "") + key + " " + std::to_string(counts[size_t(k)]);
    object.Num(key, counts[size_t(k)]);
  }
  // An empty layout gives "ramps none" and the JSON value "{}".
  if (layout.Count() == 0) line += "none";
  json = object.Text();
  return line;
}

}  // namespace

// `options` must outlive parsing and RunInfo, since the options are bound to its members and the
// callback captures it by reference.
void AddInfoCommand(CLI::App& app, InfoOptions& options) {
  auto* cmd = app.add_subcommand("info", "Print size, pixel format and palette of image files");
  cmd->add_option("FILE", options.files, "BMP or PNG files")->required();
  cmd->add_flag("--json", options.json, "One JSON array instead of one line a file");
  // In CLI11 the braces give the flag's value when it is written without "=FILE". rampsFlag stays
  // empty when the flag is absent, and the callback and RunInfo test for that.
  cmd->add_flag("--ramps{" + std::string(kBuiltInLayout) + "}", options.rampsFlag,
                "How many pixels show each ramp; --ramps=FILE counts by a layout file's ramps, "
                "--ramps=found by the ramps found in each file (the default for a file without "
                "a palette)");
  cmd->add_option("--palette", options.ramps.paletteFile,
                  "with --ramps: the ramps' colours for files without a palette of their own");
  cmd->callback([&options] {
    if (options.rampsFlag.empty()) return;
    // Any value other than "built-in" is taken as a layout file's name; with "built-in", rampsFile
    // is left as it was.
    if (options.rampsFlag != kBuiltInLayout) options.ramps.rampsFile = options.rampsFlag;
    LoadRampOptions(options.ramps);
  });
}

int RunInfo(const InfoOptions& options) {
  int status = 0;
  JsonArray json;
  for (const std::string& name : options.files) {
    TLoadedFile file;
    try {
      // A failed load yields only the error (and its JSON object, if asked for) before moving on
      // to the next file.
      LoadAsOpenCommand(name, file);
    } catch (const std::exception& e) {
      std::cerr << name << ": " << WithReason(e) << "\n";
      status = 1;
      if (options.json) json.Add(JsonObject().Str("file", name).Str("error", WithReason(e)));
      continue;
    }
    const ImageFacts f = FactsOf(file.image);
    const FileFormat format = FileFormatOf(file);
    const TOrbPNG* png = file.png.get();
    std::string ramps;
    // Starts as JSON null, so that a failed ramp count still leaves a valid value for the "ramps"
    // key.
    std::string rampsJson = "null";
    if (!options.rampsFlag.empty()) {
      try {
        ramps = "; " + RampsLine(file, options.ramps, rampsJson);
      } catch (const std::exception& e) {
        std::cerr << name << ": " << WithReason(e) << "\n";
        status = 1;
      }
    }
    if (options.json) {
      JsonObject o;
      o.Str("file", name)
          .Raw("format", FileFormatJson(format).Text())
          .Num("width", f.width)
          .Num("height", f.height)
          .Str("pixelFormat", FormatName(f.format))
          .Num("bitsPerPixel", f.bitsPerPixel)
          .Num("paletteEntries", int64_t(f.paletteEntries))
          .Bool("transparent", f.transparent);
      // The key is present only for a transparent image.
      if (f.transparent) o.Str("transparentColor", Hex(f.transparentColor));
      if (png) AddPngFacts(*png, o);
      if (!options.rampsFlag.empty()) o.Raw("ramps", rampsJson);
      json.Add(o);
    } else {
      std::cout << name << ": " << FileFormatLine(format) << "; " << f.width << " x " << f.height
                << ", " << FormatName(f.format) << ", " << f.bitsPerPixel << " bpp, "
                << f.paletteEntries << " palette entries, "
                << (f.transparent ? "transparent " + Hex(f.transparentColor) : "opaque")
                << (png ? PngLine(*png) : "") << ramps << "\n";
    }
  }
  // Printed once, after every file, so stdout holds a single JSON document even when some files
  // failed.
  if (options.json) std::cout << json.Text() << "\n";
  return status;
}

}  // namespace tinct
