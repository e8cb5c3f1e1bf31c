// Painting checked by its pixels: every case paints into a 32-bit DIB and samples it. The
// cases that blend or draw gradients (SkinBlendTest) run twice, once with the graphics library
// and once with Wine told not to load it for the process (WINEDLLOVERRIDES naming msimg32), and
// must agree within one step per channel.
// Each canvas is saved as a PNG under build/<preset>/skin-paint/<path>/ for people to look at.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/draw/TextFormat.h"
#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/NativeDrawOps.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "tests/skin_ui/ImageFixtures.h"
#include "tests/skin_ui/win32/PaintCanvas.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ZipBuilder.h"

namespace {

using namespace SkinUI;
using namespace skintest::paint;

// A 9 × 9 nine-grid picture: 3 × 3 corners red, green, blue and yellow with a black pixel in
// their middles, grey edges, and a middle of three columns white, cyan and magenta.
std::string GridPicture() {
  // Every pixel starts as the grey of the edges; the corners and the middle are written over it.
  std::vector<uint32_t> p(81, 0xFF808080);
  const uint32_t corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (int c = 0; c < 4; ++c) {
    // Corner c lands at column (c % 2) × 6 and row (c / 2) × 6; for example c = 3 gives (6, 6),
    // the yellow bottom-right corner.
    const int x0 = (c % 2) * 6;
    const int y0 = (c / 2) * 6;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) p[(y0 + y) * 9 + x0 + x] = (x == 1 && y == 1) ? 0xFF000000 : corners[c];
  }
  // In the middle each of the three columns is a single colour, picked by x − 3.
  const uint32_t middle[3] = {0xFFFFFFFF, 0xFF00FFFF, 0xFFFF00FF};
  for (int y = 3; y < 6; ++y)
    for (int x = 3; x < 6; ++x) p[y * 9 + x] = middle[x - 3];
  return Picture(9, 9, p);
}

// The skin archive lives in memory and the manager has no native window. Font 0 and the default
// are both a bold 40-pixel face, so glyph strokes are thick enough to sample exact colours.
class SkinPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint32_t> check(14 * 14, 0xFF00C000);
    // The red top-left pixel shows where the picture's origin lands.
    check[0] = 0xFFFF0000;
    const std::string zip = testsupport::ZipBuilder()
                                .File("img/grid.png", GridPicture())
                                .File("img/half.png", Picture(2, 1, {0x80FF0000, 0xFF0000FF}))
                                .File("img/checked.png", Picture(14, 14, check))
                                .Build();
    // The zip becomes the source of every file the skin names; ResetSkinSource in TearDown undoes
    // this.
    ASSERT_TRUE(SetSkinArchiveMemory(zip.data(), zip.size()));
    manager_.Init(nullptr);
    manager_.AddFont(0, L"Noto Sans", 40, true, false, false);
    manager_.SetDefaultFont(L"Noto Sans", 40, true, false, false);
  }
  void TearDown() override {
    ResetSkinSource();
    CWindowManagerUI::ResetSharedResources();
  }

  // A control of the window with these attributes at `rect`, owned by the test.
  std::unique_ptr<CControlUI> MakeControl(const wchar_t* attributes, UIRect rect) {
    // The control belongs to no root: the unique_ptr owns it, and it is painted directly.
    auto control = std::make_unique<CControlUI>();
    control->SetManager(&manager_, nullptr, false);
    control->SetAttributeList(attributes);
    control->SetPos(rect, false);
    return control;
  }

  CWindowManagerUI manager_;
};

// The cases whose pixels depend on the blend and gradient implementation.
class SkinBlendTest : public SkinPaintTest {};

TEST_F(SkinBlendTest, TheRendererTakesThePathThisProcessWasStartedFor) {
  // The own path is expected when WINEDLLOVERRIDES names msimg32. Both the blend path and the
  // gradient path must follow it.
  const RenderPath expected = ExpectOwnGraphics() ? RenderPath::kOwn : RenderPath::kSystem;
  EXPECT_EQ(CSkinRenderer::GetBlendPath(), expected);
  EXPECT_EQ(CSkinRenderer::GetGradientPath(), expected);
}

TEST_F(SkinBlendTest, ColourFillsBlendByTheirAlpha) {
  Canvas canvas(80, 20, 0xFFFFFF);
  // Red at alpha 0x80 over white: red stays 255, while green and blue become 255 × (255 − 128) /
  // 255 ≈ 127.
  CSkinRenderer::DrawColor(canvas.dc(), UIRect{0, 0, 20, 20}, 0x80FF0000);
  // At alpha 0 a fill draws nothing, and the white shows through.
  CSkinRenderer::DrawColor(canvas.dc(), UIRect{20, 0, 40, 20}, 0x00123456);
  CSkinRenderer::DrawColor(canvas.dc(), UIRect{40, 0, 60, 20}, 0xFF204060);
  // Black at alpha 0x40 over white: 255 × (255 − 64) / 255 = 191.
  CSkinRenderer::DrawColor(canvas.dc(), UIRect{60, 0, 80, 20}, 0x40000000);
  canvas.Save(L"fills");
  EXPECT_TRUE(Near(canvas.At(10, 10), {255, 127, 127}));
  EXPECT_TRUE(Near(canvas.At(30, 10), kWhite, 0));
  EXPECT_TRUE(Near(canvas.At(50, 10), {0x20, 0x40, 0x60}, 0));
  EXPECT_TRUE(Near(canvas.At(70, 10), {191, 191, 191}));
  // (20, 0) is the first pixel of the invisible second fill, so its white shows that the first
  // fill ends at x = 19.
  EXPECT_TRUE(Near(canvas.At(20, 0), kWhite, 0));  // the fills stay in their rectangles
}

TEST_F(SkinBlendTest, GradientsWithTheLibraryOrInBands) {
  Canvas canvas(40, 128, 0x000000);
  // The last argument gives 16 for the vertical black-to-white fill and 64 for the horizontal
  // translucent one.
  CSkinRenderer::DrawGradient(canvas.dc(), UIRect{0, 0, 20, 128}, 0xFF000000, 0xFFFFFFFF, true, 16);
  CSkinRenderer::DrawGradient(canvas.dc(), UIRect{20, 0, 40, 128}, 0x80FF0000, 0x800000FF, false, 64);
  canvas.Save(L"gradients");
  std::vector<int> column;
  for (int y = 0; y < 128; ++y) column.push_back(ToRgb(canvas.At(5, y)).r);
  for (int y = 1; y < 128; ++y) EXPECT_LE(column[y - 1], column[y]) << y;
  // Band k has the value 255 × (2k + 1) / 32 in integers: rows 0–7 give 7 and rows 120–127 give
  // 247.
  if (ExpectOwnGraphics()) {
    // Sixteen bands of eight rows, each the colour at its middle.
    for (int y = 0; y < 128; ++y) EXPECT_EQ(column[y], 255 * (2 * (y / 8) + 1) / 32) << y;
  } else {
    // The library's gradient is smooth: nearly black at the top, nearly white at the bottom, with
    // more than 64 distinct reds across 128 rows.
    EXPECT_LE(column.front(), 4);
    EXPECT_GE(column.back(), 250);
    EXPECT_GT(std::set<int>(column.begin(), column.end()).size(), 64u);
  }
  // Translucent: the mean alpha (0x80) over black, from red on the left to blue on the right.
  Rgb previous = ToRgb(canvas.At(20, 64));
  // Half red over black at the left edge gives about 128 red; the limits allow for rounding.
  EXPECT_GT(previous.r, 115);
  EXPECT_LT(previous.b, 12);
  for (int x = 21; x < 40; ++x) {
    const Rgb c = ToRgb(canvas.At(x, 64));
    EXPECT_LE(c.r, previous.r) << x;
    EXPECT_GE(c.b, previous.b) << x;
    // Red and blue trade off across the width, but their sum stays near half of 255 because the
    // alpha stays at 0x80.
    EXPECT_LE(c.r + c.b, 130) << x;
    previous = c;
  }
  EXPECT_GT(previous.b, 115);
  // Column 30 is about halfway, so about a quarter of full red and of full blue, within 8.
  EXPECT_TRUE(Near(canvas.At(30, 64), {64, 0, 64}, 8));
}

TEST_F(SkinBlendTest, BackgroundColoursGradientsAndTheRoundedClip) {
  Canvas canvas(130, 40, 0x000000);
  // A background with alpha 0 draws nothing, so the black canvas stays black there.
  auto none = MakeControl(L"bkcolor=\"#00CCCCCC\"", UIRect{0, 0, 20, 40});
  auto white = MakeControl(L"bkcolor=\"#FFFFFFFF\"", UIRect{20, 0, 40, 40});
  auto three =
      MakeControl(L"bkcolor=\"#FFFF0000\" bkcolor2=\"#FF00FF00\" bkcolor3=\"#FF0000FF\"", UIRect{40, 0, 60, 40});
  auto two = MakeControl(L"bkcolor=\"#FFFFFFFF\" bkcolor2=\"#FF000000\"", UIRect{60, 0, 80, 40});
  // The 20 × 20 rounding clips the corners: (80, 0) and (129, 39) stay black, while (105, 0) on
  // the straight edge is white.
  auto round = MakeControl(L"bkcolor=\"#FFFFFFFF\" borderround=\"20,20\"", UIRect{80, 0, 130, 40});
  const UIRect dirty{0, 0, 130, 40};
  for (CControlUI* c : {none.get(), white.get(), three.get(), two.get(), round.get()})
    EXPECT_TRUE(c->Paint(canvas.dc(), dirty, nullptr));
  canvas.Save(L"backgrounds");
  EXPECT_TRUE(Near(canvas.At(10, 20), kBlack, 0));
  EXPECT_TRUE(Near(canvas.At(30, 20), kWhite, 0));
  EXPECT_GT(ToRgb(canvas.At(50, 1)).r, 220);   // top: colour 1
  EXPECT_GT(ToRgb(canvas.At(50, 19)).g, 200);  // middle: colour 2
  EXPECT_GT(ToRgb(canvas.At(50, 38)).b, 220);  // bottom: colour 3
  EXPECT_GT(ToRgb(canvas.At(70, 1)).r, 230);
  EXPECT_LT(ToRgb(canvas.At(70, 38)).r, 25);
  EXPECT_TRUE(Near(canvas.At(80, 0), kBlack, 0));  // outside the rounded corner
  EXPECT_TRUE(Near(canvas.At(129, 39), kBlack, 0));
  EXPECT_TRUE(Near(canvas.At(105, 20), kWhite, 0));
  EXPECT_TRUE(Near(canvas.At(105, 0), kWhite, 0));

  // Only the dirty part is painted.
  Canvas partial(20, 20, 0x000000);
  auto filled = MakeControl(L"bkcolor=\"#80FFFFFF\"", UIRect{0, 0, 20, 20});
  // The dirty rectangle covers only columns 0–9. Half white over black gives 128 there, and column
  // 15 stays black.
  filled->Paint(partial.dc(), UIRect{0, 0, 10, 20}, nullptr);
  EXPECT_TRUE(Near(partial.At(5, 5), {128, 128, 128}));
  EXPECT_TRUE(Near(partial.At(15, 5), kBlack, 0));
  // The stop control ends the paint before it draws.
  EXPECT_FALSE(filled->Paint(partial.dc(), UIRect{0, 0, 20, 20}, filled.get()));
  // Column 15 lies in the control but was left out of the earlier dirty area, so its black proves
  // nothing was drawn.
  EXPECT_TRUE(Near(partial.At(15, 5), kBlack, 0));
}

TEST_F(SkinPaintTest, BorderForms) {
  // Each case draws into (5, 5)-(35, 25), so column 34 and row 24 are the last inside. In the
  // four-widths case the widths read left, top, right, bottom: column 5, rows 5–6, columns 32–34
  // and rows 21–24 are red, while x = 31 and y = 20 stay white.
  const struct {
    const wchar_t* what;
    const wchar_t* attributes;
    bool focused;
    std::vector<std::pair<UIPoint, Rgb>> probes;  // control at (5, 5)-(35, 25)
  } cases[] = {
      {L"one width",
       L"bordersize=\"1\" bordercolor=\"#FFFF0000\"",
       false,
       {{{5, 5}, kRed},
        {{34, 24}, kRed},
        {{20, 5}, kRed},
        {{5, 15}, kRed},
        {{34, 15}, kRed},
        {{20, 24}, kRed},
        {{20, 15}, kWhite},
        {{6, 15}, kWhite},
        {{33, 15}, kWhite},
        {{35, 15}, kWhite},
        {{20, 25}, kWhite}}},
      {L"four widths",
       L"bordersize=\"1,2,3,4\" bordercolor=\"#FFFF0000\"",
       false,
       {{{5, 15}, kRed},
        {{6, 15}, kWhite},
        {{20, 5}, kRed},
        {{20, 6}, kRed},
        {{20, 7}, kWhite},
        {{32, 15}, kRed},
        {{34, 15}, kRed},
        {{31, 15}, kWhite},
        {{35, 15}, kWhite},
        {{20, 21}, kRed},
        {{20, 24}, kRed},
        {{20, 20}, kWhite},
        {{20, 25}, kWhite}}},
      {L"no left width: nothing",
       L"bordersize=\"0,2,2,2\" bordercolor=\"#FFFF0000\"",
       false,
       {{{20, 5}, kWhite}, {{34, 15}, kWhite}}},
      {L"focused: the focus colour",
       L"bordersize=\"2\" bordercolor=\"#FFFF0000\" focusbordercolor=\"#FF0000FF\"",
       true,
       {{{5, 15}, kBlue}, {{6, 15}, kBlue}, {{7, 15}, kWhite}}},
      {L"only a focus colour, not focused: nothing",
       L"bordersize=\"1\" focusbordercolor=\"#FF0000FF\"",
       false,
       {{{5, 15}, kWhite}}},
      {L"round",
       L"bordersize=\"1\" bordercolor=\"#FFFF0000\" borderround=\"12,12\"",
       false,
       {{{5, 5}, kWhite}, {{20, 5}, kRed}, {{5, 15}, kRed}, {{34, 15}, kRed}, {{20, 24}, kRed}, {{20, 15}, kWhite}}},
      {L"alpha 0 border colour is still a colour",
       L"bordersize=\"1\" bordercolor=\"#00CCCCCC\"",
       false,
       {{{5, 15}, {204, 204, 204}}}},
  };
  // Names each saved canvas border-0, border-1 and so on, in case order.
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what, c.what + wcslen(c.what)));
    Canvas canvas(40, 30, 0xFFFFFF);
    auto control = MakeControl(c.attributes, UIRect{5, 5, 35, 25});
    // A set-focus event makes the control paint its focus border colour instead of its border
    // colour.
    if (c.focused) {
      UIEvent focus;
      focus.type = kEventSetFocus;
      control->Event(focus);
    }
    control->Paint(canvas.dc(), UIRect{0, 0, 40, 30}, nullptr);
    canvas.Save(L"border-" + std::to_wstring(index++));
    for (const auto& [point, colour] : c.probes)
      EXPECT_TRUE(Near(canvas.At(point.x, point.y), colour, 0)) << "at " << point.x << "," << point.y;
  }
}

TEST_F(SkinPaintTest, NineGridCornersStayUnstretchedWithHoleAndTiles) {
  const struct {
    // With corner 3,3,3,3 the 3-pixel corners keep their size in the 40 × 30 rectangle, so their
    // black middles fall at (1, 1), (38, 1), (1, 28) and (38, 28). The edges stretch, and each
    // middle column stretches to about a third of columns 3–36. When tiled, the middle repeats
    // every 3 pixels from x = 3, so x = 36 is white again. The source corner 0,0,3,3 doubled into
    // 10,10,16,16 puts its black middle at (12, 12).
    const wchar_t* name;
    const wchar_t* image;
    std::vector<std::pair<UIPoint, Rgb>> probes;  // drawn into (0, 0)-(40, 30)
  } cases[] = {
      {L"stretched-middle",
       L"file='img/grid.png' corner='3,3,3,3'",
       {{{0, 0}, kRed},
        {{1, 1}, kBlack},
        {{2, 2}, kRed},
        {{38, 1}, kBlack},
        {{39, 0}, {0, 255, 0}},
        {{1, 28}, kBlack},
        {{0, 29}, kBlue},
        {{38, 28}, kBlack},
        {{39, 29}, {255, 255, 0}},
        {{20, 1}, {128, 128, 128}},
        {{1, 15}, {128, 128, 128}},
        {{5, 15}, kWhite},
        {{20, 15}, {0, 255, 255}},
        {{34, 15}, {255, 0, 255}}}},
      {L"hole",
       L"file='img/grid.png' corner='3,3,3,3' hole='true'",
       {{{1, 1}, kBlack},
        {{0, 0}, kRed},
        {{20, 1}, {128, 128, 128}},
        {{20, 15}, {10, 20, 30}},
        {{5, 15}, {10, 20, 30}}}},
      {L"x-tiled",
       L"file='img/grid.png' corner='3,3,3,3' xtiled='true'",
       {{{3, 15}, kWhite},
        {{4, 15}, {0, 255, 255}},
        {{5, 15}, {255, 0, 255}},
        {{6, 15}, kWhite},
        {{7, 15}, {0, 255, 255}},
        {{36, 15}, kWhite},
        {{0, 0}, kRed}}},
      {L"source-and-dest",
       L"file='img/grid.png' source='0,0,3,3' dest='10,10,16,16'",
       {{{9, 9}, {10, 20, 30}}, {{10, 10}, kRed}, {{12, 12}, kBlack}, {{15, 15}, kRed}, {{16, 16}, {10, 20, 30}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    // 0x0A141E is the (10, 20, 30) the probes expect wherever nothing is drawn: the hole, and
    // outside the destination.
    Canvas canvas(40, 30, 0x0A141E);
    auto control = MakeControl(L"", UIRect{0, 0, 40, 30});
    // SetBkImage takes the same description string as the bkimage attribute.
    control->SetBkImage(c.image);
    control->Paint(canvas.dc(), UIRect{0, 0, 40, 30}, nullptr);
    canvas.Save(std::wstring(L"ninegrid-") + c.name);
    for (const auto& [point, colour] : c.probes)
      EXPECT_TRUE(Near(canvas.At(point.x, point.y), colour, 0)) << "at " << point.x << "," << point.y;
  }
}

TEST_F(SkinBlendTest, HalfTransparentPixelsAndFadeBlendAlike) {
  Canvas canvas(20, 20, 0xFFFFFF);
  // The 2 × 1 picture is stretched over 20 × 10, so the left half is translucent red and the right
  // half blue.
  auto plain = MakeControl(L"bkimage=\"img/half.png\"", UIRect{0, 0, 20, 10});
  auto faded = MakeControl(L"bkimage=\"file='img/half.png' fade='128'\"", UIRect{0, 10, 20, 20});
  plain->Paint(canvas.dc(), UIRect{0, 0, 20, 20}, nullptr);
  faded->Paint(canvas.dc(), UIRect{0, 0, 20, 20}, nullptr);
  canvas.Save(L"alpha-and-fade");
  EXPECT_TRUE(Near(canvas.At(4, 5), {255, 127, 127}));  // red at alpha 128 over white
  EXPECT_TRUE(Near(canvas.At(15, 5), kBlue));
  // Fade 128 halves the alpha again. Red at about alpha 64 over white leaves green and blue near
  // 191, and opaque blue at 128 leaves red and green near 127.
  EXPECT_TRUE(Near(canvas.At(4, 15), {255, 191, 191}));  // the same, faded to half
  EXPECT_TRUE(Near(canvas.At(15, 15), {127, 127, 255}));
}

TEST_F(SkinPaintTest, APictureWithDestSitsAtItsPlaceInTheControl) {
  // The check box of the setup window: a 14 × 14 picture at (0, 8) of a 20 × 30 control.
  Canvas canvas(40, 50, 0xFFFFFF);
  // The control's origin (10, 10) plus dest 0,8 puts the picture at (10, 18)-(24, 32): the red
  // marker at (10, 18), green up to (23, 31), and white at x = 24, y = 17 and y = 32.
  auto box = MakeControl(L"bkimage=\"file='img/checked.png' dest='0,8,14,22'\"", UIRect{10, 10, 30, 40});
  box->Paint(canvas.dc(), UIRect{0, 0, 40, 50}, nullptr);
  canvas.Save(L"checkbox-dest");
  EXPECT_TRUE(Near(canvas.At(10, 18), kRed, 0));
  EXPECT_TRUE(Near(canvas.At(11, 19), {0, 0xC0, 0}, 0));
  EXPECT_TRUE(Near(canvas.At(23, 31), {0, 0xC0, 0}, 0));
  EXPECT_TRUE(Near(canvas.At(24, 31), kWhite, 0));
  EXPECT_TRUE(Near(canvas.At(10, 17), kWhite, 0));
  EXPECT_TRUE(Near(canvas.At(10, 32), kWhite, 0));

  // A destination of no width (a progress bar at 0) draws nothing.
  auto empty = MakeControl(L"bkimage=\"file='img/checked.png' dest='0,0,0,14'\"", UIRect{0, 0, 40, 50});
  // (0, 0) and (1, 5) are where the picture's red marker and green would land if the zero-width
  // destination drew anything.
  empty->Paint(canvas.dc(), UIRect{0, 0, 40, 50}, nullptr);
  EXPECT_TRUE(Near(canvas.At(0, 0), kWhite, 0));
  EXPECT_TRUE(Near(canvas.At(1, 5), kWhite, 0));
}

TEST_F(SkinPaintTest, PicturesFromTypedResourcesByNumberOrName) {
  CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
  // The text "301" finds the resource numbered 301; LOGO is found by name.
  const UIImagePtr byNumber = manager_.LookupImage(L"301", L"PNG");
  ASSERT_NE(byNumber, nullptr);
  EXPECT_EQ(byNumber->width, 3);
  EXPECT_EQ(byNumber->height, 2);
  // Pixels are read as 0xAARRGGBB row by row in a 3-pixel row. Index 2 is the first row's last
  // pixel and index 3 starts the second row.
  EXPECT_EQ(byNumber->pixels[2], 0xFF0000FFu);
  EXPECT_EQ(byNumber->pixels[3], 0x80808080u);  // white at alpha 128, premultiplied
  EXPECT_TRUE(byNumber->hasAlpha);
  EXPECT_NE(manager_.LookupImage(L"LOGO", L"PNG"), nullptr);
  // A number or name with no PNG resource answers null.
  EXPECT_EQ(manager_.LookupImage(L"302", L"PNG"), nullptr);
  EXPECT_EQ(manager_.LookupImage(L"PICTURE", L"PNG"), nullptr);

  Canvas canvas(3, 2, 0x000000);
  // res and restype in an image description use the same lookup.
  auto control = MakeControl(L"bkimage=\"res='301' restype='PNG'\"", UIRect{0, 0, 3, 2});
  control->Paint(canvas.dc(), UIRect{0, 0, 3, 2}, nullptr);
  EXPECT_TRUE(Near(canvas.At(0, 0), kRed, 0));
  // Premultiplied white at alpha 128 over black leaves 128 in each channel.
  EXPECT_TRUE(Near(canvas.At(0, 1), {128, 128, 128}));
  EXPECT_TRUE(Near(canvas.At(2, 1), {0x12, 0x34, 0x56}, 0));
}

TEST_F(SkinPaintTest, TextColourIgnoresAlphaAndAmpersandsStay) {
  Canvas canvas(200, 60, 0x000000);
  UIRect rect{0, 0, 200, 60};
  // The colour's alpha byte is 0, yet more than 100 pixels come out pure white: the alpha of a
  // text colour is ignored.
  CSkinRenderer::DrawPlainText(canvas.dc(), manager_, rect, L"HIH", 0x00FFFFFF, 0, kTextSingleLine);
  canvas.Save(L"white-text");
  EXPECT_GT(Cores(canvas, rect, kWhite, 0).size(), 100u);

  UIRect withAmpersand{0, 0, 1000, 100};
  UIRect without{0, 0, 1000, 100};
  // kTextCalcRect measures into the rectangle instead of drawing. The wider result for "A&B" shows
  // that the ampersand takes space as a character.
  CSkinRenderer::DrawPlainText(canvas.dc(), manager_, withAmpersand, L"A&B", 0, 0, kTextSingleLine | kTextCalcRect);
  CSkinRenderer::DrawPlainText(canvas.dc(), manager_, without, L"AB", 0, 0, kTextSingleLine | kTextCalcRect);
  EXPECT_GT(withAmpersand.Width(), without.Width());  // the '&' is drawn, not a prefix

  // "%{3}" is replaced by string 3 before measuring, so both rectangles come out equal.
  CWindowManagerUI::SetMultiLanguageString(3, L"Wide text");
  UIRect token{0, 0, 1000, 100};
  UIRect text{0, 0, 1000, 100};
  CSkinRenderer::DrawPlainText(canvas.dc(), manager_, token, L"%{3}", 0, 0, kTextSingleLine | kTextCalcRect);
  CSkinRenderer::DrawPlainText(canvas.dc(), manager_, text, L"Wide text", 0, 0, kTextSingleLine | kTextCalcRect);
  EXPECT_EQ(token, text);
}

TEST_F(SkinPaintTest, ColouredWordsShareTheLineOfThePlainWords) {
  Canvas canvas(900, 80, 0xFFFFFF);
  UIRect rect{10, 10, 890, 70};
  int links = 0;
  // {c #AARRGGBB}…{/c} colours the words it encloses. No link arrays are passed and the count is
  // 0.
  CSkinRenderer::DrawMarkupText(canvas.dc(), manager_, rect, L"Hello world {c #FF4858EC}three more words{/c}",
                                0xFF000000, nullptr, nullptr, links, 0, kTextSingleLine);
  canvas.Save(L"markup-colour");
  // The tolerances take in the antialiased pixels near each colour without mixing up the two
  // groups.
  const std::vector<UIPoint> plain = Cores(canvas, rect, kBlack, 60);
  const std::vector<UIPoint> coloured = Cores(canvas, rect, {0x48, 0x58, 0xEC}, 40);
  ASSERT_GT(plain.size(), 200u);
  ASSERT_GT(coloured.size(), 200u);
  const auto extent = [](const std::vector<UIPoint>& points) {
    // Unlike a half-open box, right and bottom hold the last pixel found. That is enough, since
    // the two boxes are only compared with each other.
    UIRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const UIPoint& p : points) {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
    return box;
  };
  const UIRect a = extent(plain);
  const UIRect b = extent(coloured);
  EXPECT_LT(a.right, b.left);                   // the coloured words follow the plain ones
  EXPECT_LE(std::abs(a.top - b.top), 1);        // with ascenders at the same height
  EXPECT_LE(std::abs(a.bottom - b.bottom), 1);  // and on the same baseline
}

TEST_F(SkinPaintTest, LinksAreCollectedAndTheOneUnderTheMouseIsDrawnHovered) {
  // Link colours come from window attributes and apply to {a} markup.
  manager_.SetWindowAttribute(L"linkfontcolor", L"#FF0000FF");
  manager_.SetWindowAttribute(L"linkhoverfontcolor", L"#FFFF0000");
  UIRect links[2];
  CUIString targets[2];
  // count is both ways: on entry the room in links and targets (2), on return the number of links
  // found.
  int count = 2;
  Canvas canvas(600, 70, 0xFFFFFF);
  UIRect rect{0, 0, 600, 70};
  CSkinRenderer::DrawMarkupText(canvas.dc(), manager_, rect, L"go {a https://example.invalid/}there{/a} now",
                                0xFF000000, links, targets, count, 0, kTextSingleLine);
  canvas.Save(L"link");
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::wstring(targets[0]), L"https://example.invalid/");
  // The unused second slot keeps its empty target.
  EXPECT_TRUE(targets[1].IsEmpty());
  const std::vector<UIPoint> blue = Cores(canvas, rect, kBlue, 40);
  ASSERT_GT(blue.size(), 100u);
  // Every blue pixel lies inside the reported rectangle, so it bounds the drawn link.
  for (const UIPoint& p : blue) EXPECT_TRUE(links[0].Contains(p)) << p.x << "," << p.y;

  // The mouse point lies inside the link. The next draw picks the hover colour from the manager's
  // mouse position, turning all of the blue to red.
  manager_.SetMousePos(UIPoint{links[0].left + 2, links[0].top + 2});
  Canvas hovered(600, 70, 0xFFFFFF);
  CSkinRenderer::DrawMarkupText(hovered.dc(), manager_, rect, L"go {a https://example.invalid/}there{/a} now",
                                0xFF000000, links, targets, count, 0, kTextSingleLine);
  hovered.Save(L"link-hovered");
  EXPECT_GT(Cores(hovered, rect, kRed, 40).size(), 100u);
  EXPECT_EQ(Cores(hovered, rect, kBlue, 40).size(), 0u);
}

TEST_F(SkinBlendTest, CaptureShowsWhatLiesBeneathWithTheColourOver) {
  // A rounded root: its clip must follow the capture's shifted origin.
  auto root = new CControlUI;
  root->SetAttributeList(L"bkcolor=\"#FFFF0000\" borderround=\"20,20\"");
  manager_.AttachRoot(root);
  root->SetPos(UIRect{0, 0, 100, 100}, false);
  // The bitmap is 20 × 10: what the root paints beneath, with the colour over it. Half white over
  // red gives (255, 128, 128), and pixels[199] is its last pixel.
  HBITMAP captured =
      static_cast<HBITMAP>(CSkinRenderer::CaptureBitmap(manager_, UIRect{10, 20, 30, 30}, nullptr, 0x80FFFFFF));
  ASSERT_NE(captured, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(captured, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 20);
  EXPECT_EQ(info.bmHeight, 10);
  const auto* pixels = static_cast<const uint32_t*>(info.bmBits);
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(Near(pixels[0] & 0xFFFFFF, {255, 128, 128}));  // half-transparent white over red
  EXPECT_TRUE(Near(pixels[199] & 0xFFFFFF, {255, 128, 128}));
  DeleteObject(captured);

  // At the rounded corner: outside it only the colour, inside it the root too.
  captured = static_cast<HBITMAP>(CSkinRenderer::CaptureBitmap(manager_, UIRect{0, 0, 10, 10}, nullptr, 0x80FFFFFF));
  ASSERT_NE(captured, nullptr);
  GetObjectW(captured, sizeof(info), &info);
  // (0, 0) lies outside the 20-pixel rounding, so only half white over black shows. (9, 9),
  // pixels[99], lies inside, where red is beneath.
  EXPECT_TRUE(Near(static_cast<const uint32_t*>(info.bmBits)[0] & 0xFFFFFF, {128, 128, 128}));
  EXPECT_TRUE(Near(static_cast<const uint32_t*>(info.bmBits)[99] & 0xFFFFFF, {255, 128, 128}));
  DeleteObject(captured);

  // Up to the stop control only: the root itself is the stop, so nothing beneath is painted.
  captured = static_cast<HBITMAP>(CSkinRenderer::CaptureBitmap(manager_, UIRect{10, 20, 30, 30}, root, 0x80FFFFFF));
  ASSERT_NE(captured, nullptr);
  GetObjectW(captured, sizeof(info), &info);
  // With the root as the stop, only the colour over black remains.
  EXPECT_TRUE(Near(static_cast<const uint32_t*>(info.bmBits)[0] & 0xFFFFFF, {128, 128, 128}));
  DeleteObject(captured);
}

// The scripts of the setup's languages, drawn in faces made with the default character set as
// the toolkit makes them: the faces the test world links (Noto) supply the glyphs, so no text
// shows as the boxes of missing glyphs. (Thai is left out: Wine shapes it with the chosen face's
// own glyphs only, and no installed face has both Latin and Thai; on Windows the faces the
// skins name carry Thai themselves.)
TEST_F(SkinPaintTest, TheLanguagesScriptsFindTheirGlyphs) {
  const struct {
    const wchar_t* name;
    const wchar_t* text;
  } scripts[] = {
      {L"arabic", L"\x0645\x0631\x062D\x0628\x0627 \x0628\x0627\x0644\x0639\x0627\x0644\x0645"},
      {L"chinese", L"\x5B89\x88DD\x7A0B\x5E8F\x4E0B\x8F09\x4E2D"},
      {L"japanese", L"\x30C0\x30A6\x30F3\x30ED\x30FC\x30C9\x4E2D"},
      {L"korean", L"\xB2E4\xC6B4\xB85C\xB4DC \xC911"},
  };
  const wchar_t* faces[] = {L"Tahoma", L"Microsoft YaHei"};
  for (const wchar_t* face : faces) {
    // Font id 1 is replaced for each face; DrawPlainText's font argument 1 selects it.
    manager_.AddFont(1, face, 24, false, false, false);
    for (const auto& script : scripts) {
      SCOPED_TRACE(std::string(script.name, script.name + wcslen(script.name)) + " in " +
                   std::string(face, face + wcslen(face)));
      // The text with each letter replaced by one no face has: what missing glyphs look like.
      std::wstring missing(script.text);
      for (wchar_t& ch : missing)
        if (ch != L' ') ch = L'\xE000';
      Canvas text(400, 40, 0xFFFFFF);
      Canvas boxes(400, 40, 0xFFFFFF);
      UIRect rect{0, 0, 400, 40};
      CSkinRenderer::DrawPlainText(text.dc(), manager_, rect, script.text, 0xFF000000, 1, kTextSingleLine);
      CSkinRenderer::DrawPlainText(boxes.dc(), manager_, rect, missing.c_str(), 0xFF000000, 1, kTextSingleLine);
      text.Save(std::wstring(L"script-") + script.name + L"-" + face);
      // Inked pixels are those that are not pure white.
      const size_t inked = 400 * 40 - Cores(text, rect, kWhite, 0).size();
      size_t different = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x) different += text.At(x, y) != boxes.At(x, y);
      EXPECT_GT(inked, 100u);
      // If the real text also fell back to missing-glyph boxes, the two canvases would nearly
      // match. Differing in more than half as many pixels as are inked rules that out.
      EXPECT_GT(different, inked / 2);
    }
  }
}

}  // namespace
