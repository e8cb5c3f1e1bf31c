// The native field of an edit control: a superclass of the system's edit class placed over the
// control's text area while the control has the focus. It gives the control its typing, Enter
// and its background colour, and closes itself when it loses the keyboard focus.

#include <windows.h>

#include <string>

#include "log/Logger.h"
#include "skin_ui/controls/EditUI.h"
#include "skin_ui/core/UIMessages.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "skin_ui/window/win32/GdiSupport.h"
#include "skin_ui/window/win32/WindowWnd.h"

namespace SkinUI {

namespace {

// A background of this value means the system colours; ColourRequest then defers to DefWindowProc.
constexpr UIColor kDefaultColours = 0xFFFFFFFF;
// The field's own blink timer, set on the field window itself.
constexpr UINT_PTR kCaretTimer = 20;  // the drawn caret's blink in a layered window

}  // namespace

// Owns itself: OnWindowGone deletes it when its window is destroyed, which Detach, or a loss of
// focus by its posted close, brings about.
class CEditWnd : public CWindowWnd, public IEditField {
 public:
  CEditWnd(CEditUI& owner, CWindowManagerUI& manager) : owner_(&owner), manager_(manager) {}

  bool Open();

  NativeWindow GetNativeWindow() const override { return CWindowWnd::GetNativeWindow(); }
  void SetText(const wchar_t* text) override { SetWindowTextW(hwnd_, text); }
  void Place(const UIRect& rect) override;
  void SetMaxChars(int32_t count) override { SendWindowMessage(EM_LIMITTEXT, static_cast<WPARAM>(count)); }
  void SetReadOnly(bool readOnly) override { SendWindowMessage(EM_SETREADONLY, readOnly ? TRUE : FALSE); }
  void RefreshFont() override;
  void PressAt(UIPoint point) override;
  void Detach() override;
  bool GetDrawnCaret(UIRect& line) const override;

 protected:
  const wchar_t* GetNativeClassName() const override { return L"EditWnd"; }
  const wchar_t* GetBaseNativeClassName() const override { return L"Edit"; }
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void OnWindowGone() override;

 private:
  intptr_t ColourRequest(uint32_t message, HDC dc);
  void ForgetOwner();

  // Null once the owner has been told the field closed; every handler checks it before touching
  // the control.
  CEditUI* owner_;
  CWindowManagerUI& manager_;
  HWND hwnd_ = nullptr;
  HBRUSH brush_ = nullptr;
  // Set only at the end of Open, so the change caused by loading the owner's text is not reported
  // as typing.
  bool initialised_ = false;
  bool drawsCaret_ = false;  // the window is layered and shows none of the field
  bool caretShown_ = true;
};

bool CEditWnd::Open() {
  // An empty rectangle still creates the window but leaves it hidden.
  const UIRect rect = owner_->GetFieldRect();
  const uint32_t style = EditFieldStyle(owner_->GetEditStyle(), owner_->GetTextStyle(), owner_->IsPasswordMode());
  hwnd_ = static_cast<HWND>(Create(manager_.GetNativeWindow(), nullptr, style, 0, rect));
  if (!hwnd_) {
    LOG_PRINT(kLog_Error, "edit field: the native edit window cannot be created (error %lu)", GetLastError());
    return false;
  }
  // A focus change to the field now means the owner's focus to the window.
  manager_.AddNativeWindow(owner_, hwnd_);
  RefreshFont();
  SetMaxChars(owner_->GetMaxChar());
  if (owner_->IsPasswordMode()) SendWindowMessage(EM_SETPASSWORDCHAR, owner_->GetPasswordChar());
  SetText(owner_->GetText());
  // Clears the modified flag after the owner's text is loaded.
  SendWindowMessage(EM_SETMODIFY, FALSE);
  SendWindowMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  EnableWindow(hwnd_, owner_->IsEnabled() ? TRUE : FALSE);
  SetReadOnly(owner_->IsReadOnly());
  // Nothing of the text area can be seen: the field keeps the typing but shows nowhere.
  if (!rect.IsEmpty()) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  // Takes the keyboard focus; losing it later ends the field.
  SetFocus(hwnd_);
  const int length = GetWindowTextLengthW(hwnd_);
  // With auto-select the whole text is selected, or 0..1 for an empty text; otherwise the caret
  // goes to the end, for example 5..5 for five characters.
  if (owner_->IsAutoSelAll())
    SendWindowMessage(EM_SETSEL, 0, length > 0 ? length : 1);
  else
    SendWindowMessage(EM_SETSEL, length, length);
  initialised_ = true;
  if (manager_.IsLayered()) {
    // The blink is driven here and the owner paints the caret; a failed timer leaves drawsCaret_
    // false.
    drawsCaret_ = ::SetTimer(hwnd_, kCaretTimer, GetCaretBlinkTime(), nullptr) != 0;
    if (!drawsCaret_)
      LOG_PRINT(kLog_Error, "edit field: no caret timer (error %lu); the caret is not drawn", GetLastError());
    // Repaints so the caret is drawn at once.
    owner_->Invalidate();
  }
  return true;
}

bool CEditWnd::GetDrawnCaret(UIRect& line) const {
  POINT caret{};
  // No line unless the caret is drawn, in its shown phase, the field has the focus, and the system
  // reports a caret position.
  if (!drawsCaret_ || !caretShown_ || GetFocus() != hwnd_ || !GetCaretPos(&caret)) return false;
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  MapWindowPoints(hwnd_, static_cast<HWND>(manager_.GetNativeWindow()), &caret, 1);
  // Mapped into the skinned window's client area and spanning the field's client height; for
  // example, caret (3,2) in a field at (100,40) with height 20 gives {103,42,104,62}.
  line = UIRect{caret.x, caret.y, caret.x + 1, caret.y + client.bottom};
  return true;
}

void CEditWnd::Place(const UIRect& rect) {
  // An empty rectangle hides the field while it keeps the keyboard input.
  SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE | (rect.IsEmpty() ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

void CEditWnd::PressAt(UIPoint point) {
  // Clears any selection before the synthetic left press, so the click places the caret at
  // `point`.
  SendWindowMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
  SendWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, LParamFromPoint(point));
}

void CEditWnd::ForgetOwner() {
  if (!owner_) return;
  // Unhooks the native window from the manager and tells the owner its field is gone, once only.
  manager_.RemoveNativeWindow(hwnd_);
  owner_->FieldClosed();
  owner_ = nullptr;
}

void CEditWnd::RefreshFont() {
  NativeFont font = manager_.GetFont(owner_->GetFont());
  SendWindowMessage(WM_SETFONT,
                    reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(font) : GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

void CEditWnd::Detach() {
  ForgetOwner();
  DestroyWindow(hwnd_);  // OnWindowGone deletes this object
}

intptr_t CEditWnd::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_KILLFOCUS: {
      // The default handling runs first; the skinned window is then told of the loss unless the
      // focus went to it.
      const intptr_t result = CWindowWnd::HandleMessage(message, wParam, lParam);
      if (!owner_) return result;
      HWND skinned = static_cast<HWND>(manager_.GetNativeWindow());
      if (reinterpret_cast<HWND>(wParam) != skinned) ::SendMessageW(skinned, WM_KILLFOCUS, wParam, 0);
      // Posted, not sent, so the window is not destroyed while this message is still being
      // handled.
      PostWindowMessage(WM_CLOSE);
      return result;
    }
    case WM_KEYDOWN:
      // Enter becomes the owner's "return" notification and never reaches the edit.
      if (wParam != VK_RETURN || !owner_) break;
      manager_.SendNotification(owner_, kNotifyReturn);
      return 0;
    case WM_CHAR:
      if (wParam == VK_RETURN) return 0;  // the Enter key-down was the owner's
      break;
    case WM_TIMER:
      // Other timers go to the default handling.
      if (wParam != kCaretTimer) break;
      caretShown_ = !caretShown_;
      if (owner_) owner_->Invalidate();
      return 0;
    case WM_COMMAND + kReflectedMessageOffset:
      // Edit notifications reflected back from the parent; only a change after Open finished, with
      // an owner, is acted on.
      if (HIWORD(wParam) != EN_CHANGE || !initialised_ || !owner_) break;
      {
        const int length = GetWindowTextLengthW(hwnd_);
        // The buffer has room for the terminator; resize trims it to the count GetWindowTextW
        // copied.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), length + 1)));
        owner_->TakeFieldText(text.c_str());
      }
      // A layered window shows the typing only through the owner's paint.
      if (manager_.IsLayered()) {
        caretShown_ = true;
        owner_->Invalidate();
      }
      // Sent after the owner holds the new text, so handlers that read it see the change.
      manager_.SendNotification(owner_, kNotifyTextChanged);
      return 0;
    case WM_CTLCOLOREDIT + kReflectedMessageOffset:
    case WM_CTLCOLORSTATIC + kReflectedMessageOffset:
      // Gives the colours for the editable state and for the static state that read-only or
      // disabled edits ask for.
      return ColourRequest(message - kReflectedMessageOffset, reinterpret_cast<HDC>(wParam));
    default:
      break;
  }
  const intptr_t result = CWindowWnd::HandleMessage(message, wParam, lParam);
  // Keys and clicks move the caret: the drawn one follows at once, in its shown phase. (Other
  // messages may have closed the field, and this object with it.)
  if ((message == WM_KEYDOWN || message == WM_LBUTTONDOWN) && drawsCaret_ && owner_) {
    // Restarting the timer resets the blink period, so the caret stays shown right after it moves.
    caretShown_ = true;
    ::SetTimer(hwnd_, kCaretTimer, GetCaretBlinkTime(), nullptr);
    owner_->Invalidate();
  }
  return result;
}

intptr_t CEditWnd::ColourRequest(uint32_t message, HDC dc) {
  HWND skinned = static_cast<HWND>(manager_.GetNativeWindow());
  // Without an owner, the system colours are used.
  const UIColor background = owner_ ? owner_->GetNativeEditBkColor() : kDefaultColours;
  if (background == kDefaultColours)
    return DefWindowProcW(skinned, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_));
  UIColor text = owner_->GetTextColor();
  // 0 means unset; the manager's default font colour is used.
  if (text == 0) text = manager_.GetDefaultFontColor();
  SetTextColor(dc, gdi::ToColorRef(text));
  SetBkMode(dc, TRANSPARENT);
  // The brush is made on the first request and reused for every later one.
  if (brush_) return reinterpret_cast<intptr_t>(brush_);
  // A top byte of 0xFF takes a plain solid brush; any other top byte takes the captured
  // background.
  if ((background >> 24) == 0xFF) {
    brush_ = CreateSolidBrush(gdi::ToColorRef(background));
  } else {
    // What the skinned window paints beneath the field, with the colour over it.
    RECT r{};
    GetWindowRect(hwnd_, &r);
    // Both corners are mapped from the screen into the skinned window's client area.
    MapWindowPoints(nullptr, skinned, reinterpret_cast<POINT*>(&r), 2);
    if (HBITMAP beneath = static_cast<HBITMAP>(
            CSkinRenderer::CaptureBitmap(manager_, UIRect{r.left, r.top, r.right, r.bottom}, owner_, background))) {
      brush_ = CreatePatternBrush(beneath);
      // The pattern brush does not need the bitmap after creation, so the capture is deleted at
      // once.
      DeleteObject(beneath);
    }
  }
  if (!brush_) {
    LOG_PRINT(kLog_Error, "edit field: no brush for the background colour %08X", background);
    return DefWindowProcW(skinned, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_));
  }
  return reinterpret_cast<intptr_t>(brush_);
}

void CEditWnd::OnWindowGone() {
  // The owner is repainted before it is forgotten, so its own text shows where the field was.
  if (owner_) owner_->Invalidate();
  ForgetOwner();
  if (brush_) DeleteObject(brush_);
  // The object ends with its window; nothing may touch it after this.
  delete this;
}

IEditField* OpenEditField(CEditUI& owner) {
  CWindowManagerUI* manager = owner.GetManager();
  // No field without a manager and its native window.
  if (!manager || !manager->GetNativeWindow()) return nullptr;
  auto* field = new CEditWnd(owner, *manager);
  if (!field->Open()) {
    // Open failed before any window existed, so the object is deleted here.
    delete field;
    return nullptr;
  }
  return field;
}

}  // namespace SkinUI
