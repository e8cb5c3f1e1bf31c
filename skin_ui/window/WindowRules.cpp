/*
 * Window rules that need no windowing system: hit-testing a client point, centring a window inside
 * a work area, sizing a rounded region, and UIModalLoopState, which classes each modal-loop
 * message and keeps the close result and quit code for its accessors.
 */
#include "skin_ui/window/WindowRules.h"

#include "skin_ui/core/UIString.h"

namespace SkinUI {

namespace {

// Pressing these starts their own action, so they stay clickable inside the caption band.
bool IsClickable(const wchar_t* controlClass) {
  const CUIString name(controlClass);
  return name.CompareNoCase(L"Button") == 0 || name.CompareNoCase(L"Option") == 0 || name.CompareNoCase(L"Text") == 0;
}

}  // namespace

int ClassifyHitTest(UIPoint point, const UIRect& client, const UIRect& sizeBox, const UIRect& caption, bool maximized,
                    const wchar_t* controlClass) {
  // Sums run in 64 bits, so an edge plus a border width cannot overflow int32.
  const int64_t x = point.x;
  const int64_t y = point.y;
  if (!maximized) {
    const bool left = x < int64_t{client.left} + sizeBox.left;
    const bool right = x > int64_t{client.right} - sizeBox.right;
    // Top rows win over bottom ones when the two bands overlap. Example: with client {0,0,200,100}
    // and borders of 4, the point (2,1) gives kHitTopLeft.
    if (y < int64_t{client.top} + sizeBox.top) return left ? kHitTopLeft : right ? kHitTopRight : kHitTop;
    if (y > int64_t{client.bottom} - sizeBox.bottom)
      return left ? kHitBottomLeft : right ? kHitBottomRight : kHitBottom;
    if (left) return kHitLeft;
    if (right) return kHitRight;
  }
  // The band's x is inset from the client edges, but y is compared with caption.top and
  // caption.bottom as they stand.
  const bool inBand = x >= int64_t{client.left} + caption.left && x < int64_t{client.right} - caption.right &&
                      y >= caption.top && y < caption.bottom;
  // With no control under the point, or a clickable one, the point stays client.
  if (inBand && controlClass && !IsClickable(controlClass)) return kHitCaption;
  return kHitClient;
}

UIPoint CenteredPosition(UISize size, const UIRect& around, const UIRect& workArea) {
  int64_t x = (int64_t{around.left} + around.right) / 2 - size.cx / 2;
  int64_t y = (int64_t{around.top} + around.bottom) / 2 - size.cy / 2;
  if (x < workArea.left) x = workArea.left;
  if (y < workArea.top) y = workArea.top;
  // Right and bottom are clamped last, so they win when the window is larger than the work area.
  // Example: around {0,0,800,600} with size 200x100 gives (300,250).
  if (x + size.cx > workArea.right) x = int64_t{workArea.right} - size.cx;
  if (y + size.cy > workArea.bottom) y = int64_t{workArea.bottom} - size.cy;
  return UIPoint{Saturate(x), Saturate(y)};
}

UIRect RoundRegionRect(UISize size) {
  return UIRect{0, 0, Saturate(int64_t{size.cx} + 1), Saturate(int64_t{size.cy} + 1)};
}

// Quit is checked first. A close aimed at another window is dispatched.
UIModalLoopState::Step UIModalLoopState::Observe(const UIMessage& msg, NativeWindow window) {
  if (msg.message == kMsgQuit) {
    quit_ = true;
    quitCode_ = msg.wParam;
    return Step::kQuit;
  }
  if (msg.message == kMsgClose && msg.window == window) {
    result_ = static_cast<intptr_t>(msg.wParam);
    return Step::kCloseRequested;
  }
  return Step::kDispatch;
}

}  // namespace SkinUI
