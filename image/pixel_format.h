#pragma once

namespace tinct {

// In the order the PNG read stream maps bit counts to them.
enum TPixelFormat {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};

enum THandleType { bmDIB, bmDDB };

enum TTransparentMode { tmAuto, tmFixed };

}  // namespace tinct
