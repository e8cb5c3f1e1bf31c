#include "tests/support/ScreenCells.h"

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {
namespace {

constexpr int kWidth = 650, kHeight = 360;
constexpr uint32_t kGrey = 0xFF808080;

struct Case {
  const char* name;
  // Changes the captured picture's pixel at (x, y); the reviewed one is all grey.
  std::function<uint32_t(int x, int y)> shown;
  std::vector<ScreenMask> masks;
  bool passes;
  int worstLeft, worstTop;
};

TEST(ScreenCells, ASmallSolidChangeFailsWhereItIsAndAThinScatterPasses) {
  const Case cases[] = {
      {"identical", [](int, int) { return kGrey; }, {}, true, 0, 0},
      {"every channel within the tolerance", [](int, int) { return 0xFF989898u; }, {}, true, 0, 0},
      // A check mark's worth: 10 x 10 pixels in one place, under 0.05 % of the window.
      {"a ticked box",
       [](int x, int y) { return x >= 300 && x < 310 && y >= 200 && y < 210 ? 0xFF000000u : kGrey; },
       {},
       false,
       304,  // the box's 6 x 8 pixels in this cell are the most of the four cells it spans
       192},
      // Text smoothing: a pixel in every 32 changed, 3 % of the window, at most 8 in a cell.
      {"smoothing scattered over every cell",
       [](int x, int y) { return (x + 7 * y) % 32 == 0 ? 0xFFFFFFFFu : kGrey; },
       {},
       true,
       0,
       0},
      {"a ticked box under a mask",
       [](int x, int y) { return x >= 300 && x < 310 && y >= 200 && y < 210 ? 0xFF000000u : kGrey; },
       {{296, 196, 316, 216}},
       true,
       0,
       0},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> shown(kWidth * kHeight), reviewed(kWidth * kHeight, kGrey);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) shown[y * kWidth + x] = c.shown(x, y);
    const CellComparison result = CompareByCells({kWidth, kHeight, &shown}, {kWidth, kHeight, &reviewed}, c.masks);
    EXPECT_EQ(result.Passed(), c.passes) << c.name << ": " << result.Describe();
    if (!c.passes) {
      EXPECT_EQ(result.worstLeft, c.worstLeft) << c.name;
      EXPECT_EQ(result.worstTop, c.worstTop) << c.name;
    }
  }
}

TEST(ScreenCells, PicturesOfAnotherSizeNeverPass) {
  std::vector<uint32_t> shown(kWidth * kHeight, kGrey), reviewed((kWidth + 1) * kHeight, kGrey);
  const CellComparison result = CompareByCells({kWidth, kHeight, &shown}, {kWidth + 1, kHeight, &reviewed});
  EXPECT_FALSE(result.Passed());
  EXPECT_EQ(result.Describe(), "the pictures differ in size");
}

}  // namespace
}  // namespace testsupport
