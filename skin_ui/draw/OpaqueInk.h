#pragma once
// The rule that keeps text opaque in a layered window's buffer. The graphics library's calls
// that know nothing of alpha (text, solid fills, pens) write their pixels with alpha 0, which a
// layered window shows as holes. Around such a call the area's alpha is saved and every pixel
// of it marked with alpha 255; afterwards a pixel whose alpha is 0 is one the call drew and
// becomes opaque in the colour drawn, and every other pixel gets its own alpha back.

#include <cstdint>
#include <vector>

#include "skin_ui/core/UIDefs.h"

namespace SkinUI {

class UIOpaqueInk {
 public:
  // `pixels`: a premultiplied buffer of `size`, rows packed; `area` is clipped to it.
  UIOpaqueInk(uint32_t* pixels, UISize size, const UIRect& area);
  UIOpaqueInk(const UIOpaqueInk&) = delete;
  UIOpaqueInk& operator=(const UIOpaqueInk&) = delete;

  // After the drawing call, once.
  void Settle();

 private:
  uint32_t* pixels_;
  int32_t stride_;
  UIRect area_;
  std::vector<uint8_t> alpha_;
};

}  // namespace SkinUI
