// Showing a skin at a display scale: the rounding of lengths, the smooth resizing of pictures,
// a skin laid out at a scale and laid out again when the window's scale changes, and the
// double-size drawing of a picture chosen from 150 % up.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/core/UIScale.h"
#include "skin_ui/draw/PictureResize.h"
#include "skin_ui/host/DialogBuilder.h"
#include "skin_ui/window/ContainerUI.h"
#include "skin_ui/window/ImageCache.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "tests/skin_ui/ImageFixtures.h"
#include "tests/support/ZipBuilder.h"

namespace {

using namespace SkinUI;

TEST(UIScaleTest, EachLengthIsRoundedToTheNearestDevicePixelAndBack) {
  const struct {
    uint32_t dpi;
    int32_t length;
    int32_t pixels;
  } cases[] = {
      {96, 75, 75},    {120, 75, 94},   {144, 75, 113}, {168, 75, 131}, {192, 75, 150},
      {120, 2, 3},     {120, 1, 1},     {144, 1, 2},    {144, -3, -5},  {120, -2, -3},
      {144, 650, 975}, {192, 360, 720}, {120, 0, 0},    {288, 7, 21},   {144, 9999, 14999},
  };
  for (const auto& c : cases) {
    const UIScale scale(c.dpi);
    EXPECT_EQ(scale.Px(c.length), c.pixels) << c.dpi << " DPI, " << c.length;
    EXPECT_EQ(scale.Skin(c.pixels), c.length) << c.dpi << " DPI, " << c.pixels;
  }
  // Rounding back never drifts: a float control's place is stored in skin pixels.
  for (const uint32_t dpi : {96u, 110u, 120u, 144u, 168u, 192u, 240u})
    for (int32_t length = -400; length <= 400; ++length)
      ASSERT_EQ(UIScale(dpi).Skin(UIScale(dpi).Px(length)), length) << dpi << " DPI, " << length;
  EXPECT_EQ(UIScale(960).Px(INT32_MAX), INT32_MAX);  // saturates
  EXPECT_EQ(UIScale(0).Dpi(), 96u);
  EXPECT_EQ(UIScale(5000).Dpi(), 96u);
  const struct {
    uint32_t dpi;
    int picture;
  } pictures[] = {{96, 1}, {120, 1}, {143, 1}, {144, 2}, {168, 2}, {192, 2}, {288, 2}};
  for (const auto& p : pictures) EXPECT_EQ(UIScale(p.dpi).PictureScale(), p.picture) << p.dpi;
}

UIPixelImage Row(const std::vector<uint32_t>& pixels, int32_t height = 1) {
  UIPixelImage picture;
  picture.width = static_cast<int32_t>(pixels.size());
  picture.height = height;
  for (int32_t y = 0; y < height; ++y) picture.pixels.insert(picture.pixels.end(), pixels.begin(), pixels.end());
  return picture;
}

uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }

TEST(PictureResizeTest, EnlargedEdgesBlendAndReducedLinesKeepTheirShare) {
  // A hard edge, black to white, enlarged 1.25 times: the step becomes a ramp that keeps the
  // ends and never turns back.
  const UIPixelImage edge = ResizePicture(Row({0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}), 5, 1);
  ASSERT_EQ(edge.pixels.size(), 5u);
  EXPECT_EQ(edge.pixels.front(), 0xFF000000u);
  EXPECT_EQ(edge.pixels.back(), 0xFFFFFFFFu);
  bool between = false;
  for (size_t i = 1; i < edge.pixels.size(); ++i) {
    EXPECT_GE(Red(edge.pixels[i]), Red(edge.pixels[i - 1]));
    between = between || (Red(edge.pixels[i]) > 0 && Red(edge.pixels[i]) < 255);
  }
  EXPECT_TRUE(between) << "an enlarged edge that only steps is the nearest pixel's, not smooth";

  // One-pixel lines reduced to half: every new pixel is their mean, none is dropped.
  const UIPixelImage lines = ResizePicture(Row({0xFFFF0000, 0xFF000000, 0xFFFF0000, 0xFF000000}, 4), 2, 2);
  ASSERT_EQ(lines.pixels.size(), 4u);
  for (const uint32_t pixel : lines.pixels) EXPECT_NEAR(static_cast<int>(Red(pixel)), 128, 1);

  // Translucent pixels stay premultiplied (no colour above its alpha) at any size.
  UIPixelImage mixed = Row({0x80800000, 0x00000000, 0xFF00FF00, 0x40004040, 0xFFFFFFFF}, 3);
  for (const auto& [width, height] : {std::pair{7, 4}, {3, 2}, {1, 1}, {13, 9}}) {
    const UIPixelImage resized = ResizePicture(mixed, width, height);
    ASSERT_EQ(resized.pixels.size(), static_cast<size_t>(width * height));
    for (const uint32_t pixel : resized.pixels) {
      const uint32_t alpha = pixel >> 24;
      EXPECT_LE(Red(pixel), alpha);
      EXPECT_LE((pixel >> 8) & 0xFF, alpha);
      EXPECT_LE(pixel & 0xFF, alpha);
    }
  }
  EXPECT_EQ(ResizePicture(mixed, 5, 3).pixels, mixed.pixels);
  EXPECT_TRUE(ResizePicture(mixed, 0, 3).pixels.empty());
  EXPECT_TRUE(ResizePicture(mixed, kMaxImageSide + 1, 1).pixels.empty());
  EXPECT_TRUE(ResizePicture(UIPixelImage{}, 2, 2).pixels.empty());
}

using skintest::SolidPng;

class ScaledSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "both" has a double-size drawing (green) beside its own (red); "single" has none.
    const std::string zip = testsupport::ZipBuilder()
                                .File("img/both.png", SolidPng(4, 2, 255, 0, 0))
                                .File("img/both@2x.png", SolidPng(8, 4, 0, 255, 0))
                                .File("img/single.png", SolidPng(4, 2, 0, 0, 255))
                                .Build();
    ASSERT_TRUE(SetSkinArchiveMemory(zip.data(), zip.size()));
  }
  void TearDown() override {
    ResetSkinSource();
    CWindowManagerUI::ResetSharedResources();
  }
  void Build(uint32_t dpi) {
    manager_.Init(nullptr);
    manager_.SetScale(UIScale(dpi));
    // The builder gives a window element's attributes to a manager with a native window only.
    manager_.SetWindowAttribute(L"size", L"200,100");
    manager_.SetWindowAttribute(L"caption", L"0,0,0,30");
    manager_.SetWindowAttribute(L"mininfo", L"100,50");
    CControlUI* root = builder_.Create(
        L"<Window>"
        L"<VerticalLayout name=\"root\" inset=\"2,3,2,3\" childpadding=\"5\">"
        L"  <Control name=\"top\" height=\"25\" padding=\"4,0,4,0\"/>"
        L"  <Control name=\"rest\"/>"
        L"  <Control name=\"bottom\" height=\"11\" bkimage=\"file='img/single.png' dest='1,1,5,3'\"/>"
        L"  <Control name=\"free\" float=\"true\" pos=\"10,20,50,35\"/>"
        L"  <Control name=\"icon\" float=\"true\" bkimage=\"img/both.png\"/>"
        L"</VerticalLayout></Window>",
        nullptr, nullptr, &manager_);
    ASSERT_NE(root, nullptr) << builder_.GetLastErrorMessage();
    manager_.AttachRoot(root);
    LayOut();
  }
  void LayOut() {
    const UISize size = manager_.GetInitSize();
    manager_.UpdateLayout(UIRect{0, 0, size.cx, size.cy});
  }
  UIRect Pos(const wchar_t* name) {
    CControlUI* control = manager_.FindControl(name);
    return control ? control->GetPos() : UIRect{-1, -1, -1, -1};
  }

  CWindowManagerUI manager_;
  CDialogBuilder builder_;
};

TEST_F(ScaledSkinTest, TheSkinsLengthsAreLaidOutAtTheWindowsScale) {
  const struct {
    uint32_t dpi;
    UISize window;
    UIRect top, rest, bottom, free, icon;
  } cases[] = {
      {96, {200, 100}, {6, 3, 194, 28}, {2, 33, 198, 81}, {2, 86, 198, 97}, {10, 20, 50, 35}, {0, 0, 4, 2}},
      {144, {300, 150}, {9, 5, 291, 43}, {3, 51, 297, 120}, {3, 128, 297, 145}, {15, 30, 75, 53}, {0, 0, 6, 3}},
      {192, {400, 200}, {12, 6, 388, 56}, {4, 66, 396, 162}, {4, 172, 396, 194}, {20, 40, 100, 70}, {0, 0, 8, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
    Build(c.dpi);
    EXPECT_EQ(manager_.GetInitSize(), c.window);
    EXPECT_EQ(manager_.GetCaptionRect(), UIScale(c.dpi).Px(UIRect{0, 0, 0, 30}));
    EXPECT_EQ(manager_.GetMinInfo(), UIScale(c.dpi).Px(UISize{100, 50}));
    EXPECT_EQ(Pos(L"top"), c.top);
    EXPECT_EQ(Pos(L"rest"), c.rest);
    EXPECT_EQ(Pos(L"bottom"), c.bottom);
    EXPECT_EQ(Pos(L"free"), c.free);
    // Sized by its picture in skin pixels, whichever drawing of it the scale took.
    EXPECT_EQ(Pos(L"icon"), c.icon);
    EXPECT_EQ(manager_.FindControl(L"icon")->GetFixedWidth(), c.icon.Width());
  }
}

TEST_F(ScaledSkinTest, AChangeOfScaleLaysTheSameSkinOutAgainWithoutDrift) {
  Build(96);
  const UIRect free96 = Pos(L"free");
  const UIRect rest96 = Pos(L"rest");
  for (const uint32_t dpi : {120u, 168u, 144u, 96u, 192u, 96u}) {
    manager_.SetScale(UIScale(dpi));
    EXPECT_TRUE(manager_.IsUpdateNeeded());
    LayOut();
    const UIScale scale(dpi);
    // The float control stores its place back in skin pixels at every layout.
    EXPECT_EQ(Pos(L"free"), scale.Px(free96)) << dpi;
    EXPECT_EQ(Pos(L"rest").Width(), manager_.GetInitSize().cx - scale.Px(2) * 2) << dpi;
  }
  EXPECT_EQ(Pos(L"rest"), rest96);
}

TEST_F(ScaledSkinTest, TheDoubleSizeDrawingIsTakenFrom150PercentAndTheNearerOneResizedElsewhere) {
  const uint32_t green = 0xFF00FF00, red = 0xFFFF0000, blue = 0xFF0000FF;
  const struct {
    uint32_t dpi;
    const wchar_t* name;
    int32_t width, height;
    uint32_t colour;
  } cases[] = {
      {96, L"img/both.png", 4, 2, red},     {120, L"img/both.png", 5, 3, red},     // 1x enlarged
      {144, L"img/both.png", 6, 3, green},  {168, L"img/both.png", 7, 4, green},   // 2x reduced
      {192, L"img/both.png", 8, 4, green},  {192, L"img/single.png", 8, 4, blue},  // no 2x: 1x enlarged
      {288, L"img/both.png", 12, 6, green},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " DPI, " << testing::PrintToString(std::wstring(c.name)));
    manager_.Init(nullptr);
    manager_.SetScale(UIScale(c.dpi));
    const UIImagePtr picture = manager_.LookupImage(c.name);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->skinWidth, 4);
    EXPECT_EQ(picture->skinHeight, 2);
    // One colour stays that colour however it is resized.
    for (int32_t i = 0; i < picture->width * picture->height; ++i) ASSERT_EQ(picture->pixels[i], c.colour) << i;
  }
  // A change of scale lets the pictures go, to be loaded again for the new one.
  manager_.SetScale(UIScale(96));
  EXPECT_EQ(manager_.GetImage(L"img/both.png"), nullptr);
}

}  // namespace
