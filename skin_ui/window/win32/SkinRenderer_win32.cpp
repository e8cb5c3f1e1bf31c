// The renderer's fills, lines, pictures, clips and capture with GDI. Blends and gradients use
// msimg32's calls when the system folder has them, else the portable replacements of
// PixelBlend.h on a copy of the pixels beneath.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "log/Logger.h"
#include "skin_ui/draw/ImageDecoder.h"
#include "skin_ui/draw/NineGrid.h"
#include "skin_ui/draw/PixelBlend.h"
#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/NativeDrawOps.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "skin_ui/window/win32/GdiSupport.h"
#include "system/win32/SystemLibrary.h"

namespace SkinUI {

namespace gdi {

// The first call looks up both functions and logs which path each one takes. The result is cached
// for the process, so GetBlendPath and GetGradientPath give the same answers every time.
const GraphicsLibrary& Library() {
  static const GraphicsLibrary library = [] {
    GraphicsLibrary found;
    found.alphaBlend = systemlibrary::Function<AlphaBlendFunction>(L"msimg32.dll", "AlphaBlend");
    found.gradientFill = systemlibrary::Function<GradientFillFunction>(L"msimg32.dll", "GradientFill");
    LOG_PRINT(kLog_Info, "skin renderer: AlphaBlend %s, GradientFill %s",
              found.alphaBlend ? "from msimg32.dll" : "replaced by the renderer's own",
              found.gradientFill ? "from msimg32.dll" : "replaced by solid bands");
    return found;
  }();
  return library;
}

void FillSolid(HDC dc, const UIRect& rect, UIColor color) {
  // ExtTextOutW with ETO_OPAQUE and no characters fills `r` with the background colour, so no
  // brush is needed; the previous background colour is put back. On an alpha surface the guard
  // makes the fill opaque when it ends.
  const OpaqueDrawing opaque(dc, rect);
  const COLORREF previous = SetBkColor(dc, ToColorRef(color));
  const RECT r = ToRECT(rect);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, previous);
}

}  // namespace gdi

namespace {

using gdi::ToDC;

// A picture's pixels as the blend takes them: a bitmap and the same pixels in memory.
struct PixelSource {
  HBITMAP bitmap;
  const uint32_t* pixels;
  // Counted in pixels, not bytes: pixel (x, y) is pixels[y * stride + x].
  int32_t stride;
};

// The renderer's own blend: the destination's pixels under the visible part of `dest` are
// copied out, blended in memory and copied back, so the device's clip still applies.
void OwnBlend(HDC dc, const UIRect& dest, const PixelSource& source, const UIRect& from, uint8_t constantAlpha) {
  RECT clipBox;
  // The clip box is in logical coordinates, like `dest`, so only the visible part is copied out.
  // For example, a dest of {100,100,200,150} under a clip of {0,0,150,400} leaves
  // {100,100,150,150}.
  if (GetClipBox(dc, &clipBox) == ERROR) return;
  UIRect visible = dest;
  if (!visible.Intersect(UIRect{clipBox.left, clipBox.top, clipBox.right, clipBox.bottom})) return;
  uint32_t* pixels = nullptr;
  HBITMAP buffer = static_cast<HBITMAP>(native::CreatePixelBitmap(visible.Width(), visible.Height(), &pixels));
  if (!buffer) return;
  {
    // This scope closes before DeleteObject, so the buffer is deselected before it is deleted.
    gdi::MemoryDC memory(dc, buffer);
    if (memory) {
      BitBlt(memory, 0, 0, visible.Width(), visible.Height(), dc, visible.left, visible.top, SRCCOPY);
      // The copy must be finished before the CPU reads the pixels.
      GdiFlush();
      UIRect part = visible;
      // `part` is moved into dest's own coordinates, {0,0,50,50} in the example. BlendStretched
      // gets the full dest size, so the stretch matches what a whole-dest blend would give.
      part.Offset(-int64_t{dest.left}, -int64_t{dest.top});
      BlendStretched(pixels, part, dest.Width(), dest.Height(),
                     source.pixels + int64_t{from.top} * source.stride + from.left, source.stride, from.Width(),
                     from.Height(), constantAlpha);
      BitBlt(dc, visible.left, visible.top, visible.Width(), visible.Height(), memory, 0, 0, SRCCOPY);
    }
  }
  DeleteObject(buffer);
}

// `from` of the premultiplied `source` blended over `dest`.
void Blend(HDC dc, const UIRect& dest, const PixelSource& source, const UIRect& from, uint8_t constantAlpha) {
  if (dest.IsEmpty() || from.IsEmpty()) return;
  // The source bitmap is selected into a memory DC for AlphaBlend. If that DC cannot be made,
  // nothing is drawn and the own blend is not tried.
  if (const gdi::AlphaBlendFunction alphaBlend = gdi::Library().alphaBlend) {
    gdi::MemoryDC memory(dc, source.bitmap);
    if (!memory) return;
    // AC_SRC_ALPHA reads each source pixel's alpha as premultiplied, and `constantAlpha` scales
    // the whole picture on top of that.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    alphaBlend(dc, dest.left, dest.top, dest.Width(), dest.Height(), memory, from.left, from.top, from.Width(),
               from.Height(), blend);
    return;
  }
  OwnBlend(dc, dest, source, from, constantAlpha);
}

// A bitmap of premultiplied pixels made for one drawing call.
class TemporaryBitmap {
 public:
  // A size of zero or less gives no bitmap, and the object tests false. The bitmap is deleted when
  // the object ends.
  TemporaryBitmap(int32_t width, int32_t height)
      : bitmap_(static_cast<HBITMAP>(native::CreatePixelBitmap(width, height, &pixels_))),
        width_(width),
        height_(height) {}
  TemporaryBitmap(const TemporaryBitmap&) = delete;
  TemporaryBitmap& operator=(const TemporaryBitmap&) = delete;
  ~TemporaryBitmap() { native::DeletePixelBitmap(bitmap_); }
  explicit operator bool() const { return bitmap_ != nullptr; }
  HBITMAP Handle() const { return bitmap_; }
  uint32_t* Pixels() const { return pixels_; }
  PixelSource Source() const { return PixelSource{bitmap_, pixels_, width_}; }
  UIRect Whole() const { return UIRect{0, 0, width_, height_}; }

 private:
  // Declared before bitmap_ so its nullptr is set before bitmap_'s initializer writes the real
  // pointer into it; the other order would overwrite that pointer.
  uint32_t* pixels_ = nullptr;
  HBITMAP bitmap_;
  int32_t width_;
  int32_t height_;
};

// An opaque gradient over `rect`: the library's two-vertex rectangle, or solid bands.
void FillGradient(HDC dc, const UIRect& rect, UIColor first, UIColor second, bool vertical, int steps) {
  // With GradientFill, `steps` is unused and two vertices span `rect` from left-top to
  // right-bottom. `channel` moves each 8-bit channel into the high byte of a COLOR16, so 0x7F
  // becomes 0x7F00.
  if (const gdi::GradientFillFunction gradientFill = gdi::Library().gradientFill) {
    const auto channel = [](UIColor color, int shift) { return static_cast<COLOR16>(((color >> shift) & 0xFF) << 8); };
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, channel(first, 16), channel(first, 8), channel(first, 0), 0xFF00},
        {rect.right, rect.bottom, channel(second, 16), channel(second, 8), channel(second, 0), 0xFF00},
    };
    GRADIENT_RECT mesh{0, 1};
    gradientFill(dc, vertices, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    return;
  }
  // The fallback draws solid bands, each through gdi::FillSolid, so each band is made opaque on an
  // alpha surface.
  ForEachGradientBand(rect, first, second, vertical, steps,
                      [dc](const UIRect& band, UIColor color) { gdi::FillSolid(dc, band, color); });
}

// A pen for one drawing call, selected with a hollow brush.
class PenScope {
 public:
  // NULL_BRUSH keeps Rectangle and RoundRect from filling the inside. The destructor restores the
  // brush, then the pen, and deletes the pen only after it is deselected.
  PenScope(HDC dc, int style, int32_t width, UIColor color)
      : dc_(dc), pen_(CreatePen(style, width, gdi::ToColorRef(color))) {
    previousPen_ = SelectObject(dc_, pen_);
    previousBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;
  ~PenScope() {
    SelectObject(dc_, previousBrush_);
    SelectObject(dc_, previousPen_);
    DeleteObject(pen_);
  }
  explicit operator bool() const { return pen_ != nullptr; }

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ previousPen_;
  HGDIOBJ previousBrush_;
};

// The pixels a pen of `width` may touch drawing the line from the left-top to the right-bottom
// of `line`.
UIRect PenReach(const UIRect& line, int32_t width) {
  // Half the width, plus one, on each side. For example, width 3 gives a reach of 2, and the line
  // (10,10)–(20,5) gives {8,3,23,13}; a width of 0 counts as 1. The sums are taken in 64 bits
  // before Saturate.
  const int64_t reach = std::max(width, 1) / 2 + 1;
  return UIRect{Saturate(std::min(line.left, line.right) - reach), Saturate(std::min(line.top, line.bottom) - reach),
                Saturate(std::max(line.left, line.right) + reach + 1),
                Saturate(std::max(line.top, line.bottom) + reach + 1)};
}

// The logical rectangle in the device coordinates clip regions are given in.
RECT ToDevice(HDC dc, const UIRect& rect) {
  // For example, with the viewport origin at (-50,-20), the rectangle {60,30,100,80} becomes
  // {10,10,50,60}.
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  LPtoDP(dc, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

RenderPath CSkinRenderer::GetBlendPath() { return gdi::Library().alphaBlend ? RenderPath::kSystem : RenderPath::kOwn; }

RenderPath CSkinRenderer::GetGradientPath() {
  return gdi::Library().gradientFill ? RenderPath::kSystem : RenderPath::kOwn;
}

// Alpha is the colour's top byte. Zero draws nothing and 0xFF is a plain fill. Anything else
// blends one premultiplied pixel stretched over `rect`, with a constant alpha of 255 because the
// alpha already sits in the pixel.
void CSkinRenderer::DrawColor(NativeDC dc, const UIRect& rect, UIColor color) {
  const uint8_t alpha = static_cast<uint8_t>(color >> 24);
  if (!dc || alpha == 0 || rect.IsEmpty()) return;
  if (alpha == 0xFF) {
    gdi::FillSolid(ToDC(dc), rect, color);
    return;
  }
  TemporaryBitmap pixel(1, 1);
  if (!pixel) return;
  pixel.Pixels()[0] = PremultiplyPixel(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                                       static_cast<uint8_t>(color), alpha);
  Blend(ToDC(dc), rect, pixel.Source(), pixel.Whole(), 255);
}

void CSkinRenderer::DrawGradient(NativeDC dc, const UIRect& rect, UIColor first, UIColor second, bool vertical,
                                 int steps) {
  // The mean of both ends' alpha: 0x80 and 0xFF give (128 + 255) / 2 = 191. The gradient itself
  // does not vary in alpha.
  const uint32_t alpha = ((first >> 24) + (second >> 24)) / 2;
  if (!dc || alpha == 0 || rect.IsEmpty()) return;
  if (alpha == 0xFF) {
    FillGradient(ToDC(dc), rect, first, second, vertical, steps);
    return;
  }
  // Drawn opaque into a bitmap of its own, then blended with the mean alpha.
  TemporaryBitmap layer(rect.Width(), rect.Height());
  if (!layer) return;
  {
    gdi::MemoryDC memory(ToDC(dc), layer.Handle());
    if (!memory) return;
    // The gradient is drawn at the layer's own origin, since the layer is exactly `rect`'s size.
    FillGradient(memory, layer.Whole(), first, second, vertical, steps);
    // GDI's writes must be finished before the CPU changes the pixels below.
    GdiFlush();
  }
  const size_t count = static_cast<size_t>(rect.Width()) * static_cast<size_t>(rect.Height());
  // Every pixel gets an alpha of 0xFF, so the per-pixel blend sees an opaque layer whatever the
  // fill left there. An opaque pixel's premultiplied colour equals its plain colour, so nothing
  // else changes.
  for (size_t i = 0; i < count; ++i) layer.Pixels()[i] |= 0xFF000000;
  Blend(ToDC(dc), rect, layer.Source(), layer.Whole(), static_cast<uint8_t>(alpha));
}

void CSkinRenderer::DrawLine(NativeDC dc, const UIRect& line, int32_t width, UIColor color, int32_t penStyle) {
  if (!dc) return;
  // The guarded area is the pen's reach, not the line itself, since a wide pen spreads around the
  // end points.
  const gdi::OpaqueDrawing opaque(ToDC(dc), PenReach(line, width));
  PenScope pen(ToDC(dc), penStyle, width, color);
  if (!pen) return;
  MoveToEx(ToDC(dc), line.left, line.top, nullptr);
  LineTo(ToDC(dc), line.right, line.bottom);
}

void CSkinRenderer::DrawRect(NativeDC dc, const UIRect& rect, int32_t width, UIColor color, int32_t penStyle) {
  if (!dc) return;
  const gdi::OpaqueDrawing opaque(ToDC(dc), rect);
  // PS_INSIDEFRAME keeps a wide pen inside `rect`, so `rect` bounds everything drawn and can be
  // the guarded area.
  PenScope pen(ToDC(dc), penStyle | PS_INSIDEFRAME, width, color);
  if (pen) Rectangle(ToDC(dc), rect.left, rect.top, rect.right, rect.bottom);
}

void CSkinRenderer::DrawRoundRect(NativeDC dc, const UIRect& rect, int32_t width, int32_t ellipseWidth,
                                  int32_t ellipseHeight, UIColor color, int32_t penStyle) {
  if (!dc) return;
  const gdi::OpaqueDrawing opaque(ToDC(dc), rect);
  PenScope pen(ToDC(dc), penStyle | PS_INSIDEFRAME, width, color);
  if (pen) RoundRect(ToDC(dc), rect.left, rect.top, rect.right, rect.bottom, ellipseWidth, ellipseHeight);
}

bool CSkinRenderer::DrawImage(NativeDC dc, CWindowManagerUI& manager, const UIRect& item, const UIRect& dirty,
                              UIDrawInfo& info, const UIDrawAdjust& adjust) {
  // The result is false only when the image cannot be resolved. Every other case returns true,
  // including one where nothing is drawn.
  const UIImagePtr image = info.Resolve(manager);
  if (!image) return false;
  const UIImageDescription& d = info.GetParsed();
  // The picture is loaded at the window's scale, so the image pixels the description names
  // (source and corners) scale like its destination; an adjusted destination is the caller's,
  // in device pixels already.
  const UIScale& scale = manager.GetScale();
  // With no source in the description, the whole image is used. Otherwise the source is scaled and
  // then cut at the image's right and bottom.
  UIRect source = d.source == UIRect{} ? UIRect{0, 0, image->width, image->height} : scale.Px(d.source);
  source.right = std::min(source.right, image->width);
  source.bottom = std::min(source.bottom, image->height);
  UIRect dest = item;
  const UIRect relative = adjust.replaceDest ? adjust.dest : scale.Px(d.dest);
  // The destination is offset inside the item and kept within its right and bottom. For example,
  // item {10,10,110,60} with a relative {5,5,50,40} gives {15,15,60,50}.
  if (adjust.replaceDest || relative != UIRect{}) {
    dest = UIRect{Saturate(int64_t{item.left} + relative.left), Saturate(int64_t{item.top} + relative.top),
                  Saturate(std::min<int64_t>(item.right, int64_t{item.left} + relative.right)),
                  Saturate(std::min<int64_t>(item.bottom, int64_t{item.top} + relative.bottom))};
  }
  // The description's fade times the caller's alpha, divided by 255: 200 and 128 give 25600 / 255
  // = 100.
  const auto fade = static_cast<uint8_t>(uint32_t{d.fade} * adjust.alpha / 255);
  UIRect meets = dest;
  // Nothing is drawn without a DC, when fully faded, or when the destination misses the item or
  // the dirty area.
  if (!dc || fade == 0 || !meets.Intersect(item) || !meets.Intersect(dirty)) return true;
  DrawImageBitmap(dc, *image, dest, dirty, source, scale.Px(d.corner), image->hasAlpha, fade, d.hole, d.xtiled,
                  d.ytiled);
  return true;
}

void CSkinRenderer::DrawImageBitmap(NativeDC dc, const UIImageInfo& image, const UIRect& dest, const UIRect& dirty,
                                    const UIRect& source, const UIRect& corners, bool alpha, uint8_t fade, bool hole,
                                    bool xtiled, bool ytiled) {
  if (!dc || !image.bitmap) return;
  UIRect from = source;
  // The source is cut to the image's bounds; with nothing left, nothing is drawn.
  if (!from.Intersect(UIRect{0, 0, image.width, image.height})) return;
  HDC target = ToDC(dc);
  const PixelSource pixels{static_cast<HBITMAP>(image.bitmap), image.pixels, image.width};
  const UINineGrid grid{dest, from, corners, hole, xtiled, ytiled};
  if (alpha || fade < 255) {
    // Pictures with alpha, or with any fade, are blended piece by piece, with `fade` as the
    // constant alpha.
    ForEachNineGridPiece(grid, dirty, [&](const UIRect& d, const UIRect& s) { Blend(target, d, pixels, s, fade); });
    return;
  }
  // One memory DC serves every piece. COLORONCOLOR drops the rows and columns a shrink removes
  // instead of combining them, and the previous stretch mode is put back after.
  gdi::MemoryDC memory(target, pixels.bitmap);
  if (!memory) return;
  const int previousMode = SetStretchBltMode(target, COLORONCOLOR);
  ForEachNineGridPiece(grid, dirty, [&](const UIRect& d, const UIRect& s) {
    StretchBlt(target, d.left, d.top, d.Width(), d.Height(), memory, s.left, s.top, s.Width(), s.Height(), SRCCOPY);
  });
  SetStretchBltMode(target, previousMode);
}

NativeBitmap CSkinRenderer::CaptureBitmap(CWindowManagerUI& manager, const UIRect& rect, CControlUI* control,
                                          UIColor color) {
  // The new DIB belongs to the caller. The result is nullptr for an empty rectangle or a failed
  // allocation.
  if (rect.IsEmpty()) return nullptr;
  uint32_t* pixels = nullptr;
  HBITMAP bitmap = static_cast<HBITMAP>(native::CreatePixelBitmap(rect.Width(), rect.Height(), &pixels));
  if (!bitmap) return nullptr;
  HDC screen = GetDC(nullptr);
  {
    gdi::MemoryDC memory(screen, bitmap);
    if (memory) {
      // The window's painting, shifted so that the rectangle's left-top lands on the bitmap's.
      SetViewportOrgEx(memory, -rect.left, -rect.top, nullptr);
      // The root paints with `rect` as its dirty area, and `control` is passed on.
      if (CControlUI* root = manager.GetRoot()) root->Paint(static_cast<HDC>(memory), rect, control);
      // The colour is laid over the painting; an alpha of zero leaves the painting as it is.
      DrawColor(static_cast<HDC>(memory), rect, color);
      GdiFlush();
    }
  }
  // The memory DC's scope ended first, so the bitmap is deselected before it is returned.
  ReleaseDC(nullptr, screen);
  return bitmap;
}

CRenderClip::CRenderClip(NativeDC dc, const UIRect& rect) : dc_(dc) {
  if (!dc_) return;
  HRGN previous = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn answers 1 when the DC has a clip region. That region is kept for the destructor;
  // otherwise it is deleted, and the destructor removes the clip altogether.
  hadClip_ = GetClipRgn(ToDC(dc_), previous) == 1;
  if (hadClip_)
    previous_ = previous;
  else
    DeleteObject(previous);
  const RECT device = ToDevice(ToDC(dc_), rect);
  HRGN region = CreateRectRgnIndirect(&device);
  // The clip is narrowed by `rect` in device coordinates. The DC keeps its own copy, so the region
  // is deleted at once.
  ExtSelectClipRgn(ToDC(dc_), region, RGN_AND);
  DeleteObject(region);
}

// The dirty rectangle is applied first, by delegation, and then the rounded item.
CRenderClip::CRenderClip(NativeDC dc, const UIRect& dirty, const UIRect& item, int32_t ellipseWidth,
                         int32_t ellipseHeight)
    : CRenderClip(dc, dirty) {
  if (!dc_) return;
  const RECT device = ToDevice(ToDC(dc_), item);
  // The right and bottom are one larger because CreateRoundRectRgn leaves out its right and bottom
  // edges; without this the item's last row and column would be clipped.
  HRGN round =
      CreateRoundRectRgn(device.left, device.top, device.right + 1, device.bottom + 1, ellipseWidth, ellipseHeight);
  ExtSelectClipRgn(ToDC(dc_), round, RGN_AND);
  DeleteObject(round);
}

CRenderClip::~CRenderClip() {
  if (!dc_) return;
  // The clip the constructor saw is restored, or none at all. Clips that overlap in time must
  // therefore end in reverse order of their start.
  SelectClipRgn(ToDC(dc_), hadClip_ ? static_cast<HRGN>(previous_) : nullptr);
  if (previous_) DeleteObject(static_cast<HRGN>(previous_));
}

}  // namespace SkinUI
