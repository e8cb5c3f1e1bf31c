#pragma once
// A window's display scale. Skins state lengths in pixels of a 96-DPI display; a window shows
// them at its display's DPI / 96, so a 650-pixel wide skin is 975 device pixels wide at 144 DPI.
// Lengths are rounded to the nearest device pixel (halves away from zero), each on its own:
// a control keeps its scaled size exactly, and its position may differ from a neighbour's edge
// by the rounding of each.

#include <cstdint>

#include "skin_ui/core/UIDefs.h"

namespace SkinUI {

class UIScale {
 public:
  static constexpr uint32_t kBaseDpi = 96;
  // Beyond what any display reports; a DPI outside 24..960 is taken as 96.
  static constexpr uint32_t kMinDpi = 24;
  static constexpr uint32_t kMaxDpi = 960;

  UIScale() = default;
  explicit UIScale(uint32_t dpi) : dpi_(dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : kBaseDpi) {}

  uint32_t Dpi() const { return dpi_; }
  bool IsBase() const { return dpi_ == kBaseDpi; }
  double Factor() const { return static_cast<double>(dpi_) / kBaseDpi; }

  // A skin length in device pixels.
  int32_t Px(int32_t length) const {
    if (dpi_ == kBaseDpi) return length;
    const int64_t scaled = int64_t{length} * dpi_;
    const int64_t half = kBaseDpi / 2;
    return Saturate(scaled >= 0 ? (scaled + half) / kBaseDpi : -((-scaled + half) / kBaseDpi));
  }
  UISize Px(UISize size) const { return UISize{Px(size.cx), Px(size.cy)}; }
  UIRect Px(const UIRect& rect) const { return UIRect{Px(rect.left), Px(rect.top), Px(rect.right), Px(rect.bottom)}; }
  // Device pixels back in skin pixels, rounded the same way; Skin(Px(n)) == n from 96 DPI up.
  int32_t Skin(int32_t pixels) const {
    if (dpi_ == kBaseDpi) return pixels;
    const int64_t scaled = int64_t{pixels} * kBaseDpi;
    const int64_t half = dpi_ / 2;
    return Saturate(scaled >= 0 ? (scaled + half) / dpi_ : -((-scaled + half) / dpi_));
  }

  // Which drawing of a picture suits this scale: the one at twice the skin's size from 150 %
  // up, the skin's own below.
  int PictureScale() const { return dpi_ >= kBaseDpi * 3 / 2 ? 2 : 1; }

  bool operator==(const UIScale& other) const { return dpi_ == other.dpi_; }
  bool operator!=(const UIScale& other) const { return dpi_ != other.dpi_; }

 private:
  uint32_t dpi_ = kBaseDpi;
};

}  // namespace SkinUI
