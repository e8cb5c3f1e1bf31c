/*
 * Hosts a rich-text box inside a skinned container. InitControl creates the text services once,
 * then registers the control as a message filter with its manager, so raw mouse and keyboard
 * messages reach the services before the manager routes them. Changes to position, padding, font,
 * colour and read-only are pushed to the host whenever it exists; without a host the control keeps
 * its text only in text_. Focus, timer and cursor events arrive through HandleEvent. In a layered
 * window the control blinks and paints the caret itself from a timer, and Enter keys the services
 * are not to get become a "return" notification.
 */
#include "skin_ui/controls/RichEditUI.h"

#include <cwchar>
#include <cwctype>

#include "skin_ui/controls/EditRules.h"
#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/core/UIMessages.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

// OnTxNotify answers only this code; the host's TxNotify sends every other code on to the window.
constexpr uint32_t kServicesChanged = 0x0300;  // the services' change notification
// HandleEvent toggles the drawn caret on this id and hands every other timer id back to the
// services.
constexpr uintptr_t kCaretTimer = 20;          // the drawn caret of layered windows

// True for either half of an Enter: the Return key-down, or the carriage-return or line-feed
// character it produces, so both can be swallowed together.
bool IsEnter(uint32_t message, uintptr_t wParam) {
  return (message == kMsgKeyDown && wParam == kKeyReturn) ||
         (message == kMsgChar && (wParam == L'\r' || wParam == L'\n'));
}

}  // namespace

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI() {
  // While still registered, the manager is told to drop this filter before the host and its
  // services go.
  if (filtering_) filtering_->RemoveMessageFilter(this);
  // The host is reset in the body, while the members it reads back through its owner reference are
  // still alive.
  host_.reset();
}

void* CRichEditUI::GetInterface(const wchar_t* name) {
  // Answers its own interface name; any other name, or a null one, goes to the container chain.
  if (name && wcscmp(name, L"RichEdit") == 0) return this;
  return CContainerUI::GetInterface(name);
}

uint32_t CRichEditUI::GetControlTraits() const {
  // A disabled box has no traits, so it neither sets the cursor nor takes the focus.
  if (!IsEnabled()) return 0;
  // A read-only text (the stop dialog's question) neither takes the focus by Tab nor keeps Tab.
  if (readOnly_) return kControlTraitSetCursor;
  // Tab stays inside the text only while wantTab_ is set; otherwise Tab moves the focus on.
  return kControlTraitSetCursor | kControlTraitTabStop | (wantTab_ ? uint32_t{kControlTraitWantsTab} : 0u);
}

const CUIString& CRichEditUI::GetText() const {
  // Without services, text_ is the only copy.
  if (!host_) return text_;
  // Fetched into a mutable member so that a const method can return a reference, which holds until
  // the next GetText call.
  servicesText_ = host_->GetText();
  return servicesText_;
}

void CRichEditUI::SetText(const wchar_t* text) {
  // text_ is updated in both cases; a host, when present, replaces all of its text with it.
  text_ = text;
  if (host_) host_->SetText(text_);
  Invalidate();
}

// The item shrunk by the scaled padding; for example, item {0,0,200,50} with padding {2,0,2,0} at
// scale 1 gives {2,0,198,50}.
UIRect CRichEditUI::GetTextRect() const { return Inset(item_, GetTextPadding()); }

void CRichEditUI::SetPos(UIRect rect, bool invalidate) {
  CContainerUI::SetPos(rect, invalidate);
  // The base moves item_ first; only then does GetTextRect give the new rectangle for the
  // services.
  if (host_) host_->SetTextRect(GetTextRect());
}

void CRichEditUI::Move(UISize offset, bool invalidate) {
  CContainerUI::Move(offset, invalidate);
  if (host_) host_->SetTextRect(GetTextRect());
}

void CRichEditUI::SetTextPadding(UIRect padding) {
  textPadding_ = padding;
  // The host ignores a rectangle equal to its current one, so only real changes reach the
  // services.
  if (host_) host_->SetTextRect(GetTextRect());
  Invalidate();
}

void CRichEditUI::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Keeps the style bit in step with readOnly_, so GetWindowStyle reports it to services made
  // later.
  style_ = readOnly ? style_ | kEditStyleReadOnly : style_ & ~kEditStyleReadOnly;
  if (host_) host_->SetReadOnly(readOnly);
}

void CRichEditUI::SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init) {
  // Moving to another manager, or to none, unregisters the filter from the old one; InitControl
  // registers it again with the new one.
  if (filtering_ && filtering_ != manager) {
    filtering_->RemoveMessageFilter(this);
    filtering_ = nullptr;
  }
  CContainerUI::SetManager(manager, parent, init);
}

void CRichEditUI::SetFont(int index) {
  font_ = index;
  if (host_) host_->RefreshCharFormat();
}

void CRichEditUI::SetTextColor(UIColor color) {
  textColor_ = color;
  if (host_) host_->RefreshCharFormat();
}

void CRichEditUI::ScaleChanged() {
  // The text services take the window's font again, made anew for the new scale.
  if (host_) host_->RefreshCharFormat();
  CContainerUI::ScaleChanged();
}

void CRichEditUI::InitControl() {
  // The host is attempted only once; if creation fails, host_ stays null and later inits do not
  // retry.
  if (!initialised_) {
    host_ = CreateRichTextHost(*this);
    initialised_ = true;
  }
  // filtering_ records which manager holds the filter, so repeated InitControl calls register it
  // only once per manager.
  if (host_ && manager_ && filtering_ != manager_) {
    manager_->AddMessageFilter(this);
    filtering_ = manager_;
    // Layered windows show no system caret, so a blink timer is started; drawsCaret_ records
    // whether the timer was set.
    if (manager_->IsLayered()) drawsCaret_ = manager_->SetTimer(this, kCaretTimer, native::CaretBlinkTime());
  }
}

void CRichEditUI::HandleEvent(UIEvent& event) {
  if (host_) {
    switch (event.type) {
      case kEventSetCursor:
        // The event stops here only inside the text rectangle and only when the services set the
        // cursor; otherwise the container picks it.
        if (IsEnabled() && GetTextRect().Contains(event.mouse) && host_->SetCursor(event.mouse)) return;
        break;
      case kEventWindowSize:
        // A window size change scrolls the caret back into view.
        host_->RefreshCaret();
        return;
      case kEventSetFocus:
        host_->SetFocused(true);
        focused_ = true;
        // The caret starts in its shown phase when the focus arrives.
        caretShown_ = true;
        Invalidate();
        return;
      case kEventKillFocus:
        host_->SetFocused(false);
        focused_ = false;
        Invalidate();
        return;
      case kEventTimer:
        // Any other id was set by the services through the host's TxSetTimer and goes back to
        // them.
        if (event.wParam != kCaretTimer) {
          host_->Timer(static_cast<uint32_t>(event.wParam));
          return;
        }
        // Flips the phase and repaints only the caret line, since the paint draws the caret only
        // in its shown phase.
        caretShown_ = !caretShown_;
        if (UIRect caret; focused_ && host_->GetCaret(caret) && manager_) manager_->Invalidate(caret);
        return;
      default:
        break;
    }
  }
  CContainerUI::HandleEvent(event);
}

intptr_t CRichEditUI::MessageHandler(uint32_t message, uintptr_t wParam, intptr_t lParam, bool& handled) {
  // Returns 0 without setting handled, so the manager routes any ignored message as usual.
  if (!host_ || !manager_ || !IsVisible() || !IsEnabled()) return 0;
  // Mouse covers the contiguous range from move to the last mouse message; keyboard covers the key
  // messages plus the IME range from start to composition.
  const bool mouse = message >= kMsgMouseMove && message <= kMsgMouseLast;
  const bool keyboard = (message >= kMsgKeyDown && message <= kMsgKeyLast) ||
                        (message >= kMsgImeStartComposition && message <= kMsgImeComposition);
  if (mouse) {
    // The wheel's point is on the screen; the manager has it in client coordinates already.
    const UIPoint point = message == kMsgMouseWheel ? manager_->GetMousePos() : PointFromLParam(lParam);
    // A point outside the text is ignored unless the services hold the capture, so a drag
    // selection keeps getting its moves.
    if (!GetTextRect().Contains(point) && !host_->HasCapture()) return 0;
    // The wheel reaches the services only while Ctrl is held.
    if (message == kMsgMouseWheel && !native::IsKeyDown(kKeyControl)) return 0;
    // A left or right press focuses the control before the services see the click.
    if (message == kMsgLButtonDown || message == kMsgRButtonDown) SetFocus();
  } else if (!keyboard || !IsFocused()) {
    return 0;
  }
  intptr_t result = 0;
  const bool taken = TxSendMessage(message, wParam, lParam, result);
  // Mouse messages go on to the manager too: hover, capture and clicks work as for any control.
  if (keyboard) handled = taken;
  return result;
}

bool CRichEditUI::TxSendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  if (!host_) return false;
  // Enter is kept from the services when RichEditTakesEnter refuses it for the want-return flags
  // and the Ctrl state.
  if (IsEnter(message, wParam) && !RichEditTakesEnter(wantReturn_, wantCtrlReturn_, native::IsKeyDown(kKeyControl))) {
    // The key-down is the notification; its character is swallowed with it.
    if (message == kMsgKeyDown) SendNotify(kNotifyReturn);
    // A result of 0 with true marks the Enter as handled, so the manager does not act on it as
    // well.
    result = 0;
    return true;
  }
  return host_->Send(message, wParam, lParam, result);
}

bool CRichEditUI::OnTxNotify(uint32_t code) {
  // Any other code returns false, and the host sends it to the window as WM_NOTIFY.
  if (code != kServicesChanged) return false;
  // The initial text is not a change of the user's.
  if (initialised_) SendNotify(kNotifyTextChanged);
  return true;
}

void CRichEditUI::PaintText(NativeDC dc) {
  // paintRect_ is the area being painted; the services draw only where it meets their text
  // rectangle.
  if (host_) host_->Draw(dc, paintRect_);
}

bool CRichEditUI::PaintControl(NativeDC dc, const UIRect& dirty, CControlUI* stop) {
  // A false from the container is passed up unchanged, and the caret is left undrawn.
  if (!CContainerUI::PaintControl(dc, dirty, stop)) return false;
  UIRect caret;
  // The caret is drawn only in a layered window, in its shown phase, while focused, and while the
  // services report one.
  if (!drawsCaret_ || !caretShown_ || !focused_ || !host_ || !host_->GetCaret(caret)) return true;
  const CRenderClip clip(dc, paintRect_);
  UIColor color = textColor_;
  // A colour of 0 means unset; the manager's default font colour is used, as the host does for the
  // services.
  if (color == 0 && manager_) color = manager_->GetDefaultFontColor();
  // A zero-width rectangle at the caret's left edge, from its top to its bottom, drawn one pixel
  // wide.
  CSkinRenderer::DrawLine(dc, UIRect{caret.left, caret.top, caret.left, caret.bottom}, 1, AdjustedColor(color));
  return true;
}

namespace {

using attr::Set;

// Skips leading whitespace, so a colour value written after spaces still parses.
UIColor ColourAfterWhitespace(const wchar_t* value) {
  while (iswspace(static_cast<wint_t>(*value))) ++value;
  return ParseColor(value);
}

// SetAttribute looks names up here before the style attributes and the container's own.
constexpr UIAttribute<CRichEditUI> kRichEditAttributes[] = {
    {L"wanttab", Set<&CRichEditUI::SetWantTab, attr::Bool>},
    {L"wantreturn", Set<&CRichEditUI::SetWantReturn, attr::Bool>},
    {L"wantctrlreturn", Set<&CRichEditUI::SetWantCtrlReturn, attr::Bool>},
    {L"transparent", Set<&CRichEditUI::SetTransparent, attr::Bool>},
    {L"rich", Set<&CRichEditUI::SetRich, attr::Bool>},
    {L"font", Set<&CRichEditUI::SetFont, attr::Number>},
    {L"textcolor", Set<&CRichEditUI::SetTextColor, ColourAfterWhitespace>},
    {L"textpadding", Set<&CRichEditUI::SetTextPadding, attr::Rect>},
};

}  // namespace

void CRichEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (ApplyAttribute(kRichEditAttributes, *this, name, value)) return;
  // The style helper changes only style_ bits; a true readonly also sets readOnly_ and tells the
  // host through SetReadOnly.
  if (ApplyRichEditStyleAttribute(name, value, style_)) {
    if (wcscmp(name, L"readonly") == 0 && ParseBool(value)) SetReadOnly(true);
    return;
  }
  // Any name not handled above falls to the container.
  CContainerUI::SetAttribute(name, value);
}

}  // namespace SkinUI
