// The portable build's windowing system: stand-in windows in memory (StandInWindow.h).

#include <algorithm>
#include <chrono>

#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/posix/StandInWindow.h"

namespace SkinUI::native {

namespace {

// A handle is the StandInWindow's address. The cast is unchecked, so only null or a live window
// may be passed.
StandInWindow* Window(NativeWindow window) { return static_cast<StandInWindow*>(window); }
StandInSurface* Surface(NativeDC dc) { return static_cast<StandInSurface*>(dc); }

// Client coordinates start at 0,0. Where the window sits on screen is kept in System().origins.
UIRect ClientRect(const StandInWindow* window) { return UIRect{0, 0, window->client.cx, window->client.cy}; }

}  // namespace

void StandInSurface::Resize(UISize newSize) {
  // Negative dimensions clamp to zero; for example, {-5,10} becomes {0,10} with no pixels.
  size = UISize{std::max(newSize.cx, 0), std::max(newSize.cy, 0)};
  // Old contents are lost: every pixel becomes 0, the clip covers the whole surface again and
  // saved clips are dropped, so earlier PushClip tokens restore nothing.
  pixels.assign(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), 0);
  clip = UIRect{0, 0, size.cx, size.cy};
  savedClips.clear();
}

UIColor StandInSurface::At(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) return 0;
  // Rows are stored top down: point (3,2) on a surface 10 wide is index 23. Points outside the
  // surface read as 0.
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(size.cx) + static_cast<size_t>(x)];
}

StandInWindow::StandInWindow(UISize clientSize, StandInWindow* parentWindow)
    : client(clientSize), parent(parentWindow) {
  surface.Resize(client);
}

// Clears the shared focus, capture and active slots, and the screen origin, that name this window,
// so they do not keep its address after deletion.
StandInWindow::~StandInWindow() {
  StandInSystem& system = System();
  if (system.focus == this) system.focus = nullptr;
  if (system.capture == this) system.capture = nullptr;
  if (system.active == this) system.active = nullptr;
  system.origins.erase(this);
}

StandInSystem& System() {
  static StandInSystem system;
  return system;
}

uint32_t TickCount() {
  using namespace std::chrono;
  // Milliseconds of the steady clock cut to 32 bits. The value wraps after about 49.7 days, so
  // only unsigned differences between ticks are meaningful.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void InvalidateRect(NativeWindow window, const UIRect& rect) {
  if (!window) return;
  UIRect area = rect;
  // The area is clipped to the client first and merged into the pending update only if something
  // remains. On a 100x100 client, {90,90,120,120} adds {90,90,100,100}.
  if (area.Intersect(ClientRect(Window(window)))) Window(window)->update.Join(area);
}

void InvalidateWindow(NativeWindow window) {
  if (window) InvalidateRect(window, ClientRect(Window(window)));
}

bool GetUpdateRect(NativeWindow window, UIRect& rect) {
  rect = window ? Window(window)->update : UIRect{};
  // True only while something waits to be painted. A null window reports an empty area.
  return !rect.IsEmpty();
}

UIRect GetClientRect(NativeWindow window) { return window ? ClientRect(Window(window)) : UIRect{}; }

bool PostNotifyWakeUp(NativeWindow window) {
  if (!window) return false;
  // The message only waits in the queue; nothing handles it.
  Window(window)->posted.push_back(UIMessage{window, kMsgNotifyWakeUp, 0, 0});
  return true;
}

bool HasFocus(NativeWindow window) { return window && System().focus == window; }
void Focus(NativeWindow window) { System().focus = window; }
bool IsActive(NativeWindow window) { return window && System().active == window; }

void FocusOwnerOrParent(NativeWindow window) {
  if (!window) return;
  StandInWindow* w = Window(window);
  // The owner is preferred. With neither owner nor parent, focus becomes null.
  System().focus = w->owner ? w->owner : w->parent;
}

uint32_t WindowDpi(NativeWindow) { return 96; }

void ResizeClient(NativeWindow window, UISize size) {
  if (!window) return;
  Window(window)->client = size;
  // The surface is reallocated and cleared at the new size.
  Window(window)->surface.Resize(size);
}

bool IsChildWindow(NativeWindow parent, NativeWindow child) {
  if (!parent || !child) return false;
  // The walk starts from the child's parent, so a window is not its own child. Ancestors at any
  // depth count.
  for (StandInWindow* w = Window(child)->parent; w; w = w->parent)
    if (w == parent) return true;
  return false;
}

bool IsChildStyle(NativeWindow window) { return window && Window(window)->parent; }
NativeWindow GetParentWindow(NativeWindow window) { return window ? Window(window)->parent : nullptr; }

intptr_t SendWindowMessage(NativeWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!window) return 0;
  // The message is recorded, then answered with the window's preset answer; no handler runs.
  Window(window)->sent.push_back(UIMessage{window, message, wParam, lParam});
  return Window(window)->answer;
}

void SetCapture(NativeWindow window) { System().capture = window; }
void ReleaseCapture() { System().capture = nullptr; }
bool HasCapture(NativeWindow window) { return window && System().capture == window; }

void TrackMouse(NativeWindow window, uint32_t hoverMs) {
  if (!window) return;
  StandInWindow* w = Window(window);
  // As the system does: asked while the cursor is outside, the leave is posted at once.
  if (!ClientRect(w).Contains(GetCursorClientPos(window))) {
    w->posted.push_back(UIMessage{window, kMsgMouseLeave, 0, 0});
    w->tracking = false;
    return;
  }
  w->tracking = true;
  // When the cursor is inside, tracking is armed and the hover time kept. Nothing is posted yet.
  w->hoverMs = hoverMs;
}

UIPoint ScreenToClient(NativeWindow window, UIPoint screen) {
  auto it = System().origins.find(window);
  // A window with no recorded origin sits at the screen origin, so its screen and client points
  // match.
  const UIPoint origin = it == System().origins.end() ? UIPoint{} : it->second;
  return UIPoint{screen.x - origin.x, screen.y - origin.y};
}

UIPoint GetCursorClientPos(NativeWindow window) { return ScreenToClient(window, System().cursor); }

// The blink time of a system left at its defaults.
uint32_t CaretBlinkTime() { return 530; }

void SetArrowCursor() { System().cursorShape = L"arrow"; }
void SetHandCursor() { System().cursorShape = L"hand"; }
void SetTextCursor() { System().cursorShape = L"text"; }

bool IsKeyDown(int virtualKey) {
  auto it = System().keys.find(virtualKey);
  // Keys that were never set read as released.
  return it != System().keys.end() && it->second;
}

bool SetTimer(NativeWindow window, uintptr_t nativeId, uint32_t ms) {
  if (!window) return false;
  Window(window)->timers[nativeId] = ms;
  return true;
}

void KillTimer(NativeWindow window, uintptr_t nativeId) {
  if (window) Window(window)->timers.erase(nativeId);
}

// The owner only gates creation and is not stored. The tooltip is a parentless window of size zero
// that DestroyTooltip must delete.
NativeWindow CreateTooltip(NativeWindow owner) { return owner ? new StandInWindow(UISize{}, nullptr) : nullptr; }

void ShowTooltip(NativeWindow tooltip, NativeWindow, const wchar_t* text, const UIRect& rect, int32_t maxWidth) {
  if (!tooltip) return;
  // Null text is stored as empty. The target window argument is ignored.
  Window(tooltip)->tooltip = StandInTooltip{true, text ? text : L"", rect, maxWidth};
}

void HideTooltip(NativeWindow tooltip, NativeWindow) {
  if (tooltip) Window(tooltip)->tooltip.shown = false;
}

void DestroyTooltip(NativeWindow tooltip) { delete Window(tooltip); }

uint32_t TooltipInitialDelay(NativeWindow) { return System().tooltipDelay; }

void PaintWindow(NativeWindow window, const std::function<void(NativeDC, const UIRect&)>& paint) {
  if (!window) return;
  StandInWindow* w = Window(window);
  // The dirty area is taken and cleared before the callback, so invalidations made while painting
  // stay pending for the next paint.
  const UIRect dirty = w->update;
  w->update = UIRect{};
  ++w->paints;
  // The clip is reset to the whole client, dropping any clip left by an earlier paint.
  w->surface.clip = ClientRect(w);
  paint(&w->surface, dirty);
}

bool CreateOffscreen(NativeDC, UISize size, Offscreen& offscreen) {
  // The surface lives on the heap, serves as the offscreen's device context and lasts until
  // DestroyOffscreen. The source context is ignored, and creation always succeeds.
  auto* surface = new StandInSurface;
  surface->Resize(size);
  offscreen = Offscreen{surface, surface, nullptr, size};
  return true;
}

void DestroyOffscreen(Offscreen& offscreen) {
  delete Surface(offscreen.dc);
  // Reset afterwards so the struct no longer holds the freed surface.
  offscreen = Offscreen{};
}

void CopyRect(NativeDC target, NativeDC source, const UIRect& rect) {
  StandInSurface* to = Surface(target);
  StandInSurface* from = Surface(source);
  if (!to || !from) return;
  UIRect area = rect;
  // Writes stay inside the target's clip and reads stay inside the source's bounds. Pixels keep
  // their coordinates, with no offset between the two.
  if (!area.Intersect(to->clip) || !area.Intersect(UIRect{0, 0, from->size.cx, from->size.cy})) return;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x)
      to->pixels[static_cast<size_t>(y) * static_cast<size_t>(to->size.cx) + static_cast<size_t>(x)] = from->At(x, y);
}

void FillSolid(NativeDC dc, const UIRect& rect, UIColor color) {
  StandInSurface* surface = Surface(dc);
  if (!surface) return;
  UIRect area = rect;
  if (!area.Intersect(surface->clip)) return;
  for (int32_t y = area.top; y < area.bottom; ++y)
    std::fill_n(surface->pixels.begin() + static_cast<ptrdiff_t>(y) * surface->size.cx + area.left, area.Width(),
                color);
}

void OutlineRect(NativeDC dc, const UIRect& rect, UIColor color) {
  FillSolid(dc, UIRect{rect.left, rect.top, rect.right, rect.top + 1}, color);
  FillSolid(dc, UIRect{rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
  FillSolid(dc, UIRect{rect.left, rect.top, rect.left + 1, rect.bottom}, color);
  FillSolid(dc, UIRect{rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

int PushClip(NativeDC dc, const UIRect& rect) {
  StandInSurface* surface = Surface(dc);
  if (!surface) return 0;
  surface->savedClips.push_back(surface->clip);
  surface->clip.Intersect(rect);
  // While clips are nested they only shrink. The returned stack depth, 1 for the first push, is
  // the token PopClip takes.
  return static_cast<int>(surface->savedClips.size());
}

void PopClip(NativeDC dc, int saved) {
  StandInSurface* surface = Surface(dc);
  if (!surface || saved <= 0 || saved > static_cast<int>(surface->savedClips.size())) return;
  // Token n restores the clip saved by push n and drops it along with every later save, so popping
  // an outer token unwinds the inner ones too. Tokens out of range do nothing.
  surface->clip = surface->savedClips[static_cast<size_t>(saved) - 1];
  surface->savedClips.resize(static_cast<size_t>(saved) - 1);
}

bool MakeLayered(NativeWindow window) {
  if (!window) return false;
  Window(window)->layered = true;
  return true;
}

// Stand-in windows have no frame: their buffers are their client areas, drawn from the origin.
UIRect GetFrameInsets(NativeWindow) { return UIRect{}; }
void SetDrawOrigin(NativeDC, UIPoint) {}

bool CreateAlphaOffscreen(UISize size, Offscreen& offscreen) {
  if (!CreateOffscreen(nullptr, size, offscreen)) return false;
  // The pointer points into the surface's vector and stays valid until that surface is resized or
  // destroyed.
  offscreen.pixels = Surface(offscreen.dc)->pixels.data();
  return true;
}

bool PresentLayered(NativeWindow window, const Offscreen& buffer, uint8_t opacity) {
  if (!window || !buffer.dc || !Window(window)->layered) return false;
  StandInWindow* w = Window(window);
  w->surface.Resize(buffer.size);
  // The pixels are copied, not shared. The client size is left as it was, and the opacity is only
  // recorded.
  w->surface.pixels = Surface(buffer.dc)->pixels;
  w->presentedOpacity = opacity;
  ++w->presents;
  return true;
}

// No fonts natively: fonts keep their descriptions, unmeasured.
NativeFont CreateUIFont(const wchar_t* face, int32_t size, bool bold, bool underline, bool italic) {
  // A heap font freed by DeleteUIFont. A null face becomes empty.
  return new StandInFont{face ? face : L"", size, bold, underline, italic};
}

void DeleteUIFont(NativeFont font) { delete static_cast<StandInFont*>(font); }

bool MeasureFont(NativeWindow window, NativeFont font, UITextMetrics& metrics) {
  if (!window || !font) return false;
  const auto* standIn = static_cast<const StandInFont*>(font);
  const int32_t height = standIn->LineHeight();
  // With size 20 the values are true, 20, 16 (the height less a fifth), 4 (a fifth), 10 and 20
  // (one and two character widths).
  metrics =
      UITextMetrics{true, height, height - height / 5, height / 5, standIn->CharWidth(), 2 * standIn->CharWidth()};
  return true;
}
// Always fails and leaves the output string untouched.
bool LoadResourceBytes(void*, uint32_t, const wchar_t*, std::string&) { return false; }

}  // namespace SkinUI::native
