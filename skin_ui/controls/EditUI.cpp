/*
 * Implements the single-line edit control as a label that paints its own state picture, text and
 * caret, and opens a native edit field over its text area when it gets the focus. OpenField
 * creates the field through OpenEditField. The control then keeps the field in step: SetPos, Move
 * and SetTextPadding re-place it at GetFieldRect, and SetText, SetMaxChar, SetReadOnly and
 * ScaleChanged pass their changes on. HandleEvent sets the text cursor, tracks the hot state and
 * the focus, and turns presses into caret placement in an open field. PaintText draws the stored
 * text, masked in password mode, and the caret the field reports.
 */
#include "skin_ui/controls/EditUI.h"

#include <cwchar>
#include <string>

#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/draw/TextFormat.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

CEditUI::CEditUI() {
  // Opaque white background and an unscaled padding of 4, 3, 4, 3; GetTextPadding scales it for
  // layout and painting.
  SetBkColor(0xFFFFFFFF);
  textPadding_ = UIRect{4, 3, 4, 3};
}

CEditUI::~CEditUI() {
  // The field must not reach back into a control that is gone.
  if (field_) field_->Detach();
  field_ = nullptr;
}

void* CEditUI::GetInterface(const wchar_t* name) {
  // A null name skips the comparison and is answered by the label.
  if (name && wcscmp(name, L"Edit") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// A disabled edit reports no traits, so it is neither a tab stop nor asked to set the cursor.
uint32_t CEditUI::GetControlTraits() const { return IsEnabled() ? kControlTraitTabStop | kControlTraitSetCursor : 0; }

void CEditUI::SetText(const wchar_t* text) {
  CLabelUI::SetText(text);
  // The field gets text_, the copy the label just stored, so the field and the painted text match.
  if (field_) field_->SetText(text_);
}

void CEditUI::SetPos(UIRect rect, bool invalidate) {
  CLabelUI::SetPos(rect, invalidate);
  // An open field is re-placed after each layout change, so it stays over the text area.
  if (field_) field_->Place(GetFieldRect());
}

void CEditUI::Move(UISize offset, bool invalidate) {
  CLabelUI::Move(offset, invalidate);
  if (field_) field_->Place(GetFieldRect());
}

void CEditUI::SetParentVisible(bool visible) {
  // The flags stay; judged by them the edit is still visible, and its field would stay open
  // over a hidden panel.
  if (!visible && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
}

void CEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  // When disabled, every state bit is cleared, including hot, which only mouse events set; focused
  // and disabled are worked out again at each paint.
  if (!IsEnabled()) state_ = 0;
}

void CEditUI::ScaleChanged() {
  // The open field's font handle went with the old scale; its place follows with the layout.
  if (field_) field_->RefreshFont();
  CLabelUI::ScaleChanged();
}

UIRect CEditUI::GetFieldRect() {
  // Without a manager the font height is 0; PlaceEditField gets the item rect, the scaled padding
  // and that height.
  const int32_t fontHeight = manager_ ? manager_->GetFontMetrics(font_).height : 0;
  UIRect rect = PlaceEditField(item_, GetTextPadding(), fontHeight);
  if (!ClipToAncestors(rect)) return UIRect{};
  return rect;
}

void CEditUI::OpenField() {
  // At most one field at a time, and none before the control belongs to a window.
  if (field_ || !manager_) return;
  field_ = OpenEditField(*this);
}

void CEditUI::HandleEvent(UIEvent& event) {
  // A mouse-disabled edit hands mouse events to its parent and handles none of them itself.
  if (PassMouseToParent(event)) return;
  switch (event.type) {
    case kEventSetCursor:
      if (!IsEnabled()) break;
      // Returning here keeps the label from setting another cursor.
      native::SetTextCursor();
      return;
    case kEventWindowSize:
      if (field_ && manager_) manager_->RequestFocus(this);
      return;
    case kEventScrollWheel:
      // While a field is open the wheel is swallowed; otherwise the label handles it.
      if (field_) return;
      break;
    case kEventSetFocus:
      if (!IsEnabled()) break;
      // focused_ is set here and not by CLabelUI::HandleEvent, which would return without opening
      // the field or repainting.
      focused_ = true;
      OpenField();
      Invalidate();
      return;
    case kEventKillFocus:
      if (!IsEnabled()) break;
      focused_ = false;
      Invalidate();
      return;
    case kEventButtonDown:
    case kEventDblClick:
    case kEventRButtonDown:
      if (!IsEnabled()) break;
      if (manager_) manager_->ReleaseCapture();
      // If the edit already has the focus but no field, the press opens one and goes no further.
      if (IsFocused() && !field_) {
        OpenField();
        return;
      }
      if (field_ && !autoSelAll_) {
        // The caret goes where the user pressed, as if the field itself had been clicked.
        const UIRect pad = GetTextPadding();
        // Window coordinates become field coordinates: a press at x 130 on an item whose left is
        // 100, with a left padding of 4, gives 26; the sum is done in 64 bits and saturated to 32.
        field_->PressAt(UIPoint{Saturate(int64_t{event.mouse.x} - item_.left - pad.left),
                                Saturate(int64_t{event.mouse.y} - item_.top - pad.top)});
      }
      return;
    case kEventMouseMove:
    case kEventButtonUp:
    case kEventContextMenu:
      // Swallowed so the label does not act on them.
      return;
    case kEventMouseEnter:
      // An enter counts only when the point lies inside the item.
      if (!IsEnabled() || !item_.Contains(event.mouse)) break;
      state_ |= kStateHot;
      Invalidate();
      return;
    case kEventMouseLeave:
      if (!IsEnabled()) break;
      // A leave reported while the point is still inside keeps the hot look and asks the manager
      // for another leave notice.
      if (item_.Contains(event.mouse)) {
        if (manager_) manager_->AddMouseLeaveNeeded(this);
        return;
      }
      state_ &= ~kStateHot;
      Invalidate();
      if (manager_) manager_->RemoveMouseLeaveNeeded(this);
      return;
    default:
      break;
  }
  // Events left unhandled, including those skipped because the edit is disabled, go to the label.
  CLabelUI::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Settings

void CEditUI::SetTextPadding(UIRect padding) {
  CLabelUI::SetTextPadding(padding);
  if (field_) field_->Place(GetFieldRect());
}

void CEditUI::SetMaxChar(int32_t count) {
  maxChar_ = count;
  // The limit is stored even with no field open.
  if (field_) field_->SetMaxChars(count);
}

void CEditUI::SetReadOnly(bool readOnly) {
  // An unchanged value returns early, without a repaint.
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  if (field_) field_->SetReadOnly(readOnly);
  Invalidate();
}

void CEditUI::SetPasswordMode(bool password) { ChangeAndInvalidate(password_, password); }
void CEditUI::SetPasswordChar(wchar_t ch) { ChangeAndInvalidate(passwordChar_, ch); }

void CEditUI::SetNumberOnly(bool numberOnly) {
  // Only the number bit changes; the other style bits stay.
  editStyle_ = numberOnly ? editStyle_ | kEditStyleNumber : editStyle_ & ~kEditStyleNumber;
}

void CEditUI::SetNormalImage(const wchar_t* description) {
  normalImage_.SetDescription(description);
  Invalidate();
}
void CEditUI::SetHotImage(const wchar_t* description) {
  hotImage_.SetDescription(description);
  Invalidate();
}
void CEditUI::SetFocusedImage(const wchar_t* description) {
  focusedImage_.SetDescription(description);
  Invalidate();
}
void CEditUI::SetDisabledImage(const wchar_t* description) {
  disabledImage_.SetDescription(description);
  Invalidate();
}

namespace {

using attr::Set;

// Names not listed here fall through to the label's table in SetAttribute.
constexpr UIAttribute<CEditUI> kEditAttributes[] = {
    {L"readonly", Set<&CEditUI::SetReadOnly, attr::Bool>},
    {L"numberonly", Set<&CEditUI::SetNumberOnly, attr::Bool>},
    {L"password", Set<&CEditUI::SetPasswordMode, attr::Bool>},
    {L"autoselall", Set<&CEditUI::SetAutoSelAll, attr::Bool>},
    {L"maxchar", Set<&CEditUI::SetMaxChar, attr::Number>},
    {L"normalimage", Set<&CEditUI::SetNormalImage, attr::Text>},
    {L"hotimage", Set<&CEditUI::SetHotImage, attr::Text>},
    {L"focusedimage", Set<&CEditUI::SetFocusedImage, attr::Text>},
    {L"disabledimage", Set<&CEditUI::SetDisabledImage, attr::Text>},
    {L"nativebkcolor", Set<&CEditUI::SetNativeEditBkColor, attr::Color>},
};

}  // namespace

void CEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!ApplyAttribute(kEditAttributes, *this, name, value)) CLabelUI::SetAttribute(name, value);
}

// A button's estimate, not the label's: without a width an edit takes its share of the layout
// instead of its text's width.
UISize CEditUI::MeasureSize(UISize) { return MeasureFontLine(); }

// ---------------------------------------------------------------------------------------------
// Painting

void CEditUI::PaintStateImage(NativeDC dc) {
  // Focused and disabled are taken from the control each paint; only the hot bit comes from the
  // mouse events.
  state_ = IsFocused() ? state_ | kStateFocused : state_ & ~kStateFocused;
  state_ = IsEnabled() ? state_ & ~kStateDisabled : state_ | kStateDisabled;
  UIDrawInfo* chosen = &normalImage_;
  // Priority is disabled, then focused, then hot; with none of these the normal picture is used.
  if (state_ & kStateDisabled)
    chosen = &disabledImage_;
  else if (state_ & kStateFocused)
    chosen = &focusedImage_;
  else if (state_ & kStateHot)
    chosen = &hotImage_;
  // If the chosen picture does not draw, the normal picture is drawn in its place.
  if (chosen != &normalImage_ && DrawImage(dc, *chosen)) return;
  DrawImage(dc, normalImage_);
}

// Plain text on one line whatever the label settings say: it is what the field shows when open.
// In a layered window the field shows nothing, so the caret is drawn here too.
void CEditUI::PaintText(NativeDC dc) {
  // Runs before the manager check, but ResolveTextColors itself does nothing without a manager.
  ResolveTextColors();
  if (!manager_) return;
  const UIColor color = AdjustedColor(IsEnabled() ? textColor_ : disabledTextColor_);
  if (!text_.IsEmpty()) {
    // Password mode shows one password character per stored character, so "abc" becomes "***".
    const std::wstring shown =
        password_ ? std::wstring(static_cast<size_t>(text_.GetLength()), passwordChar_) : std::wstring(text_.GetData());
    UIRect rect = TextRect();
    // The single-line flag is added on top of the label's style, so a multi-line setting does not
    // apply here.
    CSkinRenderer::DrawPlainText(dc, *manager_, rect, shown.c_str(), color, font_, textStyle_ | kTextSingleLine);
  }
  UIRect caret;
  // The caret is drawn as a vertical line one pixel wide at the caret's left edge, from its top to
  // its bottom, in the text colour.
  if (field_ && field_->GetDrawnCaret(caret))
    CSkinRenderer::DrawLine(dc, UIRect{caret.left, caret.top, caret.left, caret.bottom}, 1, color);
}

}  // namespace SkinUI
