/*
 * Implements the base skinned window. HandleMessage picks a member handler for each known Win32
 * message. A message whose handler clears `handled` goes on to HandleAppMessage, then to the
 * manager's message filter, then to CWindowWnd's default. OnCreate strips the caption, builds the
 * skin from the source the subclass names, and registers the window and its accessibility holder
 * as the manager's notifiers; OnWindowGone removes those registrations again. The non-client
 * handlers keep the system frame away, so the skin's caption, size box and round corners take its
 * place, and maximising fits the monitor's work area.
 */
#include "skin_ui/host/win32/WindowImplBase.h"

#include <windows.h>

#include <string>

#include "log/Logger.h"
#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/access/AccessTree.h"
#include "skin_ui/core/UIMessages.h"
#include "skin_ui/host/win32/AccessibleWindow.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/WindowRules.h"

namespace SkinUI {

namespace {

// The message box text and caption shown when no skin root can be built, just before the process
// exits with code 1.
constexpr wchar_t kNoSkinText[] =
    L"\u52a0\u8f7d\u8d44\u6e90\u6587\u4ef6\u5931\u8d25";  // "could not load the resource file"
constexpr wchar_t kNoSkinCaption[] = L"SkinUI";

// NativeWindow is the toolkit's opaque handle; on this host it holds the HWND itself.
HWND Hwnd(NativeWindow window) { return static_cast<HWND>(window); }

// Takes the monitor nearest the window, so a window lying across two monitors or off screen still
// gets one; the struct starts zeroed, so a failed query leaves empty rectangles.
MONITORINFO MonitorOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor;
}

// The folder of the module the toolkit's resources come from, ending in '\'.
std::wstring ModuleFolder() {
  // A path that fills all MAX_PATH characters may be cut short, so it is dropped (length <
  // MAX_PATH fails) and the folder comes out empty, as it does when the call returns 0.
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(CWindowManagerUI::GetInstance()), path, MAX_PATH);
  std::wstring folder(path, length < MAX_PATH ? length : 0);
  // Keeps everything up to and including the last slash of either kind: "C:\App\x.exe" gives
  // "C:\App\"; a name with no slash gives an empty folder.
  folder.resize(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/") + 1);
  return folder;
}

}  // namespace

// The holder is made with the window, so accessible_ is non-null in every handler, OnGetObject
// included, even before OnCreate.
WindowImplBase::WindowImplBase() : accessible_(std::make_unique<AccessibleWindowHolder>()) {}

WindowImplBase::~WindowImplBase() = default;

// Click notifications go to OnClick, which picks out the standard buttons by their names.
UI_BEGIN_MESSAGE_MAP(WindowImplBase, CNotifyPump)
UI_ON_NOTIFY(kNotifyClick, L"", &WindowImplBase::OnClick)
UI_END_MESSAGE_MAP()

intptr_t WindowImplBase::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  using Handler = intptr_t (WindowImplBase::*)(uintptr_t, intptr_t, bool&);
  // Stays null for messages with no member handler, which then skip straight to HandleAppMessage.
  Handler handler = nullptr;
  switch (message) {
    case WM_CREATE:
      handler = &WindowImplBase::OnCreate;
      break;
    case WM_CLOSE:
      handler = &WindowImplBase::OnClose;
      break;
    case WM_DESTROY:
      handler = &WindowImplBase::OnDestroy;
      break;
    case WM_NCACTIVATE:
      handler = &WindowImplBase::OnNcActivate;
      break;
    case WM_NCCALCSIZE:
      handler = &WindowImplBase::OnNcCalcSize;
      break;
    case WM_NCPAINT:
      handler = &WindowImplBase::OnNcPaint;
      break;
    case WM_NCHITTEST:
      handler = &WindowImplBase::OnNcHitTest;
      break;
    case WM_GETMINMAXINFO:
      handler = &WindowImplBase::OnGetMinMaxInfo;
      break;
    case WM_MOUSEWHEEL:
      handler = &WindowImplBase::OnMouseWheel;
      break;
    case WM_SIZE:
      handler = &WindowImplBase::OnSize;
      break;
    case WM_CHAR:
      handler = &WindowImplBase::OnChar;
      break;
    case WM_SYSCOMMAND:
      handler = &WindowImplBase::OnSysCommand;
      break;
    case WM_KEYDOWN:
      handler = &WindowImplBase::OnKeyDown;
      break;
    case WM_KILLFOCUS:
      handler = &WindowImplBase::OnKillFocus;
      break;
    case WM_SETFOCUS:
      handler = &WindowImplBase::OnSetFocus;
      break;
    case WM_LBUTTONDOWN:
      handler = &WindowImplBase::OnLButtonDown;
      break;
    case WM_LBUTTONUP:
      handler = &WindowImplBase::OnLButtonUp;
      break;
    case WM_MOUSEMOVE:
      handler = &WindowImplBase::OnMouseMove;
      break;
    case WM_MOUSEHOVER:
      handler = &WindowImplBase::OnMouseHover;
      break;
    case WM_DPICHANGED:
      handler = &WindowImplBase::OnDpiChanged;
      break;
    case WM_GETOBJECT:
      handler = &WindowImplBase::OnGetObject;
      break;
    default:
      break;
  }
  // The `message != 0` test keeps a zero from ActionMessage from matching message 0 (WM_NULL); the
  // posted action message is served here before any other stage sees it.
  if (message != 0 && message == AccessibleWindowHolder::ActionMessage()) {
    accessible_->PerformPendingActions();
    return 0;
  }
  // A handler starts with `handled` true and clears it to let the message go on to the later
  // stages.
  bool handled = handler != nullptr;
  intptr_t result = handler ? (this->*handler)(wParam, lParam, handled) : 0;
  if (handled) return result;
  // HandleAppMessage starts from false, unlike the member handlers.
  handled = false;
  result = HandleAppMessage(message, wParam, lParam, handled);
  if (handled) return result;
  // The manager gives the controls their share of the message; when it takes the message, `result`
  // holds the value it returns.
  if (manager_.FilterMessage(message, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

intptr_t WindowImplBase::MessageHandler(uint32_t message, uintptr_t wParam, intptr_t, bool&) {
  // Runs as the manager's pre-message filter. Only Enter and Escape key-downs reach
  // HandleDefaultKey, and `handled` is never set, so the key still goes on to normal handling.
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) HandleDefaultKey(wParam);
  return 0;
}

void WindowImplBase::HandleDefaultKey(uintptr_t key) {
  if (key == VK_ESCAPE) Close(1);
}

void WindowImplBase::OnClick(UINotify& msg) {
  // Notifications without a sender are ignored.
  if (!msg.sender) return;
  const CUIString& name = msg.sender->GetName();
  // Minimise, maximise and restore go through WM_SYSCOMMAND, so OnSysCommand sees the zoom change
  // and swaps the max and restore buttons.
  if (name == L"closebtn")
    Close(1);
  else if (name == L"minbtn")
    SendWindowMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == L"maxbtn")
    SendWindowMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == L"restorebtn")
    SendWindowMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Defines the handlers that only clear `handled`, so their messages fall through to the
// application, the manager and the default window procedure.
#define NOT_HANDLED(name)                                             \
  intptr_t WindowImplBase::name(uintptr_t, intptr_t, bool& handled) { \
    handled = false;                                                  \
    return 0;                                                         \
  }
NOT_HANDLED(OnClose)
NOT_HANDLED(OnDestroy)
NOT_HANDLED(OnChar)
NOT_HANDLED(OnKeyDown)
NOT_HANDLED(OnKillFocus)
NOT_HANDLED(OnSetFocus)
NOT_HANDLED(OnLButtonDown)
NOT_HANDLED(OnLButtonUp)
NOT_HANDLED(OnMouseMove)
NOT_HANDLED(OnMouseWheel)
NOT_HANDLED(OnMouseHover)
#undef NOT_HANDLED

intptr_t WindowImplBase::HandleAppMessage(uint32_t, uintptr_t, intptr_t, bool& handled) {
  handled = false;
  return 0;
}

// A minimised window gets the system's default handling.
intptr_t WindowImplBase::OnNcActivate(uintptr_t wParam, intptr_t, bool& handled) {
  if (IsIconic(Hwnd(GetNativeWindow()))) {
    handled = false;
    return 0;
  }
  // No system frame is drawn in either state.
  return wParam == 0 ? TRUE : FALSE;
}

// Outside the maximised case the proposed rectangle stays as the window rectangle, so the whole
// window is client area. When maximised, the client is cut to the work area size from its top-left
// corner: a 1920 x 1040 work area gives a client 1920 x 1040 wide and tall.
intptr_t WindowImplBase::OnNcCalcSize(uintptr_t wParam, intptr_t lParam, bool&) {
  HWND self = Hwnd(GetNativeWindow());
  if (!IsZoomed(self) || !wParam) return 0;
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
  const MONITORINFO monitor = MonitorOf(self);
  RECT& proposed = params->rgrc[0];
  proposed.right = proposed.left + (monitor.rcWork.right - monitor.rcWork.left);
  proposed.bottom = proposed.top + (monitor.rcWork.bottom - monitor.rcWork.top);
  return WVR_REDRAW;
}

// Nothing is drawn and `handled` stays true, so the default non-client painting never runs.
intptr_t WindowImplBase::OnNcPaint(uintptr_t, intptr_t, bool&) { return 0; }

intptr_t WindowImplBase::OnNcHitTest(uintptr_t, intptr_t lParam, bool&) {
  HWND self = Hwnd(GetNativeWindow());
  // lParam carries screen coordinates; the skin's rectangles are in client coordinates.
  const UIPoint point = native::ScreenToClient(self, PointFromLParam(lParam));
  const CControlUI* control = manager_.FindControl(point);
  // The control under the point is passed by class, so ClassifyHitTest can tell controls from bare
  // caption area.
  return ClassifyHitTest(point, native::GetClientRect(self), manager_.GetSizeBox(), manager_.GetCaptionRect(),
                         IsZoomed(self) != FALSE, control ? control->GetClass() : nullptr);
}

intptr_t WindowImplBase::OnGetMinMaxInfo(uintptr_t, intptr_t lParam, bool& handled) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  const MONITORINFO monitor = MonitorOf(Hwnd(GetNativeWindow()));
  // ptMaxPosition is relative to the monitor's origin: a taskbar 48 pixels wide on the left gives
  // x = 48, so a maximised window starts beside it and not under it.
  info->ptMaxPosition.x = monitor.rcWork.left - monitor.rcMonitor.left;
  info->ptMaxPosition.y = monitor.rcWork.top - monitor.rcMonitor.top;
  info->ptMaxSize.x = monitor.rcWork.right - monitor.rcWork.left;
  info->ptMaxSize.y = monitor.rcWork.bottom - monitor.rcWork.top;
  // The skin's minimum size limits how small the user can drag the window.
  info->ptMinTrackSize.x = manager_.GetMinInfo().cx;
  info->ptMinTrackSize.y = manager_.GetMinInfo().cy;
  // Left unhandled, so the later stages still see the message with these values already filled in.
  handled = false;
  return 0;
}

intptr_t WindowImplBase::OnSize(uintptr_t, intptr_t, bool& handled) {
  HWND self = Hwnd(GetNativeWindow());
  const UISize round = manager_.GetRoundCorner();
  // Round corners need a window region, rebuilt at every size change; a minimised window keeps its
  // old region.
  if ((round.cx != 0 || round.cy != 0) && !IsIconic(self)) {
    RECT window{};
    GetWindowRect(self, &window);
    const UIRect region = RoundRegionRect(UISize{window.right - window.left, window.bottom - window.top});
    HRGN rgn = CreateRoundRectRgn(region.left, region.top, region.right, region.bottom, round.cx, round.cy);
    // On success the window owns the region; only a refused region is deleted here.
    if (!SetWindowRgn(self, rgn, TRUE)) DeleteObject(rgn);
  }
  handled = false;
  return 0;
}

intptr_t WindowImplBase::OnDpiChanged(uintptr_t wParam, intptr_t lParam, bool&) {
  HWND self = Hwnd(GetNativeWindow());
  // LOWORD of wParam is the new DPI of the x axis.
  const UIScale scale(LOWORD(wParam));
  // Logged before SetScale, while the manager still holds the old DPI.
  LOG_PRINT(kLog_Info, "window: shown at %u DPI now (was %u)", scale.Dpi(), manager_.GetScale().Dpi());
  // The scale is set before SetWindowPos, so the size change that the move causes is laid out at
  // the new scale.
  manager_.SetScale(scale);
  // Where Windows suggests: the same place on the new monitor at the new size.
  if (const auto* suggested = reinterpret_cast<const RECT*>(lParam)) {
    SetWindowPos(self, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 0;
}

intptr_t WindowImplBase::OnGetObject(uintptr_t wParam, intptr_t lParam, bool& handled) {
  // A non-zero answer is the object reference for the system to return; 0 leaves the message
  // unhandled, so the default procedure answers for the system's own objects.
  const LRESULT answer = accessible_->Answer(Hwnd(GetNativeWindow()), manager_, wParam, lParam);
  handled = answer != 0;
  return answer;
}

intptr_t WindowImplBase::OnSysCommand(uintptr_t wParam, intptr_t lParam, bool&) {
  HWND self = Hwnd(GetNativeWindow());
  // The system uses the low four bits of the command internally, so the command is compared with
  // them masked off.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    // Sent, not posted: the modal result is 0.
    SendWindowMessage(WM_CLOSE, 0, 0);
    // SC_CLOSE never reaches DefWindowProc; closing goes only through WM_CLOSE.
    return 0;
  }
  const bool wasZoomed = IsZoomed(self) != FALSE;
  // The default procedure is called directly, with the zoom state recorded before it, so a change
  // of that state can be seen afterwards.
  const intptr_t result = DefWindowProcW(self, WM_SYSCOMMAND, wParam, lParam);
  // The command may have destroyed the window, so the buttons are updated only while it still
  // exists and only when the zoom state flipped.
  if (IsWindow(self) && wasZoomed != (IsZoomed(self) != FALSE)) ShowStandardButtons();
  return result;
}

void WindowImplBase::ShowStandardButtons() {
  CControlUI* maximize = manager_.FindControl(L"maxbtn");
  CControlUI* restore = manager_.FindControl(L"restorebtn");
  // Skins without both buttons are left as they are.
  if (!maximize || !restore) return;
  const bool zoomed = IsZoomed(Hwnd(GetNativeWindow())) != FALSE;
  maximize->SetVisible(!zoomed);
  restore->SetVisible(zoomed);
}

uint32_t WindowImplBase::GetStyle() const {
  // The window's current style with the WS_CAPTION bits cleared.
  return static_cast<uint32_t>(GetWindowLongPtrW(Hwnd(GetNativeWindow()), GWL_STYLE)) & ~WS_CAPTION;
}

bool WindowImplBase::SetUpSkinSource() {
  // kFiles and kXmlResource need no archive and take the default case.
  switch (GetSkinSourceKind()) {
    case SkinSourceKind::kArchiveFile:
      return CWindowManagerUI::SetResourceZip(GetSkinArchiveName(), true);
    case SkinSourceKind::kArchiveResource: {
      std::string bytes;
      // Loads the ZIPRES resource into `bytes`; a resource that is missing or empty fails, and the
      // skin is then not built.
      if (!native::LoadResourceBytes(CWindowManagerUI::GetInstance(), GetSkinResourceId(), L"ZIPRES", bytes)) {
        LOG_PRINTW(kLog_Error, L"skin archive resource %u of type ZIPRES is missing or empty",
                   static_cast<unsigned>(GetSkinResourceId()));
        return false;
      }
      return CWindowManagerUI::SetResourceZip(bytes.data(), bytes.size());
    }
    default:
      return true;
  }
}

intptr_t WindowImplBase::OnCreate(uintptr_t, intptr_t, bool&) {
  HWND self = Hwnd(GetNativeWindow());
  // Clears the caption bits and adds clipping of sibling and child windows.
  SetWindowLongPtrW(
      self, GWL_STYLE,
      static_cast<LONG_PTR>((GetWindowLongPtrW(self, GWL_STYLE) & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  RECT client{};
  GetClientRect(self, &client);
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again so the new style takes effect; the
  // size is set to the client size and the position is kept.
  SetWindowPos(self, nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  manager_.Init(self);
  // Before the skin is built: its size, fonts and pictures are made at the window's scale.
  manager_.SetScale(UIScale(native::WindowDpi(self)));
  if (!manager_.GetScale().IsBase())
    LOG_PRINT(kLog_Info, "window: shown at %u DPI, skin lengths x %.2f", manager_.GetScale().Dpi(),
              manager_.GetScale().Factor());
  // Registers MessageHandler as the key filter; OnWindowGone removes it.
  manager_.AddPreMessageFilter(this);
  // A resource folder that is already set is left alone; otherwise it is the module's folder plus
  // the subclass's subfolder.
  if (!*CWindowManagerUI::GetResourceFolder())
    CWindowManagerUI::SetResourceFolder((ModuleFolder() + GetSkinSubfolder()).c_str());

  CControlUI* root = nullptr;
  CDialogBuilder builder;
  if (SetUpSkinSource()) {
    // For kXmlResource the file name is a number: "101" is resource 101 of type "xml", and text
    // that is not a number gives 0.
    if (GetSkinSourceKind() == SkinSourceKind::kXmlResource)
      root = builder.Create(SkinRef(static_cast<uint32_t>(_wtoi(GetSkinFileName()))), L"xml", this, &manager_);
    else
      root = builder.Create(GetSkinFileName(), nullptr, this, &manager_);
  }
  // A failed skin source also ends here, because the builder was never called and root stays null.
  if (!root) {
    LOG_PRINTW(kLog_Error, L"the skin %s gives no window: %s", GetSkinFileName(),
               builder.GetLastErrorMessage().c_str());
    MessageBoxW(self, kNoSkinText, kNoSkinCaption, MB_OK | MB_ICONERROR);
    // The process ends here, so the code below runs only with a built root.
    ExitProcess(1);
  }
  // The holder is attached before it is added as a notifier, so it knows its window when the first
  // notification arrives.
  manager_.AttachRoot(root);
  manager_.AddNotifier(this);
  accessible_->Attach(self, manager_);
  manager_.AddNotifier(accessible_.get());
  // Subclasses start from here, with the skin built and the notifiers in place.
  OnSkinReady();
  return 0;
}

void WindowImplBase::NameCaptionButtons(const std::wstring& close, const std::wstring& minimise) {
  // Both "closebtn" and "btn_close_msb" get the close name; an empty string leaves a button's name
  // unchanged.
  for (const wchar_t* name : {L"closebtn", L"btn_close_msb"})
    if (CControlUI* button = manager_.FindControl(name); button && !close.empty())
      SetAccessName(*button, close.c_str());
  if (CControlUI* button = manager_.FindControl(L"minbtn"); button && !minimise.empty())
    SetAccessName(*button, minimise.c_str());
}

void WindowImplBase::SetAccessibleStatus(const std::wstring& status) { accessible_->SetStatus(status); }

void WindowImplBase::OnWindowGone() {
  // Undoes OnCreate's registrations. The holder comes out of the manager first and is
  // disconnected, so no notification reaches it and readers still holding the object get nothing
  // from the window.
  manager_.RemoveNotifier(accessible_.get());
  accessible_->Disconnect();
  manager_.RemovePreMessageFilter(this);
  manager_.RemoveNotifier(this);
  // The manager forgets the root, so it no longer refers to the window's control tree.
  manager_.ForgetControl(manager_.GetRoot());
}

}  // namespace SkinUI
