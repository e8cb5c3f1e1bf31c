#pragma once
// The window's colour adjustment: a hue, saturation and lightness setting that recolours the
// colours of controls marked `colorhsl` and the pictures loaded with `hsl`. Each colour goes
// through the standard RGB to HSL conversion, its hue is turned by (hue - 180) degrees and its
// saturation and lightness are scaled by the setting / 100, and it comes back to RGB with its
// alpha unchanged. The setting (180, 100, 100) changes nothing, bit for bit.

#include <cstddef>
#include <cstdint>

#include "skin_ui/core/UIDefs.h"

namespace SkinUI {

struct UIColorAdjustment {
  int32_t hue = 180;         // degrees; 180 keeps the hue
  int32_t saturation = 100;  // percent of the colour's own
  int32_t lightness = 100;   // percent of the colour's own
  bool IsIdentity() const { return hue == 180 && saturation == 100 && lightness == 100; }
  bool operator==(const UIColorAdjustment&) const = default;
};

// A straight (not premultiplied) 0xAARRGGBB colour adjusted.
UIColor AdjustColor(UIColor color, const UIColorAdjustment& adjustment);

// The straight colour of a premultiplied pixel (each channel × 255 / alpha, rounded); alpha 0
// gives 0.
uint32_t UnpremultiplyPixel(uint32_t pixel);

// `count` premultiplied pixels of `from` adjusted into `to` (the two may be the same buffer):
// each is unpremultiplied, adjusted and premultiplied again. The identity setting copies them
// unchanged, as the round trip through straight colour is not exact for translucent pixels.
void AdjustPremultipliedPixels(const uint32_t* from, uint32_t* to, size_t count, const UIColorAdjustment& adjustment);

}  // namespace SkinUI
