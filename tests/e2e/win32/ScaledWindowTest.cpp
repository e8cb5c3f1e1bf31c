// The setup's window at the display scales users run: 100, 125, 150 and 200 % (96, 120, 144 and
// 192 DPI), in English and Arabic. The window is the skin's size times the scale, real clicks
// find the controls where the scale puts them, and at 200 % the logo is the double-size drawing
// itself, pixel for pixel, not the small one enlarged. The pictures stay under
// build/<preset>/scaled/ for people to look at.
//
// Every program started while a test has the world at another scale runs at that scale, so the
// suite runs alone in its world.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/Encoding.h"
#include "skin_ui/core/UIScale.h"
#include "skin_ui/draw/ImageDecoder.h"
#include "tests/skin_ui/win32/RealInput.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tests/support/win32/DisplayScale.h"
#include "tests/support/win32/Processes.h"
#include "tests/Window/win32/PreviewRects.h"
#include "tests/e2e/win32/StartFromUnix.h"

namespace {

using previewrects::PreviewRects;
using SkinUI::UIScale;

constexpr DWORD kStartMs = 60000;
constexpr int kSkinWidth = 650, kSkinHeight = 360, kPanelHeight = 75;

std::wstring TitleIn(const std::wstring& language) {
  return language == L"Arabic" ? L"إعداد Vandrel Data Recovery" : L"Vandrel Data Recovery Setup";
}

SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

// What the display shows of the window's client area, as 0x00RRGGBB values row by row.
std::vector<uint32_t> ClientPixels(HWND window, SIZE& size) {
  size = ClientSize(window);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint32_t> pixels;
  if (bitmap) {
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    BitBlt(memory, 0, 0, size.cx, size.cy, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* data = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(size.cx) * size.cy; ++i) pixels.push_back(data[i] & 0xFFFFFF);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
  return pixels;
}

SkinUI::UIPixelImage SkinPicture(const std::wstring& name) {
  const std::string bytes =
      testsupport::ReadFileBytes(encoding::Utf8ToWide(NEXVALE_SOURCE_DIR) + L"\\resources\\skin\\img\\" + name);
  SkinUI::UIPixelImage picture;
  std::wstring error;
  EXPECT_TRUE(SkinUI::DecodeImageBytes(bytes.data(), bytes.size(), 0, picture, error)) << encoding::WideToUtf8(error);
  return picture;
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

class ScaledWindowTest : public ::testing::TestWithParam<std::tuple<UINT, const wchar_t*>> {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(testsupport::WorldIsUp(why)) << why;
    // The setup of the case before is ended as its case ends, but may still be going: a second
    // setup would hand over to it and end.
    EXPECT_TRUE(realinput::PumpUntil(
        [] {
          return testsupport::CountWindows(TitleIn(L"English")) + testsupport::CountWindows(TitleIn(L"Arabic")) == 0;
        },
        20000))
        << "the setup of the case before is still there";
  }

  // Starts the local setup at `dpi` and waits for its first page in front.
  void Start(UINT dpi, const std::wstring& language) {
    const std::wstring executable = testsupport::BuildBinFolder() + L"VandrelSetup-local.exe";
    if (language == L"Arabic") {
      // Wine takes the interface language from the Unix locale, which only a Unix parent sets.
      testsupport::ScopedUserScale scale;
      ASSERT_TRUE(scale.Set(dpi));
      window_ = e2e::StartFromUnix(setup_, executable, L"LC_ALL=ar_SA.UTF-8", TitleIn(language), kStartMs);
      ASSERT_NE(window_, nullptr);
    } else {
      ASSERT_TRUE(testsupport::StartAtDpi(setup_, executable, L"", dpi, kStartMs));
      window_ = testsupport::WaitForWindow(TitleIn(language), kStartMs);
      ASSERT_NE(window_, nullptr) << "no setup window";
    }
    ASSERT_TRUE(setup_.WaitUntilIdle(kStartMs));
    ASSERT_TRUE(realinput::WaitForeground(window_, 10000));
  }

  void Photograph(const std::wstring& name) {
    const std::wstring folder = testsupport::BuildBinFolder() + L"..\\scaled\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    realinput::PumpUntil([] { return false; }, 300);  // let the last change paint
    EXPECT_TRUE(realinput::PhotographWindow(window_, folder + name + L".png"));
  }

  testsupport::ChildProcess setup_;
  HWND window_ = nullptr;
};

TEST_P(ScaledWindowTest, TheWindowIsTheSkinTimesTheScaleAndClicksFindItsControls) {
  const auto [dpi, languageName] = GetParam();
  const std::wstring language = languageName;
  const UIScale scale(dpi);
  ASSERT_NO_FATAL_FAILURE(Start(dpi, language));
  const std::wstring name = language + L"-" + std::to_wstring(dpi) + L"dpi";

  const SIZE size = ClientSize(window_);
  EXPECT_NEAR(size.cx, scale.Px(kSkinWidth), 1);
  EXPECT_NEAR(size.cy, scale.Px(kSkinHeight), 1);
  Photograph(L"first-page-" + name);

  // The customise box where the scale puts it opens the panel, which grows the window by its
  // scaled height.
  const auto rects = PreviewRects(L"main", language, 0, {}, static_cast<int>(dpi));
  const auto fold = rects.find(L"chk_fold");
  ASSERT_NE(fold, rects.end());
  POINT at{(fold->second.left + fold->second.right) / 2, (fold->second.top + fold->second.bottom) / 2};
  ClientToScreen(window_, &at);
  ASSERT_TRUE(realinput::ClickAt(at.x, at.y));
  const int open = scale.Px(kSkinHeight) + scale.Px(kPanelHeight);
  EXPECT_TRUE(realinput::PumpUntil([&] { return std::abs(ClientSize(window_).cy - open) <= 1; }, 5000))
      << ClientSize(window_).cy << " instead of " << open;
  Photograph(L"first-page-customise-" + name);

  if (dpi == 192) {
    // The logo at 200 % is the double-size drawing as drawn: every pixel where it is opaque
    // shows its colour. The small drawing enlarged would differ there (the check is sharp
    // enough: the two drawings differ in many such pixels).
    const SkinUI::UIPixelImage sharp = SkinPicture(L"logo@2x.png");
    const SkinUI::UIPixelImage small = SkinPicture(L"logo.png");
    ASSERT_EQ(sharp.width, small.width * 2);
    ASSERT_EQ(sharp.height, small.height * 2);
    const auto logo = rects.find(L"logo");
    ASSERT_NE(logo, rects.end());
    ASSERT_EQ(logo->second.right - logo->second.left, sharp.width);
    SIZE shot{};
    const std::vector<uint32_t> screen = ClientPixels(window_, shot);
    ASSERT_EQ(screen.size(), static_cast<size_t>(shot.cx) * shot.cy);
    int opaque = 0, matching = 0, differingFromSmall = 0;
    for (int y = 0; y < sharp.height; ++y) {
      for (int x = 0; x < sharp.width; ++x) {
        const uint32_t drawn = sharp.pixels[static_cast<size_t>(y) * sharp.width + x];
        if (drawn >> 24 != 0xFF) continue;
        ++opaque;
        const uint32_t shown = screen[static_cast<size_t>(logo->second.top + y) * shot.cx + logo->second.left + x];
        if (Near(shown, drawn, 3)) ++matching;
        const uint32_t enlarged = small.pixels[static_cast<size_t>(y / 2) * small.width + x / 2];
        if (!Near(enlarged, drawn, 24)) ++differingFromSmall;
      }
    }
    ASSERT_GT(opaque, sharp.width * sharp.height / 4);
    EXPECT_GE(matching, opaque * 99 / 100) << matching << " of " << opaque << " opaque logo pixels as drawn";
    EXPECT_GT(differingFromSmall, opaque / 50) << "the double-size logo is the small one enlarged";
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWindowTest,
                         ::testing::Combine(::testing::Values(96u, 120u, 144u, 192u),
                                            ::testing::Values(L"English", L"Arabic")),
                         [](const auto& info) {
                           return encoding::WideToUtf8(std::get<1>(info.param)) + "_" +
                                  std::to_string(std::get<0>(info.param)) + "dpi";
                         });

}  // namespace
