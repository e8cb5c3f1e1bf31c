// The nine-grid pieces, and the blend and gradient the renderer falls back on.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "skin_ui/draw/NineGrid.h"
#include "skin_ui/draw/PixelBlend.h"

namespace SkinUI {
// Lives in namespace SkinUI so that argument-dependent lookup finds it when gtest prints a UIRect
// in a failed expectation; it prints "(left,top,right,bottom)".
std::ostream& operator<<(std::ostream& os, const UIRect& r) {
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
}  // namespace SkinUI

namespace {

using namespace SkinUI;

// One call of the ForEachNineGridPiece callback: where the piece is drawn and which part of the
// picture it takes. The defaulted equality compares both rectangles member by member, so whole
// vectors of pieces can be compared in call order.
struct Piece {
  UIRect dest;
  UIRect source;
  bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Piece& p) { return os << p.dest << "<-" << p.source; }

// Gathers the pieces in the order the callback reports them, so the tables below fix the order as
// well as the set. The default dirty rectangle runs from −100000 to 2000000 on both axes, wider
// than every grid here, so by default no piece is left out for lying outside it.
std::vector<Piece> Pieces(const UINineGrid& grid, UIRect dirty = UIRect{-100000, -100000, 2000000, 2000000}) {
  std::vector<Piece> pieces;
  ForEachNineGridPiece(grid, dirty, [&](const UIRect& d, const UIRect& s) { pieces.push_back(Piece{d, s}); });
  return pieces;
}

// Each case gives the grid as destination, source, insets and then three flags, which the case
// labels read as hole, tiling across and tiling down; flags left out are false. In the four-inset
// case, destination 10..110 less 4 on each side gives a middle of 14..106 by 14..56, drawn from
// source 4..16 by 4..16. That middle comes before the eight border pieces, which follow row by
// row. Insets that overflow, such as 30 and 10 in 20, scale by 20/40 to 15 and 5, while the source
// keeps columns 0..30 and 40..50.
TEST(NineGridTest, PiecesOfTheGrid) {
  const struct {
    const char* what;
    UINineGrid grid;
    UIRect dirty;
    std::vector<Piece> expected;
  } cases[] = {
      {"no insets: the picture stretched",
       {{10, 10, 110, 60}, {0, 0, 20, 20}, {}},
       {0, 0, 999, 999},
       {{{10, 10, 110, 60}, {0, 0, 20, 20}}}},
      {"four insets: middle, then corners and edges",
       {{10, 10, 110, 60}, {0, 0, 20, 20}, {4, 4, 4, 4}},
       {0, 0, 999, 999},
       {{{14, 14, 106, 56}, {4, 4, 16, 16}},
        {{10, 10, 14, 14}, {0, 0, 4, 4}},
        {{14, 10, 106, 14}, {4, 0, 16, 4}},
        {{106, 10, 110, 14}, {16, 0, 20, 4}},
        {{10, 14, 14, 56}, {0, 4, 4, 16}},
        {{106, 14, 110, 56}, {16, 4, 20, 16}},
        {{10, 56, 14, 60}, {0, 16, 4, 20}},
        {{14, 56, 106, 60}, {4, 16, 16, 20}},
        {{106, 56, 110, 60}, {16, 16, 20, 20}}}},
      {"hole: no middle",
       {{0, 0, 30, 30}, {0, 0, 9, 9}, {3, 3, 3, 3}, true},
       {0, 0, 999, 999},
       {{{0, 0, 3, 3}, {0, 0, 3, 3}},
        {{3, 0, 27, 3}, {3, 0, 6, 3}},
        {{27, 0, 30, 3}, {6, 0, 9, 3}},
        {{0, 3, 3, 27}, {0, 3, 3, 6}},
        {{27, 3, 30, 27}, {6, 3, 9, 6}},
        {{0, 27, 3, 30}, {0, 6, 3, 9}},
        {{3, 27, 27, 30}, {3, 6, 6, 9}},
        {{27, 27, 30, 30}, {6, 6, 9, 9}}}},
      {"only a left inset, source from part of the picture",
       {{0, 0, 50, 10}, {10, 20, 30, 30}, {5, 0, 0, 0}},
       {0, 0, 999, 999},
       {{{5, 0, 50, 10}, {15, 20, 30, 30}}, {{0, 0, 5, 10}, {10, 20, 15, 30}}}},
      {"insets wider than the destination shrink in proportion, never negative",
       {{0, 0, 10, 10}, {0, 0, 40, 40}, {15, 15, 15, 15}},
       {0, 0, 999, 999},
       {{{0, 0, 5, 5}, {0, 0, 15, 15}},
        {{5, 0, 10, 5}, {25, 0, 40, 15}},
        {{0, 5, 5, 10}, {0, 25, 15, 40}},
        {{5, 5, 10, 10}, {25, 25, 40, 40}}}},
      {"unequal insets that do not fit: 30 and 10 in 20 become 15 and 5",
       {{0, 0, 20, 8}, {0, 0, 50, 8}, {30, 0, 10, 0}},
       {0, 0, 999, 999},
       {{{0, 0, 15, 8}, {0, 0, 30, 8}}, {{15, 0, 20, 8}, {40, 0, 50, 8}}}},
      {"negative insets count as 0",
       {{0, 0, 8, 8}, {0, 0, 4, 4}, {-3, -3, -3, -3}},
       {0, 0, 999, 999},
       {{{0, 0, 8, 8}, {0, 0, 4, 4}}}},
      {"empty source: nothing", {{0, 0, 8, 8}, {3, 3, 3, 9}, {1, 1, 1, 1}}, {0, 0, 999, 999}, {}},
      {"empty destination: nothing", {{5, 5, 5, 20}, {0, 0, 4, 4}}, {0, 0, 999, 999}, {}},
      {"x-tiled middle: source-wide tiles, the last cut, full height",
       {{0, 0, 25, 30}, {0, 0, 10, 10}, {}, false, true, false},
       {0, 0, 999, 999},
       {{{0, 0, 10, 30}, {0, 0, 10, 10}}, {{10, 0, 20, 30}, {0, 0, 10, 10}}, {{20, 0, 25, 30}, {0, 0, 5, 10}}}},
      {"y-tiled middle inside insets (the dirty rectangle leaves out the edges)",
       {{0, 0, 12, 18}, {0, 0, 6, 8}, {1, 1, 1, 1}, false, false, true},
       {1, 1, 11, 17},
       {{{1, 1, 11, 7}, {1, 1, 5, 7}}, {{1, 7, 11, 13}, {1, 1, 5, 7}}, {{1, 13, 11, 17}, {1, 1, 5, 5}}}},
      {"both tiled: a grid of unstretched tiles",
       {{0, 0, 25, 15}, {0, 0, 10, 10}, {}, false, true, true},
       {0, 0, 999, 999},
       {{{0, 0, 10, 10}, {0, 0, 10, 10}},
        {{10, 0, 20, 10}, {0, 0, 10, 10}},
        {{20, 0, 25, 10}, {0, 0, 5, 10}},
        {{0, 10, 10, 15}, {0, 0, 10, 5}},
        {{10, 10, 20, 15}, {0, 0, 10, 5}},
        {{20, 10, 25, 15}, {0, 0, 5, 5}}}},
      {"only the pieces meeting the dirty rectangle",
       {{10, 10, 110, 60}, {0, 0, 20, 20}, {4, 4, 4, 4}},
       {0, 0, 12, 12},
       {{{10, 10, 14, 14}, {0, 0, 4, 4}}}},
      {"only the tiles meeting the dirty rectangle",
       {{0, 0, 25, 10}, {0, 0, 10, 10}, {}, false, true, false},
       {12, 0, 14, 10},
       {{{10, 0, 20, 10}, {0, 0, 10, 10}}}},
  };
  for (const auto& c : cases) {
    // Names the case in any failure, since the rows of the table otherwise look alike in the
    // output.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Pieces(c.grid, c.dirty), c.expected);
  }
}

// Sweeps widths 0..24, insets −2..30 and source sizes 0..12. The insets differ by side ({inset,
// inset/2, inset+1, inset}) and the height is half the width. Tiling across is on for odd widths,
// and tiling down when bit 1 of the inset is set. Together the ranges cover empty, negative,
// overflowing and tiled grids.
TEST(NineGridTest, NoPieceIsEverEmptyOrOutsideItsRectangles) {
  for (int width = 0; width <= 24; width += 3) {
    for (int inset = -2; inset <= 30; inset += 4) {
      for (int sourceWidth = 0; sourceWidth <= 12; sourceWidth += 4) {
        const UINineGrid grid{{5, 5, 5 + width, 5 + width / 2},
                              {1, 1, 1 + sourceWidth, 1 + sourceWidth},
                              {inset, inset / 2, inset + 1, inset},
                              false,
                              (width & 1) != 0,
                              (inset & 2) != 0};
        for (const Piece& p : Pieces(grid)) {
          EXPECT_FALSE(p.dest.IsEmpty()) << p;
          EXPECT_FALSE(p.source.IsEmpty()) << p;
          // A piece lies inside a rectangle exactly when intersecting it with that rectangle
          // leaves it unchanged; the same check is then made against the source.
          UIRect inside = p.dest;
          inside.Intersect(grid.dest);
          EXPECT_EQ(inside, p.dest) << p;
          inside = p.source;
          inside.Intersect(grid.source);
          EXPECT_EQ(inside, p.source) << p;
        }
      }
    }
  }
  // A million one-pixel tiles across, but only the ten that meet the dirty rectangle are visited.
  const UINineGrid wide{{0, 0, 1000000, 4}, {0, 0, 1, 4}, {}, false, true, false};
  // A source one pixel wide tiles once per destination pixel, so a dirty rectangle ten pixels wide
  // (500000..500010) must yield exactly ten pieces of the million.
  EXPECT_EQ(Pieces(wide, UIRect{500000, 0, 500010, 4}).size(), 10u);
}

// Colours are packed with alpha in the top byte and the source premultiplied. The expected values
// fit source plus destination times (255 − source alpha)/255, rounded to nearest, after the
// constant alpha has scaled every source channel by constantAlpha/255. Traced for the last case:
// source alpha 0x80·128/255 → 64 and red 0x40·128/255 → 32; destination red 0x20·191/255 = 23.97 →
// 24; 32 + 24 = 0x38.
TEST(PixelBlendTest, BlendRoundsAsTheSystemBlend) {
  const struct {
    uint32_t dest;
    uint32_t source;
    uint8_t constantAlpha;
    uint32_t expected;
  } cases[] = {
      {0xFF123456, 0xFFABCDEF, 255, 0xFFABCDEF},  // opaque source replaces
      {0xFF123456, 0x00000000, 255, 0xFF123456},  // transparent source leaves
      {0xFFFFFFFF, 0x80800000, 255, 0xFFFF7F7F},  // half-transparent premultiplied red over white
      {0xFFFFFFFF, 0xFFFF0000, 128, 0xFFFF7F7F},  // opaque red at constant alpha 128
      {0xFF000000, 0xFF00FF00, 64, 0xFF004000},  {0xFF204060, 0x80402010, 128, 0xFF384050},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BlendPixel(c.dest, c.source, c.constantAlpha), c.expected) << std::hex << c.source;
}

// The source rows are three pixels apart but only two wide, so the 0xDEADBEEF column must never be
// read. Four destination columns over two source columns take source column x·2/4, which doubles
// each one. On the second row the transparent source pixel leaves the white destination as it was.
TEST(PixelBlendTest, StretchedBlendTakesTheNearestSourcePixel) {
  const uint32_t source[] = {0xFF0000FF, 0xFF00FF00, 0xDEADBEEF,  // third column beyond the width
                             0xFFFF0000, 0x00000000, 0xDEADBEEF};
  std::vector<uint32_t> dest(4 * 2, 0xFFFFFFFF);
  BlendStretched(dest.data(), UIRect{0, 0, 4, 2}, 4, 2, source, 3, 2, 2, 255);
  EXPECT_EQ(dest, (std::vector<uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00,  //
                                         0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF, 0xFFFFFFFF}));
  // Only a part of the destination in the buffer: the same pixels as in the whole.
  std::vector<uint32_t> part(2, 0xFFFFFFFF);
  // The two-pixel buffer holds destination pixels 1 and 2 of row 1 within the same 4 × 2 whole. It
  // must pick source columns 0 (red) and 1 (transparent), exactly as the full call did at those
  // places.
  BlendStretched(part.data(), UIRect{1, 1, 3, 2}, 4, 2, source, 3, 2, 2, 255);
  EXPECT_EQ(part, (std::vector<uint32_t>{0xFFFF0000, 0xFFFFFFFF}));
  std::vector<uint32_t> one(3, 0xFF000000);
  const uint32_t grey = 0x80808080;
  // One premultiplied grey pixel stretched over three: each colour channel gets 0x80 plus black's
  // 0, and alpha becomes 0x80 + 255·127/255 = 0xFF.
  BlendStretched(one.data(), UIRect{0, 0, 3, 1}, 3, 1, &grey, 1, 1, 1, 255);
  EXPECT_EQ(one, (std::vector<uint32_t>(3, 0xFF808080)));
}

// GradientBandCount answers the largest power of two not above the step count, held between 2 and
// 64: 7 → 4, 8 → 8, 1 → 2, 1000 → 64.
TEST(PixelBlendTest, GradientBandsCoverTheRectangleWithTheColourOfTheirMiddle) {
  const int steps[] = {1, 3, 4, 7, 8, 15, 16, 31, 32, 63, 64, 1000};
  const int bands[] = {2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64};
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(GradientBandCount(steps[i]), bands[i]) << steps[i];

  std::vector<std::pair<UIRect, UIColor>> seen;
  const auto record = [&seen](const UIRect& band, UIColor colour) { seen.emplace_back(band, colour); };
  // The 100 pixels from top 10 to bottom 110 are split into eight bands that must follow each
  // other with no gap and span the full width. Each band takes the colour at the middle of its
  // span, i.e. at (2i + 1)/16 of the way. With the difference cut toward zero, that gives 255/16 →
  // 0x0F for the first band and 255·15/16 → 0xEF for the last.
  ForEachGradientBand(UIRect{0, 10, 5, 110}, 0xFF000000, 0xFFFFFFFF, true, 8, record);
  ASSERT_EQ(seen.size(), 8u);
  int32_t next = 10;
  for (const auto& [band, colour] : seen) {
    EXPECT_EQ(band.top, next);
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 5);
    next = band.bottom;
  }
  EXPECT_EQ(next, 110);
  EXPECT_EQ(seen.front().second, 0xFF0F0F0Fu);  // 1/16 of the way
  EXPECT_EQ(seen.back().second, 0xFFEFEFEFu);   // 15/16 of the way

  seen.clear();
  // Across three pixels the two bands split at 1, so the second band is two wide. The colours fit
  // start + (end − start)·t cut toward zero, with t = 1/4 and 3/4: red 255 − 63 = 0xC0 then 255 −
  // 191 = 0x40, blue 0x3F then 0xBF. Alpha comes out 0xFF although neither end is opaque.
  ForEachGradientBand(UIRect{0, 0, 3, 1}, 0x00FF0000, 0x800000FF, false, 2, record);
  ASSERT_EQ(seen.size(), 2u);  // three pixels in two bands
  EXPECT_EQ(seen[0].first, (UIRect{0, 0, 1, 1}));
  EXPECT_EQ(seen[1].first, (UIRect{1, 0, 3, 1}));
  EXPECT_EQ(seen[0].second, 0xFFC0003Fu);
  EXPECT_EQ(seen[1].second, 0xFF4000BFu);
}

}  // namespace
