#pragma once
// Comparing a captured screen with a reviewed picture cell by cell: a count over the whole
// picture lets a small change hide in a large picture (a ticked and an unticked check box differ
// by fewer pixels than 0.2 % of a window), while a bound per 16 x 16 cell catches a missing
// label or a ticked box wherever it is and still passes the thin scatter of changed pixels
// that text smoothing leaves along every glyph.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Pixels as 0xAARRGGBB, row after row.
struct ScreenPicture {
  int width = 0;
  int height = 0;
  const std::vector<uint32_t>* pixels = nullptr;
};

// A part of the picture that legitimately changes between runs, left out of the comparison.
struct ScreenMask {
  int left, top, right, bottom;  // right and bottom excluded
};

struct CellComparison {
  bool sameSize = false;
  int worstLeft = 0, worstTop = 0;  // the cell with the most differing pixels
  int worstCount = 0;               // how many of its pixels differ
  int cellsOverBound = 0;

  bool Passed() const { return sameSize && cellsOverBound == 0; }
  std::string Describe() const;
};

inline constexpr int kScreenCell = 16;
// A pixel differs when one of its colour channels differs by more than this.
inline constexpr int kScreenChannelTolerance = 24;
// A cell fails when more of its 256 pixels than this differ.
inline constexpr int kScreenCellBound = 12;

CellComparison CompareByCells(const ScreenPicture& shown, const ScreenPicture& reviewed,
                              const std::vector<ScreenMask>& masks = {});

}  // namespace testsupport
