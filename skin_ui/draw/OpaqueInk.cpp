/*
 * Marks an area's pixels opaque around a drawing call and sorts them out afterwards. The
 * constructor saves each pixel's alpha row by row; Settle walks the same order to tell drawn
 * pixels from untouched ones.
 */
#include "skin_ui/draw/OpaqueInk.h"

namespace SkinUI {

UIOpaqueInk::UIOpaqueInk(uint32_t* pixels, UISize size, const UIRect& area)
    : pixels_(pixels), stride_(size.cx), area_(area) {
  // The area is clipped in place. With no buffer or no overlap, alpha_ stays empty and Settle does
  // nothing.
  if (!pixels_ || !area_.Intersect(UIRect{0, 0, size.cx, size.cy})) return;
  alpha_.reserve(static_cast<size_t>(area_.Width()) * static_cast<size_t>(area_.Height()));
  for (int32_t y = area_.top; y < area_.bottom; ++y) {
    uint32_t* row = pixels_ + static_cast<int64_t>(y) * stride_;
    for (int32_t x = area_.left; x < area_.right; ++x) {
      alpha_.push_back(static_cast<uint8_t>(row[x] >> 24));
      row[x] |= 0xFF000000;
    }
  }
}

void UIOpaqueInk::Settle() {
  if (alpha_.empty()) return;
  size_t i = 0;
  for (int32_t y = area_.top; y < area_.bottom; ++y) {
    uint32_t* row = pixels_ + static_cast<int64_t>(y) * stride_;
    for (int32_t x = area_.left; x < area_.right; ++x, ++i) {
      // Drawn: the colour written is an opaque one. Untouched: the marked pixel as it was.
      if ((row[x] >> 24) == 0)
        row[x] |= 0xFF000000;
      else
        row[x] = (row[x] & 0x00FFFFFF) | uint32_t{alpha_[i]} << 24;
    }
  }
  alpha_.clear();
}

}  // namespace SkinUI
