// The window manager with a real native window: window attributes from the skin, fonts with
// real handles, the notification wake-up message.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "skin_ui/core/UIMessages.h"
#include "skin_ui/host/DialogBuilder.h"
#include "skin_ui/window/ContainerUI.h"
#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace {

using namespace SkinUI;

// Each test gets a real top-level window and a manager bound to it. TearDown destroys the window
// before resetting the manager's shared resources, so nothing one test created carries into the
// next.
class NativeWindowSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // STATIC is a class the system registers, so no window class is needed. The 100 × 100 start
    // size is what the first test expects the skin's size to replace.
    window_ = CreateWindowExW(0, L"STATIC", L"skin test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    // Unlike the paint tests' Init(nullptr), the manager gets a window handle here, so size
    // changes, invalidation and wake-up posts reach a native window.
    manager_.Init(window_);
  }
  void TearDown() override {
    DestroyWindow(window_);
    CWindowManagerUI::ResetSharedResources();
  }
  HWND window_ = nullptr;
  CWindowManagerUI manager_;
};

TEST_F(NativeWindowSkinTest, WindowAttributesOfTheSkinReachTheNativeWindow) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(
      L"<Window size=\"300,200\" caption=\"0,0,0,38\" bordersize=\"1\">"
      L"<Control/></Window>",
      nullptr, nullptr, &manager_);
  ASSERT_NE(root, nullptr);
  RECT client{};
  GetClientRect(window_, &client);
  // The client area, not the outer rectangle, is what becomes 300 × 200; the frame of
  // WS_OVERLAPPEDWINDOW is added around it.
  EXPECT_EQ(client.right - client.left, 300);
  EXPECT_EQ(client.bottom - client.top, 200);
  EXPECT_EQ(manager_.GetCaptionRect(), (UIRect{0, 0, 0, 38}));
  // bordersize is still readable back as its own text through the custom attributes.
  EXPECT_EQ(std::wstring(manager_.GetWindowCustomAttribute(L"bordersize")), L"1");
  manager_.AttachRoot(root);
  // With a root, a new size is only stored.
  manager_.SetWindowAttribute(L"size", L"400,300");
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right - client.left, 300);
  // The new size is kept as the initial size that GetInitSize answers, while the client area stays
  // 300 wide.
  EXPECT_EQ(manager_.GetInitSize().cx, 400);
}

TEST_F(NativeWindowSkinTest, FontsAreCreatedFromTheirDescription) {
  // Forty characters, more than the 32 that LOGFONTW's lfFaceName holds; the check on the second
  // font expects 31 of them plus the terminator.
  const std::wstring longFace(40, L'G');
  // The three flags are bold, underline and italic, as the LOGFONT checks below read them back.
  const UIFontInfo* bold = manager_.AddFont(0, L"Tahoma", 14, true, true, false);
  const UIFontInfo* longName = manager_.AddFont(1, longFace.c_str(), 12, false, false, true);
  ASSERT_NE(bold->handle, nullptr);
  ASSERT_NE(longName->handle, nullptr);
  LOGFONTW lf{};
  ASSERT_NE(GetObjectW(static_cast<HFONT>(bold->handle), sizeof(lf), &lf), 0);
  // A negative height asks GDI for a character height of 14 pixels rather than a cell height.
  EXPECT_EQ(lf.lfHeight, -14);
  EXPECT_GE(lf.lfWeight, FW_BOLD);
  EXPECT_TRUE(lf.lfUnderline);
  EXPECT_FALSE(lf.lfItalic);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Tahoma");
  ASSERT_NE(GetObjectW(static_cast<HFONT>(longName->handle), sizeof(lf), &lf), 0);
  EXPECT_EQ(std::wstring(lf.lfFaceName), std::wstring(31, L'G'));
  EXPECT_TRUE(lf.lfItalic);
  EXPECT_EQ(manager_.GetFont(0), bold->handle);
  const UITextMetrics metrics = manager_.GetFontMetrics(0);
  EXPECT_TRUE(metrics.measured);
  EXPECT_GE(metrics.height, 14);
  // The metrics are taken from the font itself: the line height is exactly ascent plus descent.
  EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
  EXPECT_EQ(manager_.GetFont(5), nullptr);  // no such font and no default yet
  // Once a default font exists, an id with no font of its own falls back to its handle.
  const UIFontInfo* fallback = manager_.SetDefaultFont(L"Arial", 12, false, false, false);
  EXPECT_EQ(manager_.GetFont(5), fallback->handle);
}

TEST_F(NativeWindowSkinTest, QueuedNotificationsPostOneWakeUpUntilDelivered) {
  auto* root = new CControlUI;
  manager_.AttachRoot(root);
  MSG msg;
  // Drains any wake-up already queued for the window, so the count below starts from nothing.
  while (PeekMessageW(&msg, window_, kMsgNotifyWakeUp, kMsgNotifyWakeUp, PM_REMOVE)) {
  }
  manager_.SendNotification(root, L"timer", 0, 0, true);
  manager_.SendNotification(root, L"click", 0, 0, true);
  int posted = 0;
  while (PeekMessageW(&msg, window_, kMsgNotifyWakeUp, kMsgNotifyWakeUp, PM_REMOVE)) ++posted;
  EXPECT_EQ(posted, 1);
  // Delivering empties the queue and clears the pending state, so the next queued notification
  // posts a fresh wake-up.
  manager_.DeliverQueuedNotifications();
  manager_.SendNotification(root, L"timer", 0, 0, true);
  posted = 0;
  while (PeekMessageW(&msg, window_, kMsgNotifyWakeUp, kMsgNotifyWakeUp, PM_REMOVE)) ++posted;
  EXPECT_EQ(posted, 1);
}

TEST_F(NativeWindowSkinTest, SkinFromATypedResourceIncludesResourcesOfTheSameType) {
  // Resources are searched in this test program's own module.
  CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
  CDialogBuilder builder;
  // A numbered resource of type "xml"; the row's two children below come from what it includes.
  CControlUI* root = builder.Create(SkinRef(200u), L"xml", nullptr, &manager_);
  ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
  manager_.AttachRoot(root);
  auto* row = static_cast<CContainerUI*>(manager_.FindControl(L"row"));
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->GetCount(), 2);
  EXPECT_EQ(row->GetItemAt(1)->GetFixedWidth(), 10);
  EXPECT_EQ(builder.Create(SkinRef(202u), L"xml", nullptr, &manager_), nullptr);
}

TEST_F(NativeWindowSkinTest, InvalidationIsClippedByTheAncestors) {
  // Shown without taking activation, so the test does not depend on which window is in front.
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  manager_.SetWindowAttribute(L"size", L"200,200");
  auto* root = new CContainerUI;
  auto* box = new CContainerUI;
  auto* child = new CControlUI;
  root->Add(box);
  box->Add(child);
  manager_.AttachRoot(root);
  root->SetPos(UIRect{0, 0, 200, 200}, false);
  box->SetPos(UIRect{10, 10, 60, 60}, false);
  // The child reaches to (120, 120), well past its parent's right and bottom edges at 60.
  child->SetPos(UIRect{40, 40, 120, 120}, false);
  ValidateRect(window_, nullptr);
  child->Invalidate();
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(window_, &update, FALSE));
  // The update region is the child's rectangle cut by the box: (40, 40)-(60, 60). The root's 200 ×
  // 200 cuts nothing more.
  EXPECT_EQ(update.left, 40);
  EXPECT_EQ(update.top, 40);
  EXPECT_EQ(update.right, 60);
  EXPECT_EQ(update.bottom, 60);

  ValidateRect(window_, nullptr);
  box->SetVisible(false);
  // Clears whatever hiding the box itself invalidated, so only the child's Invalidate could leave
  // an update region.
  ValidateRect(window_, nullptr);
  child->Invalidate();  // hidden with its parent: nothing to repaint
  EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
}

}  // namespace
