#pragma once
// Small pieces the GDI renderer files share: colour conversion, a memory device context with a
// bitmap selected for its lifetime, and the run-time lookup of the graphics library's blend
// and gradient calls.

#include <windows.h>

#include <memory>

#include "skin_ui/core/UIDefs.h"
#include "skin_ui/draw/OpaqueInk.h"

namespace SkinUI::gdi {

inline HDC ToDC(NativeDC dc) { return static_cast<HDC>(dc); }

// Red, green and blue of 0xAARRGGBB in GDI's 0x00BBGGRR order.
inline COLORREF ToColorRef(UIColor color) { return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }

inline RECT ToRECT(const UIRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A device context compatible with `reference`, with `bitmap` selected until it ends.
class MemoryDC {
 public:
  MemoryDC(HDC reference, HBITMAP bitmap) : dc_(CreateCompatibleDC(reference)) {
    if (dc_) previous_ = SelectObject(dc_, bitmap);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  ~MemoryDC() {
    if (!dc_) return;
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  explicit operator bool() const { return dc_ != nullptr; }
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

using AlphaBlendFunction = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using GradientFillFunction = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// What "msimg32.dll" offers in this process; null members are replaced by the renderer's own.
struct GraphicsLibrary {
  AlphaBlendFunction alphaBlend = nullptr;
  GradientFillFunction gradientFill = nullptr;
};
const GraphicsLibrary& Library();

// `rect` filled with the opaque colour.
void FillSolid(HDC dc, const UIRect& rect, UIColor color);

// Device contexts whose bitmap keeps alpha (a layered window's buffer): `pixels` of `size`.
void RegisterAlphaSurface(HDC dc, uint32_t* pixels, UISize size);
void ForgetAlphaSurface(HDC dc);

// Around a drawing call that writes no alpha (text, solid fills, pens) into `area` (logical
// coordinates): on an alpha surface what the call draws becomes opaque (OpaqueInk.h); on any
// other device context it does nothing.
class OpaqueDrawing {
 public:
  OpaqueDrawing(HDC dc, const UIRect& area);
  OpaqueDrawing(const OpaqueDrawing&) = delete;
  OpaqueDrawing& operator=(const OpaqueDrawing&) = delete;
  ~OpaqueDrawing();

 private:
  std::unique_ptr<UIOpaqueInk> ink_;
};

}  // namespace SkinUI::gdi
