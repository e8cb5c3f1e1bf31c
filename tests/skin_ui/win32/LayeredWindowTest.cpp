// Layered windows, the caret drawn in them and colour adjustment, as the screen shows them: one
// small skin per feature, in front of a plain window of a known colour, sampled from the screen
// (not from the window's own buffer). Input is real (xdotool). Pictures of the screen go to
// build/<preset>/layered/ for people to look at.
//
// What Wine does with layered windows on the test display: without a compositing manager it
// shows the premultiplied pixels unblended and only cuts fully transparent ones out of the
// window's shape, so the constant-opacity case runs one. Child windows of a layered window (the
// native edit field) are not seen, as on Windows, so the edit's caret is the drawn one.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "tests/skin_ui/win32/PaintCanvas.h"
#include "tests/skin_ui/win32/RealInput.h"
#include "tests/skin_ui/win32/SkinTestWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ZipBuilder.h"

namespace {

using namespace SkinUI;
using realinput::PumpUntil;
using skintest::SkinTestWindow;
using skintest::paint::Near;
using skintest::paint::Picture;
using skintest::paint::Rgb;

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};

// The plain window behind the layered ones: 300 × 200 of blue at (200, 200).
constexpr wchar_t kBackgroundSkin[] = L"<Window size=\"300,200\"><VerticalLayout bkcolor=\"#FF0000FF\"/></Window>";

// A 100 × 100 green picture with a transparent 40 × 40 hole in its middle.
std::string HolePicture() {
  std::vector<uint32_t> pixels(100 * 100, 0xFF00FF00);
  for (int y = 30; y < 70; ++y)
    for (int x = 30; x < 70; ++x) pixels[static_cast<size_t>(y) * 100 + x] = 0;
  return Picture(100, 100, pixels);
}

// The screen's pixels of a rectangle, rows from the top.
struct ScreenShot {
  RECT area{};
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y - area.top) * (area.right - area.left) + (x - area.left)] & 0xFFFFFF;
  }
};

ScreenShot Grab(const RECT& area) {
  ScreenShot shot{area, {}};
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  uint32_t* bits = nullptr;
  HBITMAP bitmap = static_cast<HBITMAP>(native::CreatePixelBitmap(width, height, &bits));
  if (!bitmap) return shot;
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HDC screen = GetDC(nullptr);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  GdiFlush();
  shot.pixels.assign(bits, bits + static_cast<size_t>(width) * height);
  SelectObject(memory, old);
  DeleteDC(memory);
  native::DeletePixelBitmap(bitmap);
  return shot;
}

uint32_t ScreenPixel(int x, int y) { return Grab(RECT{x, y, x + 1, y + 1}).At(x, y); }

// A compositing manager on the test display for the life of the object. Windows always
// composites a layered window with what is behind it; X does so only while a compositing manager
// runs, and the test display runs none of its own. A shell starts it in the background and
// writes its process id into the run folder; it is ended by that id.
class Compositor {
 public:
  Compositor() {
    DWORD code = 0;
    DeleteFileW(PidFile().c_str());
    realinput::RunAndRead(
        L"/bin/sh -c \"/usr/bin/xcompmgr >/dev/null 2>&1 & echo $! > "
        L"\\\"$NEXVALE_TEST_RUN/compositor.pid\\\"\"",
        code, 5000);
    started_ = PumpUntil([] { return GetFileAttributesW(PidFile().c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000);
    // A moment to take the display over.
    PumpUntil([] { return false; }, 500);
  }
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;
  ~Compositor() {
    DWORD code = 0;
    if (started_)
      realinput::RunAndRead(L"/bin/sh -c \"kill $(cat \\\"$NEXVALE_TEST_RUN/compositor.pid\\\")\"", code, 5000);
  }
  bool Started() const { return started_; }

 private:
  static std::wstring PidFile() {
    wchar_t run[MAX_PATH] = {};
    GetEnvironmentVariableW(L"NEXVALE_TEST_RUN", run, MAX_PATH);
    return std::wstring(L"Z:") + run + L"/compositor.pid";
  }
  bool started_ = false;
};

class LayeredWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint32_t> red(8 * 8, 0xFFFF0000);
    const std::string zip = testsupport::ZipBuilder()
                                .File("img/hole.png", HolePicture())
                                .File("img/red.png", Picture(8, 8, red))
                                .File("img/plain-red.png", Picture(8, 8, red))
                                .Build();
    ASSERT_TRUE(SetSkinArchiveMemory(zip.data(), zip.size()));
    ASSERT_NE(background_.CreateAt(nullptr, 200, 200), nullptr);
    background_.Show();
    ASSERT_TRUE(PumpUntil([&] { return !background_.Seen(L"windowinit").empty(); }, 5000));
  }
  void TearDown() override {
    if (window_ && IsWindow(window_->Hwnd())) DestroyWindow(window_->Hwnd());
    DestroyWindow(background_.Hwnd());
    ResetSkinSource();
    CWindowManagerUI::ResetSharedResources();
  }
  // Opens `skin` at (250, 250) in front of the background and waits until the screen shows its
  // left-top pixel changed from the background's blue (the first layered update, or paint).
  void Open(const wchar_t* skin) {
    window_ = std::make_unique<SkinTestWindow>(skin);
    ASSERT_NE(window_->CreateAt(nullptr, 250, 250), nullptr);
    window_->Show();
    ASSERT_TRUE(realinput::WaitForeground(window_->Hwnd(), 5000));
    ASSERT_TRUE(PumpUntil([&] { return !window_->Seen(L"windowinit").empty(); }, 5000));
    Settle();
  }
  // Lets the window's timers and the display catch up.
  void Settle(int ms = 300) {
    PumpUntil([] { return false; }, ms);
  }
  // The screen at a client point of the window.
  uint32_t At(int x, int y) { return ScreenPixel(250 + x, 250 + y); }
  RECT ScreenRect() const {
    RECT r{};
    GetWindowRect(window_->Hwnd(), &r);
    return r;
  }
  void Photograph(const std::wstring& name) {
    const std::wstring folder = testsupport::BuildBinFolder() + L"..\\layered\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    // The window and the background around it.
    RECT around = ScreenRect();
    InflateRect(&around, 30, 30);
    const ScreenShot shot = Grab(around);
    const int width = around.right - around.left;
    const int height = around.bottom - around.top;
    std::vector<uint8_t> rgba;
    for (uint32_t p : shot.pixels)
      rgba.insert(rgba.end(),
                  {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255});
    testsupport::WriteFileBytes(folder + name + L".png", skintest::EncodePng(width, height, rgba));
  }
  CWindowManagerUI& Manager() { return window_->GetManager(); }

  SkinTestWindow background_{kBackgroundSkin};
  std::unique_ptr<SkinTestWindow> window_;
};

TEST_F(LayeredWindowTest, ConstantOpacityBlendsTheWindowOverWhatIsBehindIt) {
  realinput::Watchdog watchdog("the layered test", 60);
  const Compositor compositor;
  ASSERT_TRUE(compositor.Started()) << "xcompmgr (scripts/setup.sh installs it) did not start";
  ASSERT_NO_FATAL_FAILURE(
      Open(L"<Window size=\"120,80\" opacity=\"128\"><VerticalLayout bkcolor=\"#FFFF0000\"/></Window>"));
  Photograph(L"opacity-128");
  EXPECT_TRUE(Manager().IsLayered());
  EXPECT_TRUE(GetWindowLongPtrW(window_->Hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  // Red at 128 / 255 over blue.
  EXPECT_TRUE(Near(At(60, 40), Rgb{128, 0, 127}, 2));
  EXPECT_TRUE(Near(At(2, 2), Rgb{128, 0, 127}, 2));
}

TEST_F(LayeredWindowTest, TheLayeredImagesHoleShowsWhatIsBehind) {
  realinput::Watchdog watchdog("the layered test", 60);
  ASSERT_NO_FATAL_FAILURE(Open(L"<Window size=\"100,100\" layeredimage=\"img/hole.png\"><Control/></Window>"));
  Photograph(L"layered-image-hole");
  EXPECT_TRUE(Near(At(50, 50), kBlue, 0));  // the hole
  EXPECT_TRUE(Near(At(31, 31), kBlue, 0));
  EXPECT_TRUE(Near(At(10, 50), kGreen, 0));  // the picture
  EXPECT_TRUE(Near(At(29, 29), kGreen, 0));
  EXPECT_TRUE(Near(At(90, 90), kGreen, 0));
}

// Text is drawn without alpha; over a transparent window it must still be seen, opaque.
TEST_F(LayeredWindowTest, ALabelsTextIsOpaque) {
  realinput::Watchdog watchdog("the layered test", 60);
  ASSERT_NO_FATAL_FAILURE(
      Open(L"<Window size=\"160,60\" opacity=\"255\"><Font id=\"0\" name=\"Tahoma\" size=\"40\" bold=\"true\" "
           L"default=\"true\"/><VerticalLayout><Label name=\"text\" text=\"HHH\" textcolor=\"#FFFFFFFF\"/>"
           L"</VerticalLayout></Window>"));
  Photograph(L"label");
  const ScreenShot shot = Grab(ScreenRect());
  int white = 0;
  int blue = 0;
  int other = 0;
  for (int y = 250; y < 310; ++y)
    for (int x = 250; x < 410; ++x) {
      const uint32_t p = shot.At(x, y);
      if (Near(p, kWhite, 0))
        ++white;
      else if (Near(p, kBlue, 0))
        ++blue;
      else
        ++other;
    }
  // The strokes of three bold capitals at 40 pixels, in white; the rest of the window is a hole.
  EXPECT_GT(white, 300);
  EXPECT_GT(blue, 160 * 60 / 2);
  std::printf("label window: %d white, %d blue, %d edge pixels\n", white, blue, other);
}

TEST_F(LayeredWindowTest, AnInvalidatedButtonRepaintsOnTheNextRefreshTick) {
  realinput::Watchdog watchdog("the layered test", 60);
  ASSERT_NO_FATAL_FAILURE(
      Open(L"<Window size=\"100,60\" opacity=\"255\"><VerticalLayout bkcolor=\"#FFFFFFFF\">"
           L"<Button name=\"button\" height=\"60\" bkcolor=\"#FFFF0000\"/></VerticalLayout></Window>"));
  EXPECT_TRUE(Near(At(50, 30), kRed, 0));
  CControlUI* button = Manager().FindControl(L"button");
  ASSERT_NE(button, nullptr);
  button->SetBkColor(0xFF00FF00);
  // Nothing is painted until the refresh timer: the change waits in the dirty rectangle.
  EXPECT_FALSE(Manager().GetLayeredDirty().IsEmpty());
  // The refresh ticks this thread handles until the change is painted: counted, not timed, so a
  // busy machine that delivers them late changes nothing.
  int ticks = 0;
  const DWORD start = GetTickCount();
  while (!Manager().GetLayeredDirty().IsEmpty() && GetTickCount() - start < 5000) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_TIMER && msg.hwnd == window_->Hwnd() && msg.wParam == kLayeredRefreshTimer) ++ticks;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_TRUE(Manager().GetLayeredDirty().IsEmpty()) << "not painted within 5 s";
  EXPECT_EQ(ticks, 1) << "the first refresh tick after the change did not paint it";
  ASSERT_TRUE(PumpUntil([&] { return Near(At(50, 30), kGreen, 0); }, 5000));
  Photograph(L"button-repainted");
}

// Each text box in turn gets a click at the end of its text, as a user gives it the caret; then
// the screen of its rectangle is taken six times, half a blink (one phase of the caret) apart.
TEST_F(LayeredWindowTest, AnEditAndARichEditShowABlinkingCaret) {
  realinput::Watchdog watchdog("the layered test", 60);
  ASSERT_NO_FATAL_FAILURE(
      Open(L"<Window size=\"200,80\" opacity=\"255\"><Font id=\"0\" name=\"Tahoma\" size=\"16\" default=\"true\"/>"
           L"<VerticalLayout bkcolor=\"#FFFFFFFF\" inset=\"5,5,5,5\" childpadding=\"10\">"
           L"<Edit name=\"edit\" text=\"abc\" height=\"30\" textcolor=\"#FF000000\" nativebkcolor=\"#FF00FF00\"/>"
           L"<RichEdit name=\"rich\" text=\"abc\" height=\"30\" textcolor=\"#FF000000\" textpadding=\"4,4,4,4\"/>"
           L"</VerticalLayout></Window>"));
  const UINT blink = GetCaretBlinkTime();
  for (const wchar_t* name : {L"edit", L"rich"}) {
    SCOPED_TRACE(testing::Message() << "the " << (name[0] == L'e' ? "edit" : "rich edit"));
    CControlUI* box = Manager().FindControl(name);
    ASSERT_NE(box, nullptr);
    const UIRect pos = box->GetPos();
    POINT click{pos.right - 10, (pos.top + pos.bottom) / 2};
    ClientToScreen(window_->Hwnd(), &click);
    ASSERT_TRUE(realinput::XdotoolLater(L"mousemove " + std::to_wstring(click.x) + L" " + std::to_wstring(click.y) +
                                        L" click 1"));
    ASSERT_TRUE(PumpUntil([&] { return Manager().GetFocus() == box; }, 3000));
    Settle(500);
    const RECT area{pos.left + 250, pos.top + 250, pos.right + 250, pos.bottom + 250};
    std::vector<ScreenShot> shots;
    for (int i = 0; i < 6; ++i) {
      shots.push_back(Grab(area));
      if (i < 2) Photograph(std::wstring(name) + (i == 0 ? L"-caret-a" : L"-caret-b"));
      PumpUntil([] { return false; }, static_cast<int>(blink));
    }
    // The shots differ, and only in one column: the caret's, in the text area right of "abc".
    std::set<int> columns;
    int pixels = 0;
    for (size_t i = 1; i < shots.size(); ++i)
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
          if (shots[i].At(x, y) != shots[0].At(x, y)) {
            columns.insert(x);
            ++pixels;
          }
    std::printf("%ls, blink %u ms: %d differing pixels in %zu columns\n", name, blink, pixels, columns.size());
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_GT(*columns.begin(), area.left + 20);
    EXPECT_LT(*columns.begin(), area.right - 4);
    // The edit's native field (green) is open but never seen: what shows is the control's paint.
    int green = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) green += Near(shots[0].At(x, y), kGreen, 0) ? 1 : 0;
    EXPECT_EQ(green, 0);
  }
}

TEST_F(LayeredWindowTest, TheCaptionDragsTheWindowAndAButtonInTheBandStillClicks) {
  realinput::Watchdog watchdog("the layered test", 60);
  ASSERT_NO_FATAL_FAILURE(
      Open(L"<Window size=\"160,80\" opacity=\"255\" caption=\"0,0,0,40\"><VerticalLayout bkcolor=\"#FFFFFFFF\">"
           L"<HorizontalLayout height=\"40\"><Control/><Clicker name=\"band\" width=\"40\" bkcolor=\"#FFFF0000\"/>"
           L"</HorizontalLayout><Control/></VerticalLayout></Window>"));
  const RECT before = ScreenRect();
  const std::wstring from = std::to_wstring(before.left + 30) + L" " + std::to_wstring(before.top + 20);
  const std::wstring to = std::to_wstring(before.left + 70) + L" " + std::to_wstring(before.top + 50);
  ASSERT_TRUE(realinput::XdotoolLater(L"mousemove " + from + L" mousedown 1 sleep 0.3 mousemove " + to +
                                      L" sleep 0.3 mouseup 1"));
  PumpUntil([&] { return ScreenRect().left == before.left + 40; }, 5000);
  Settle();
  const RECT after = ScreenRect();
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_EQ(after.top, before.top + 30);
  // The layered picture moved with the window: white where it is now, blue where it was.
  EXPECT_TRUE(Near(ScreenPixel(after.left + 10, after.bottom - 10), kWhite, 0));
  EXPECT_TRUE(Near(ScreenPixel(before.left + 10, before.top + 10), kBlue, 0));
  Photograph(L"caption-dragged");

  ASSERT_TRUE(realinput::XdotoolLater(L"mousemove " + std::to_wstring(after.right - 20) + L" " +
                                      std::to_wstring(after.top + 20) + L" click 1"));
  PumpUntil([&] { return !window_->Seen(L"click").empty(); }, 5000);
  EXPECT_EQ(window_->Seen(L"click"), (std::vector<std::wstring>{L"click:band"}));
  EXPECT_EQ(ScreenRect().left, after.left);
}

TEST_F(LayeredWindowTest, AColourMarkedForAdjustmentFollowsTheHueSetting) {
  realinput::Watchdog watchdog("the layered test", 60);
  CWindowManagerUI::SetColorAdjustment(UIColorAdjustment{300, 100, 100});
  ASSERT_NO_FATAL_FAILURE(
      Open(L"<Window size=\"100,50\"><HorizontalLayout><Control bkcolor=\"#FFFF0000\" colorhsl=\"true\"/>"
           L"<Control bkcolor=\"#FFFF0000\"/></HorizontalLayout></Window>"));
  Photograph(L"colorhsl-hue-300");
  EXPECT_TRUE(Near(At(25, 25), kGreen, 0));  // red turned by 120 degrees
  EXPECT_TRUE(Near(At(75, 25), kRed, 0));    // not marked
}

TEST_F(LayeredWindowTest, ReloadImagesRecoloursAPictureLoadedForAdjustment) {
  realinput::Watchdog watchdog("the layered test", 60);
  ASSERT_NO_FATAL_FAILURE(
      Open(L"<Window size=\"100,50\"><HorizontalLayout><Control bkimage=\"file='img/red.png' hsl='true'\"/>"
           L"<Control bkimage=\"img/plain-red.png\"/></HorizontalLayout></Window>"));
  EXPECT_TRUE(Near(At(25, 25), kRed, 0));
  Photograph(L"hsl-image-before");
  CWindowManagerUI::SetColorAdjustment(UIColorAdjustment{300, 100, 100});
  Manager().ReloadImages();
  ASSERT_TRUE(PumpUntil([&] { return Near(At(25, 25), kGreen, 0); }, 2000));
  Photograph(L"hsl-image-after");
  EXPECT_TRUE(Near(At(75, 25), kRed, 0));
}

}  // namespace
