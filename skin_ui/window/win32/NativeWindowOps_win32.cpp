// The window manager's requests to user32, gdi32 and comctl32.

#include <windows.h>
#include <commctrl.h>

#include <cwchar>

#include "log/Logger.h"
#include "skin_ui/core/UIMessages.h"
#include "skin_ui/window/NativeDrawOps.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/win32/GdiSupport.h"

namespace SkinUI::native {

// GetTickCount's milliseconds since the system started; the 32-bit count wraps, so the time
// between two ticks stays correct across the wrap only when it is taken by unsigned subtraction.
uint32_t TickCount() { return GetTickCount(); }

// Nothing happens for a null window. FALSE asks for no background erase before the next paint.
void InvalidateRect(NativeWindow window, const UIRect& rect) {
  if (!window) return;
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  ::InvalidateRect(static_cast<HWND>(window), &r, FALSE);
}

// A null rectangle marks the whole client area for repainting.
void InvalidateWindow(NativeWindow window) {
  if (window) ::InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
}

// False for a null window or when the message cannot be posted. The message carries no parameters.
bool PostNotifyWakeUp(NativeWindow window) {
  return window && PostMessageW(static_cast<HWND>(window), kMsgNotifyWakeUp, 0, 0) != FALSE;
}

bool HasFocus(NativeWindow window) { return window && GetFocus() == static_cast<HWND>(window); }

void Focus(NativeWindow window) {
  if (window) ::SetFocus(static_cast<HWND>(window));
}

// The window's own DPI when the system offers it. A zero answer, or a missing function, falls back
// to the screen's vertical logical DPI, and to 96 when even the screen cannot be asked.
uint32_t WindowDpi(NativeWindow window) {
  // Looked up, not linked: Windows before 10 1607 has no such function and must still start.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // The static is looked up once per process, on the first call.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(static_cast<HWND>(window))) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<uint32_t>(dpi) : 96;
}

// AdjustWindowRectEx grows the wanted client rectangle by the frame that the window's own style,
// extended style and menu give it. For example {0,0,400,300} might become {-8,-31,408,308}, a 416
// by 339 window. Position and z-order stay, and the window is not activated.
void ResizeClient(NativeWindow window, UISize size) {
  if (!window) return;
  HWND hwnd = static_cast<HWND>(window);
  RECT r{0, 0, size.cx, size.cy};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), GetMenu(hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetArrowCursor() { ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512))); }
void SetHandCursor() { ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649))); }
void SetTextCursor() { ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32513))); }

namespace {

HWND Hwnd(NativeWindow window) { return static_cast<HWND>(window); }
HDC Hdc(NativeDC dc) { return static_cast<HDC>(dc); }
RECT ToRect(const UIRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
COLORREF ToColorRef(UIColor color) { return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }

}  // namespace

// `rect` is always written; with no window, or nothing to update, it comes from the zeroed RECT.
// FALSE asks for no erase.
bool GetUpdateRect(NativeWindow window, UIRect& rect) {
  RECT r{};
  const bool any = window && ::GetUpdateRect(Hwnd(window), &r, FALSE);
  rect = UIRect{r.left, r.top, r.right, r.bottom};
  return any;
}

UIRect GetClientRect(NativeWindow window) {
  RECT r{};
  if (window) ::GetClientRect(Hwnd(window), &r);
  return UIRect{r.left, r.top, r.right, r.bottom};
}

bool IsActive(NativeWindow window) { return window && GetActiveWindow() == Hwnd(window); }

// A child window hands focus to its parent and a top-level window to its owner. Focus stays where
// it is when neither exists.
void FocusOwnerOrParent(NativeWindow window) {
  if (!window) return;
  HWND hwnd = Hwnd(window);
  HWND next = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);
  if (next) ::SetFocus(next);
}

bool IsChildWindow(NativeWindow parent, NativeWindow child) {
  return parent && child && IsChild(Hwnd(parent), Hwnd(child)) != FALSE;
}

// True when the window's style has the WS_CHILD bit.
bool IsChildStyle(NativeWindow window) { return window && (GetWindowLongPtrW(Hwnd(window), GWL_STYLE) & WS_CHILD); }

NativeWindow GetParentWindow(NativeWindow window) { return window ? GetParent(Hwnd(window)) : nullptr; }

intptr_t SendWindowMessage(NativeWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return window ? SendMessageW(Hwnd(window), message, wParam, lParam) : 0;
}

void SetCapture(NativeWindow window) {
  if (window) ::SetCapture(Hwnd(window));
}

void ReleaseCapture() { ::ReleaseCapture(); }

bool HasCapture(NativeWindow window) { return window && GetCapture() == Hwnd(window); }

// Asks for a hover message once the mouse rests for `hoverMs` milliseconds and a leave message
// when it goes. Each notice delivered ends that part of the tracking, so further notices need
// another call.
void TrackMouse(NativeWindow window, uint32_t hoverMs) {
  if (!window) return;
  TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, Hwnd(window), hoverMs};
  TrackMouseEvent(&track);
}

UIPoint ScreenToClient(NativeWindow window, UIPoint screen) {
  POINT p{screen.x, screen.y};
  if (window) ::ScreenToClient(Hwnd(window), &p);
  return UIPoint{p.x, p.y};
}

UIPoint GetCursorClientPos(NativeWindow window) {
  POINT p{};
  GetCursorPos(&p);
  return ScreenToClient(window, UIPoint{p.x, p.y});
}

// GetKeyState sets the high bit of its SHORT while the key is held, which makes the value
// negative.
bool IsKeyDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }

uint32_t CaretBlinkTime() { return GetCaretBlinkTime(); }

// `nativeId` names the timer within the window, and setting the same id again replaces it. With no
// callback, each expiry arrives as WM_TIMER.
bool SetTimer(NativeWindow window, uintptr_t nativeId, uint32_t ms) {
  return window && ::SetTimer(Hwnd(window), nativeId, ms, nullptr) != 0;
}

void KillTimer(NativeWindow window, uintptr_t nativeId) {
  if (window) ::KillTimer(Hwnd(window), nativeId);
}

namespace {

// The one tool of a window's tooltip, shown where the toolkit places it.
TTTOOLINFOW ToolInfo(NativeWindow owner) {
  // Every call builds the same identity, the owner window and id 1, which is how Show and Hide
  // reach the tool that CreateTooltip added. TTF_TRACK with TTF_ABSOLUTE means the tip appears
  // only when activated, at the exact position sent.
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  info.hwnd = Hwnd(owner);
  info.uId = 1;
  info.hinst = GetModuleHandleW(nullptr);
  return info;
}

}  // namespace

NativeWindow CreateTooltip(NativeWindow owner) {
  if (!owner) return nullptr;
  // The common control classes are registered before a tooltip window can be created.
  INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  // A topmost popup owned by `owner`. TTS_NOPREFIX keeps ampersands in the text, and TTS_ALWAYSTIP
  // shows the tip even when the owner is inactive.
  HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(owner), nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  if (!tooltip) return nullptr;
  TTTOOLINFOW info = ToolInfo(owner);
  // The tool starts with empty text; ShowTooltip sets the real text.
  info.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return tooltip;
}

void ShowTooltip(NativeWindow tooltip, NativeWindow owner, const wchar_t* text, const UIRect& rect, int32_t maxWidth) {
  if (!tooltip || !owner) return;
  TTTOOLINFOW info = ToolInfo(owner);
  info.lpszText = const_cast<wchar_t*>(text);
  info.rect = ToRect(rect);
  // A maximum width makes longer text wrap onto lines of that width.
  SendMessageW(Hwnd(tooltip), TTM_SETMAXTIPWIDTH, 0, maxWidth);
  SendMessageW(Hwnd(tooltip), TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
  // Below the cursor, clear of its shape.
  POINT at{};
  GetCursorPos(&at);
  // Screen coordinates, because the tool is absolute. The tip is placed 20 pixels below the
  // cursor's hotspot.
  SendMessageW(Hwnd(tooltip), TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y + 20));
  // Activation comes last, after the text and the position are in place.
  SendMessageW(Hwnd(tooltip), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

void HideTooltip(NativeWindow tooltip, NativeWindow owner) {
  if (!tooltip || !owner) return;
  TTTOOLINFOW info = ToolInfo(owner);
  // Deactivating hides the tip without destroying it, so ShowTooltip can show it again.
  SendMessageW(Hwnd(tooltip), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

void DestroyTooltip(NativeWindow tooltip) {
  if (tooltip) DestroyWindow(Hwnd(tooltip));
}

uint32_t TooltipInitialDelay(NativeWindow tooltip) {
  // TTDT_INITIAL is the hover delay before the tip shows; the result is 0 without a tooltip.
  return tooltip ? static_cast<uint32_t>(SendMessageW(Hwnd(tooltip), TTM_GETDELAYTIME, TTDT_INITIAL, 0)) : 0;
}

void PaintWindow(NativeWindow window, const std::function<void(NativeDC, const UIRect&)>& paint) {
  if (!window) return;
  PAINTSTRUCT ps{};
  // BeginPaint is always paired with EndPaint, even when no DC came back, which validates the
  // update region. `paint` receives rcPaint in client coordinates.
  HDC dc = BeginPaint(Hwnd(window), &ps);
  if (dc) paint(dc, UIRect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
  EndPaint(Hwnd(window), &ps);
}

// The bitmap is made compatible with `like`, not with the new memory DC, whose own default bitmap
// is monochrome. The object that was selected before is kept so DestroyOffscreen can put it back.
// This buffer is not registered as an alpha surface.
bool CreateOffscreen(NativeDC like, UISize size, Offscreen& offscreen) {
  HDC dc = CreateCompatibleDC(Hdc(like));
  HBITMAP bitmap = dc ? CreateCompatibleBitmap(Hdc(like), size.cx, size.cy) : nullptr;
  if (!bitmap) {
    if (dc) DeleteDC(dc);
    return false;
  }
  offscreen = Offscreen{dc, bitmap, SelectObject(dc, bitmap), size};
  return true;
}

void DestroyOffscreen(Offscreen& offscreen) {
  // The alpha registration is dropped first, so a later DC that gets the same handle is not
  // matched to these pixels. The bitmap is deselected before DeleteDC and deleted after it. The
  // reset makes a second call do nothing.
  if (offscreen.dc) {
    gdi::ForgetAlphaSurface(Hdc(offscreen.dc));
    SelectObject(Hdc(offscreen.dc), static_cast<HGDIOBJ>(offscreen.previous));
    DeleteDC(Hdc(offscreen.dc));
  }
  if (offscreen.bitmap) DeleteObject(static_cast<HBITMAP>(offscreen.bitmap));
  offscreen = Offscreen{};
}

void CopyRect(NativeDC target, NativeDC source, const UIRect& rect) {
  // The same logical rectangle is used in both DCs; nothing is stretched.
  BitBlt(Hdc(target), rect.left, rect.top, rect.Width(), rect.Height(), Hdc(source), rect.left, rect.top, SRCCOPY);
}

void FillSolid(NativeDC dc, const UIRect& rect, UIColor color) {
  const RECT r = ToRect(rect);
  // A brush is made for each call and deleted after FillRect.
  HBRUSH brush = CreateSolidBrush(ToColorRef(color));
  FillRect(Hdc(dc), &r, brush);
  DeleteObject(brush);
}

void OutlineRect(NativeDC dc, const UIRect& rect, UIColor color) {
  // The guard is constructed before the drawing and destroyed at the end of the scope, after
  // Rectangle and the pen's restore and deletion. The hollow brush leaves only the border drawn.
  const gdi::OpaqueDrawing opaque(Hdc(dc), rect);
  HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(color));
  HGDIOBJ oldPen = SelectObject(Hdc(dc), pen);
  HGDIOBJ oldBrush = SelectObject(Hdc(dc), GetStockObject(HOLLOW_BRUSH));
  Rectangle(Hdc(dc), rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(Hdc(dc), oldBrush);
  SelectObject(Hdc(dc), oldPen);
  DeleteObject(pen);
}

namespace {

using UpdateLayeredWindowFunction = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                  DWORD);

// Looked up by name: a system without layered windows still runs the program.
UpdateLayeredWindowFunction LayeredUpdate() {
  // The static lambda runs once, so the lookup and its error line happen once per process; a null
  // result is cached too.
  static const UpdateLayeredWindowFunction function = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto found = user32 ? reinterpret_cast<UpdateLayeredWindowFunction>(
                              reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")))
                        : nullptr;
    if (!found) LOG_PRINT(kLog_Error, "layered windows: user32.dll offers no UpdateLayeredWindow");
    return found;
  }();
  return function;
}

}  // namespace

// This fails when UpdateLayeredWindow is missing, since PresentLayered could never show the
// window. SetWindowLongPtrW returns the old style, which may legitimately be zero, so the error is
// cleared first and a zero return counts as a failure only when GetLastError then reports one.
bool MakeLayered(NativeWindow window) {
  if (!window || !LayeredUpdate()) return false;
  const LONG_PTR style = GetWindowLongPtrW(Hwnd(window), GWL_EXSTYLE);
  SetLastError(0);
  if (!SetWindowLongPtrW(Hwnd(window), GWL_EXSTYLE, style | WS_EX_LAYERED) && GetLastError() != 0) {
    LOG_PRINT(kLog_Error, "layered windows: the extended style cannot be set (error %lu)", GetLastError());
    return false;
  }
  return true;
}

// The frame's thickness on each side. For example, a frame of {100,50,516,389}, a client origin at
// screen (108,81) and a client of 400 by 300 give {8,31,8,8}.
UIRect GetFrameInsets(NativeWindow window) {
  RECT frame{};
  RECT client{};
  if (!window || !GetWindowRect(Hwnd(window), &frame) || !::GetClientRect(Hwnd(window), &client)) return UIRect{};
  POINT origin{0, 0};
  ClientToScreen(Hwnd(window), &origin);
  return UIRect{origin.x - frame.left, origin.y - frame.top, frame.right - (origin.x + client.right),
                frame.bottom - (origin.y + client.bottom)};
}

// A top-down 32-bit DIB section in a screen-compatible DC, registered so OpaqueDrawing can find
// its pixels. A size of zero or less fails. DestroyOffscreen both unregisters and frees it.
bool CreateAlphaOffscreen(UISize size, Offscreen& offscreen) {
  uint32_t* pixels = nullptr;
  HBITMAP bitmap = static_cast<HBITMAP>(CreatePixelBitmap(size.cx, size.cy, &pixels));
  HDC dc = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
  if (!dc) {
    if (bitmap) DeleteObject(bitmap);
    return false;
  }
  offscreen = Offscreen{dc, bitmap, SelectObject(dc, bitmap), size, pixels};
  gdi::RegisterAlphaSurface(dc, pixels, size);
  return true;
}

void SetDrawOrigin(NativeDC dc, UIPoint origin) {
  // Logical (0,0) lands on `origin` in device pixels. OpaqueDrawing and the renderer's clips
  // convert through LPtoDP, so they follow this origin.
  if (dc) SetViewportOrgEx(Hdc(dc), origin.x, origin.y, nullptr);
}

bool PresentLayered(NativeWindow window, const Offscreen& buffer, uint8_t opacity) {
  const UpdateLayeredWindowFunction update = LayeredUpdate();
  if (!window || !buffer.dc || !update) return false;
  // Pending GDI drawing reaches the DIB's pixels before the system reads them.
  GdiFlush();
  // The buffer's origin is the window's left-top; the window keeps its place.
  POINT source{0, 0};
  SIZE size{buffer.size.cx, buffer.size.cy};
  // `opacity` scales the whole window on top of each pixel's own alpha. AC_SRC_ALPHA takes the
  // buffer as premultiplied.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
  const BOOL done = update(Hwnd(window), nullptr, nullptr, &size, Hdc(buffer.dc), &source, 0, &blend, ULW_ALPHA);
  // The timer presents a hundred times a second: one line says it fails, not thousands.
  static bool failureLogged = false;
  if (!done && !failureLogged) {
    LOG_PRINT(kLog_Error, "layered window: UpdateLayeredWindow failed (error %lu); later failures are not logged",
              GetLastError());
    failureLogged = true;
  }
  return done != FALSE;
}

// SaveDC runs before the clip is narrowed. The saved level is returned, or 0 for a null DC or a
// failed save, which PopClip ignores. Restoring a level also discards any saves made after it, so
// pushes and pops must nest.
int PushClip(NativeDC dc, const UIRect& rect) {
  if (!dc) return 0;
  const int saved = SaveDC(Hdc(dc));
  IntersectClipRect(Hdc(dc), rect.left, rect.top, rect.right, rect.bottom);
  return saved;
}

void PopClip(NativeDC dc, int saved) {
  if (dc && saved > 0) RestoreDC(Hdc(dc), saved);
}

NativeFont CreateUIFont(const wchar_t* face, int32_t size, bool bold, bool underline, bool italic) {
  LOGFONTW lf{};
  // The description starts from DEFAULT_GUI_FONT, so unset fields match the system's UI font. A
  // face name is cut to LF_FACESIZE - 1 characters plus the terminator, and a null face leaves the
  // name empty.
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  wcsncpy(lf.lfFaceName, face ? face : L"", LF_FACESIZE - 1);
  lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
  lf.lfCharSet = DEFAULT_CHARSET;
  // A negative height asks for the character height, without internal leading, to be `size`.
  lf.lfHeight = -size;
  if (bold) lf.lfWeight += FW_BOLD;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfItalic = italic ? TRUE : FALSE;
  return CreateFontIndirectW(&lf);
}

void DeleteUIFont(NativeFont font) {
  if (font) DeleteObject(static_cast<HFONT>(font));
}

}  // namespace SkinUI::native

namespace SkinUI::native {

// The font is selected into the window's DC only to read its metrics. The previous object is
// restored before the DC is released. `metrics` stays untouched on failure.
bool MeasureFont(NativeWindow window, NativeFont font, UITextMetrics& metrics) {
  if (!window || !font) return false;
  HWND hwnd = static_cast<HWND>(window);
  HDC dc = GetDC(hwnd);
  if (!dc) return false;
  HGDIOBJ previous = SelectObject(dc, static_cast<HFONT>(font));
  TEXTMETRICW tm{};
  const bool ok = GetTextMetricsW(dc, &tm) != FALSE;
  SelectObject(dc, previous);
  ReleaseDC(hwnd, dc);
  if (!ok) return false;
  metrics = UITextMetrics{true, tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmAveCharWidth, tm.tmMaxCharWidth};
  return true;
}

bool LoadResourceBytes(void* module, uint32_t id, const wchar_t* type, std::string& bytes) {
  // The id goes in as a numeric resource name, which ResourceKey passes through unchanged.
  return LoadTypedResource(module, MAKEINTRESOURCEW(id), type, bytes);
}

}  // namespace SkinUI::native
