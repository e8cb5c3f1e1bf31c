#include "skin_ui/window/PaintCoordinator.h"

#include <algorithm>

#include "log/Logger.h"
#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

constexpr UIColor kNoRootColor = 0xFF000000;
constexpr UIColor kDirtyOutlineColor = 0xFFDC0000;  // red 220

}  // namespace

UIPaintCoordinator::~UIPaintCoordinator() {
  DropBuffer();
  if (layeredBuffer_.dc) native::DestroyOffscreen(layeredBuffer_);
}

void UIPaintCoordinator::Paint() {
  NativeWindow window = manager_.GetNativeWindow();
  if (layered_) {
    // The system shows nothing a paint draws into a layered window: the area waits for the
    // refresh timer instead.
    native::PaintWindow(window, [this](NativeDC, const UIRect& dirty) { InvalidateLayered(dirty); });
    return;
  }
  CControlUI* root = manager_.GetRoot();
  if (!root) {
    // Painting validates the area even here; a paint left unvalidated would come back forever.
    native::PaintWindow(window, [](NativeDC dc, const UIRect& dirty) { native::FillSolid(dc, dirty, kNoRootColor); });
    return;
  }
  UIRect update;
  if (!native::GetUpdateRect(window, update)) return;

  const UIRect client = native::GetClientRect(window);
  // A new layout of the whole tree comes with a new client size: the buffer is made again.
  if (manager_.IsUpdateNeeded() && root->IsUpdateNeeded()) DropBuffer();
  manager_.UpdateLayout(client);

  native::PaintWindow(window, [&](NativeDC dc, const UIRect& dirty) {
    const UISize size{client.Width(), client.Height()};
    if (offscreen_ && buffer_.dc && !(buffer_.size == size)) DropBuffer();
    if (offscreen_ && !buffer_.dc && !client.IsEmpty()) native::CreateOffscreen(dc, size, buffer_);
    if (offscreen_ && buffer_.dc) {
      PaintTree(buffer_.dc, dirty);
      native::CopyRect(dc, buffer_.dc, dirty);
    } else {
      PaintTree(dc, dirty);
    }
    if (manager_.IsShowUpdateRect()) native::OutlineRect(dc, dirty, kDirtyOutlineColor);
  });
  // Something asked for a layout while the tree was painting, or a focus move waits for the
  // layout just done: paint again (the paint validated any earlier request).
  if (manager_.IsUpdateNeeded() || manager_.IsFocusNeeded()) manager_.Invalidate();
}

void UIPaintCoordinator::PaintTree(NativeDC dc, const UIRect& dirty) {
  const int saved = native::PushClip(dc, dirty);
  if (CControlUI* root = manager_.GetRoot()) root->Paint(dc, dirty, nullptr);
  // A post-paint control may remove itself while it paints: walk a copy.
  const std::vector<CControlUI*> controls(postPaint_);
  for (CControlUI* control : controls) control->PaintAfterTree(dc, dirty);
  native::PopClip(dc, saved);
}

void UIPaintCoordinator::DropBuffer() {
  if (buffer_.dc) native::DestroyOffscreen(buffer_);
}

// ---------------------------------------------------------------------------------------------
// Layered windows

bool UIPaintCoordinator::StartLayered(const wchar_t* image, uint8_t opacity) {
  NativeWindow window = manager_.GetNativeWindow();
  if (!window) return false;
  if (!native::SetTimer(window, kLayeredRefreshTimer, kLayeredRefreshMs)) {
    LOG_PRINT(kLog_Error, "layered window: no refresh timer; the window paints as a plain one");
    return false;
  }
  if (!native::MakeLayered(window)) {
    native::KillTimer(window, kLayeredRefreshTimer);
    return false;
  }
  layered_ = true;
  opacity_ = opacity;
  layeredImage_.SetDescription(image);
  InvalidateLayered(native::GetClientRect(window));
  return true;
}

void UIPaintCoordinator::InvalidateLayered(const UIRect& rect) {
  UIRect area = rect;
  if (area.Intersect(native::GetClientRect(manager_.GetNativeWindow()))) layeredDirty_.Join(area);
}

bool UIPaintCoordinator::PrepareLayeredBuffer(const UIRect& client, const UIRect& insets) {
  const UISize size{Saturate(int64_t{client.Width()} + insets.left + insets.right),
                    Saturate(int64_t{client.Height()} + insets.top + insets.bottom)};
  if (layeredBuffer_.dc && layeredBuffer_.size == size) return false;
  if (layeredBuffer_.dc) native::DestroyOffscreen(layeredBuffer_);
  if (!native::CreateAlphaOffscreen(size, layeredBuffer_)) {
    LOG_PRINT(kLog_Error, "layered window: no buffer of %d x %d", size.cx, size.cy);
    return false;
  }
  return true;
}

void UIPaintCoordinator::RefreshLayered() {
  NativeWindow window = manager_.GetNativeWindow();
  if (!layered_ || !manager_.GetRoot()) return;
  const UIRect client = native::GetClientRect(window);
  if (client.IsEmpty()) return;
  // The layout invalidates what it moves, so it comes before the dirty rectangle is taken.
  manager_.UpdateLayout(client);
  const UIRect insets = native::GetFrameInsets(window);
  const UIRect whole{Saturate(-int64_t{insets.left}), Saturate(-int64_t{insets.top}),
                     Saturate(int64_t{client.right} + insets.right), Saturate(int64_t{client.bottom} + insets.bottom)};
  UIRect dirty = layeredDirty_;
  if (PrepareLayeredBuffer(client, insets)) dirty = whole;
  if (dirty.IsEmpty() || !layeredBuffer_.dc) return;
  layeredDirty_ = UIRect{};

  // Transparent first: what neither the layered image nor a control covers stays a hole.
  UIRect cleared = dirty;
  cleared.Offset(insets.left, insets.top);
  cleared.Intersect(UIRect{0, 0, layeredBuffer_.size.cx, layeredBuffer_.size.cy});
  for (int32_t y = cleared.top; y < cleared.bottom; ++y)
    std::fill_n(layeredBuffer_.pixels + int64_t{y} * layeredBuffer_.size.cx + cleared.left, cleared.Width(), 0u);

  NativeDC dc = layeredBuffer_.dc;
  native::SetDrawOrigin(dc, UIPoint{insets.left, insets.top});
  const int saved = native::PushClip(dc, dirty);
  CSkinRenderer::DrawImage(dc, manager_, whole, dirty, layeredImage_);
  native::PopClip(dc, saved);
  PaintTree(dc, dirty);
  if (manager_.IsShowUpdateRect()) native::OutlineRect(dc, dirty, kDirtyOutlineColor);
  native::PresentLayered(window, layeredBuffer_, opacity_);
  if (manager_.IsUpdateNeeded() || manager_.IsFocusNeeded()) manager_.Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Post-paint controls

bool UIPaintCoordinator::AddPostPaint(CControlUI* control) {
  if (!control || std::find(postPaint_.begin(), postPaint_.end(), control) != postPaint_.end()) return false;
  postPaint_.push_back(control);
  return true;
}

bool UIPaintCoordinator::RemovePostPaint(CControlUI* control) { return std::erase(postPaint_, control) > 0; }

void UIPaintCoordinator::Forget(const CControlUI* control) { std::erase(postPaint_, control); }

}  // namespace SkinUI
