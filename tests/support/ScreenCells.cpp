/*
 * Compares two pixel buffers in 16 x 16 cells rather than as one whole-picture count.
 * CompareByCells first requires equal sizes and buffers that really hold width × height pixels. It
 * then walks the cells row by row and, in each cell, counts the pixels that lie outside every mask
 * and differ in a colour channel. It counts the cells over the bound and remembers the cell with
 * the highest count; Describe turns that result into the failure text.
 */
#include "tests/support/ScreenCells.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

// Only the blue, green and red bytes (shifts 0, 8 and 16) are compared; alpha is ignored. Example:
// 0xFF989898 against 0xFF808080 differs by 24 in each channel, which is not over the tolerance, so
// the pixel counts as equal.
bool Differs(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int difference = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    if (difference > kScreenChannelTolerance) return true;
  }
  return false;
}

// Masks are half-open rectangles. A pixel inside any of them is skipped, and with no masks nothing
// is.
bool Masked(const std::vector<ScreenMask>& masks, int x, int y) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const ScreenMask& m) { return x >= m.left && x < m.right && y >= m.top && y < m.bottom; });
}

}  // namespace

std::string CellComparison::Describe() const {
  if (!sameSize) return "the pictures differ in size";
  return std::to_string(cellsOverBound) + " cell(s) of " + std::to_string(kScreenCell) + " x " +
         std::to_string(kScreenCell) + " over " + std::to_string(kScreenCellBound) +
         " differing pixels; the worst at (" + std::to_string(worstLeft) + ", " + std::to_string(worstTop) + ") with " +
         std::to_string(worstCount);
}

CellComparison CompareByCells(const ScreenPicture& shown, const ScreenPicture& reviewed,
                              const std::vector<ScreenMask>& masks) {
  CellComparison result;
  const std::size_t count = static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height);
  // A null pixel pointer, or a buffer whose length is not width × height, counts as a size
  // mismatch before any indexing. This is what keeps the loops below inside both buffers.
  result.sameSize = shown.width == reviewed.width && shown.height == reviewed.height && shown.pixels &&
                    reviewed.pixels && shown.pixels->size() == count && reviewed.pixels->size() == count;
  if (!result.sameSize) return result;
  for (int top = 0; top < shown.height; top += kScreenCell) {
    for (int left = 0; left < shown.width; left += kScreenCell) {
      int differing = 0;
      // Cells at the right and bottom edges are clipped. With a width of 650 the last column of
      // cells starts at 640 and holds only 10 pixels.
      for (int y = top; y < std::min(top + kScreenCell, shown.height); ++y) {
        for (int x = left; x < std::min(left + kScreenCell, shown.width); ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) + x;
          if (!Masked(masks, x, y) && Differs((*shown.pixels)[at], (*reviewed.pixels)[at])) ++differing;
        }
      }
      if (differing > kScreenCellBound) ++result.cellsOverBound;
      // The comparison is strict, so on a tie the first cell in row order stays the worst. When
      // nothing differs, the worst stays at (0, 0) with a count of 0.
      if (differing > result.worstCount) {
        result.worstCount = differing;
        result.worstLeft = left;
        result.worstTop = top;
      }
    }
  }
  return result;
}

}  // namespace testsupport
