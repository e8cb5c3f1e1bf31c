// Layered windows' buffers and the drawing calls that would leave holes in them.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "skin_ui/window/win32/GdiSupport.h"

namespace SkinUI::gdi {

namespace {

struct AlphaSurface {
  HDC dc;
  uint32_t* pixels;
  UISize size;
};

// A window's buffer is painted on the window's own thread.
thread_local std::vector<AlphaSurface> surfaces;

const AlphaSurface* Find(HDC dc) {
  for (const AlphaSurface& surface : surfaces)
    if (surface.dc == dc) return &surface;
  return nullptr;
}

}  // namespace

void RegisterAlphaSurface(HDC dc, uint32_t* pixels, UISize size) {
  ForgetAlphaSurface(dc);
  surfaces.push_back(AlphaSurface{dc, pixels, size});
}

void ForgetAlphaSurface(HDC dc) {
  std::erase_if(surfaces, [dc](const AlphaSurface& surface) { return surface.dc == dc; });
}

OpaqueDrawing::OpaqueDrawing(HDC dc, const UIRect& area) {
  const AlphaSurface* surface = Find(dc);
  if (!surface) return;
  // Only what the clip lets the call touch, in the bitmap's own coordinates.
  RECT clip{};
  if (GetClipBox(dc, &clip) == ERROR) return;
  UIRect touched = area;
  if (!touched.Intersect(UIRect{clip.left, clip.top, clip.right, clip.bottom})) return;
  POINT corners[2] = {{touched.left, touched.top}, {touched.right, touched.bottom}};
  LPtoDP(dc, corners, 2);
  GdiFlush();
  ink_ = std::make_unique<UIOpaqueInk>(surface->pixels, surface->size,
                                       UIRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
}

OpaqueDrawing::~OpaqueDrawing() {
  if (!ink_) return;
  GdiFlush();
  ink_->Settle();
}

}  // namespace SkinUI::gdi
