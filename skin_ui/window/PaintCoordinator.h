#pragma once
// A window's paint: lays the tree out when asked, paints the root into an offscreen buffer of the
// client size, lets the post-paint controls paint over it, and copies the dirty rectangle to the
// window. A window without a root paints black.
//
// A layered window (the skin's `opacity`, `layeredopacity` or `layeredimage`) does not paint on
// paint messages: invalidation grows its dirty rectangle, and a 10 ms timer repaints that part
// of a 32-bit buffer that keeps alpha (premultiplied throughout) over the layered image and
// shows the buffer through the system's layered update with the window's constant opacity.

#include <cstdint>
#include <vector>

#include "skin_ui/core/UIDefs.h"
#include "skin_ui/window/ImageCache.h"
#include "skin_ui/window/NativeWindowOps.h"

namespace SkinUI {

class CControlUI;
class CWindowManagerUI;

// The native id and period of the timer that refreshes a layered window.
inline constexpr uintptr_t kLayeredRefreshTimer = 0x2000;
inline constexpr uint32_t kLayeredRefreshMs = 10;

class UIPaintCoordinator {
 public:
  explicit UIPaintCoordinator(CWindowManagerUI& manager) : manager_(manager) {}
  UIPaintCoordinator(const UIPaintCoordinator&) = delete;
  UIPaintCoordinator& operator=(const UIPaintCoordinator&) = delete;
  ~UIPaintCoordinator();

  void Paint();
  // Painting straight into the window instead of through the buffer.
  void SetOffscreen(bool offscreen) { offscreen_ = offscreen; }

  // Makes the window layered and starts its refresh timer; false (the window stays as it was)
  // when the system cannot. `image` is the layered image's description, `opacity` the
  // constant alpha.
  bool StartLayered(const wchar_t* image, uint8_t opacity);
  bool IsLayered() const { return layered_; }
  // Grows the layered dirty rectangle by `rect`, within the client area.
  void InvalidateLayered(const UIRect& rect);
  const UIRect& GetLayeredDirty() const { return layeredDirty_; }
  // The refresh timer's work: lays out when asked, repaints the dirty rectangle and shows it.
  void RefreshLayered();

  bool AddPostPaint(CControlUI* control);
  bool RemovePostPaint(CControlUI* control);
  void Forget(const CControlUI* control);
  void Reset() { postPaint_.clear(); }

 private:
  void PaintTree(NativeDC dc, const UIRect& dirty);
  void DropBuffer();
  // Makes the alpha buffer for the window's size when it has none of that size; true when
  // it was made now (so all of it waits to be painted).
  bool PrepareLayeredBuffer(const UIRect& client, const UIRect& insets);

  CWindowManagerUI& manager_;
  native::Offscreen buffer_;
  bool offscreen_ = true;
  std::vector<CControlUI*> postPaint_;

  bool layered_ = false;
  uint8_t opacity_ = 255;
  UIRect layeredDirty_;
  native::Offscreen layeredBuffer_;
  UIDrawInfo layeredImage_;
};

}  // namespace SkinUI
