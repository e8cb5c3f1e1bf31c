/*
 * Implements the base control: its geometry, layout marks, visibility and focus, attribute
 * parsing, hit testing, event routing and painting. SetPos stores the device-pixel rectangle, and
 * for float children it converts it back into skin-unit offsets and sizes; it then runs size
 * handlers, repaints the old and new areas clipped by every ancestor, and places the optional
 * cover control that the control owns. Size and float setters mark the parent for layout rather
 * than the control itself, since the parent positions its children. Skin attributes go through a
 * name table, and unknown names are kept as custom attributes. Painting runs from Paint through
 * PaintControl's layers, then paints the cover over them.
 */
#include "skin_ui/window/ControlUI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <optional>

#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/core/ValueSyntax.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

int32_t ScaleByFraction(int32_t length, double fraction) {
  const double scaled = std::trunc(static_cast<double>(length) * fraction);
  if (!(scaled > INT_MIN)) return INT_MIN;  // also NaN
  if (scaled > INT_MAX) return INT_MAX;
  return static_cast<int32_t>(scaled);
}

// Removes only the first delegate that compares equal, so a delegate added twice needs two
// removals.
void CEventSource::operator-=(const CDelegateBase& delegate) {
  for (auto it = delegates_.begin(); it != delegates_.end(); ++it) {
    if ((*it)->Equals(delegate)) {
      delegates_.erase(it);
      return;
    }
  }
}

// Calls delegates in order and stops at the first that returns false; an empty source returns
// true.
bool CEventSource::operator()(void* param) {
  for (size_t i = 0; i < delegates_.size(); ++i)
    if (!delegates_[i]->Invoke(param)) return false;
  return true;
}

CControlUI::CControlUI() = default;

// Drops the control from the manager's mouse-leave list before freeing it; the pointer is dead
// once this returns.
void CControlUI::Delete() {
  if (manager_) manager_->RemoveMouseLeaveNeeded(this);
  delete this;
}

// The cover is owned and freed here; OnDestroy handlers run before the manager forgets the
// control, so the manager still knows it while they run.
CControlUI::~CControlUI() {
  delete cover_;
  cover_ = nullptr;
  RemoveAllCustomAttributes();
  OnDestroy(this);
  if (manager_) manager_->ForgetControl(this);
}

void CControlUI::SetName(const wchar_t* name) {
  // A null name counts as empty, so setting null on an unnamed control does nothing.
  if (name_ == (name ? name : L"")) return;
  // The old name is kept so the manager can re-key its lookup from the old name to the new one.
  const CUIString old = name_;
  name_ = name;
  if (manager_) manager_->RenameControl(this, old, name_);
}

// Answers only to "Control"; a null name returns null.
void* CControlUI::GetInterface(const wchar_t* name) { return name && wcscmp(name, L"Control") == 0 ? this : nullptr; }

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init) {
  // The cover is attached first, with this control as its parent, so it shares the manager.
  if (cover_) cover_->SetManager(manager, this, init);
  manager_ = manager;
  parent_ = parent;
  // Without a parent, Init is not called here even when init is true.
  if (init && parent_) Init();
}

void CControlUI::SetCover(CControlUI* cover) {
  if (cover_ == cover) return;
  // The old cover is freed even when the new one is null, so passing null removes the cover.
  delete cover_;
  cover_ = cover;
  if (!cover_) return;
  // The cover is initialised only if this control already has a manager.
  cover_->SetManager(manager_, this, manager_ != nullptr);
  // A layout pass is what gives the new cover its place through SetPos; a hidden control instead
  // tells the cover its parent is hidden.
  if (IsVisible())
    MarkForLayout();
  else
    cover_->SetParentVisible(false);
}

void CControlUI::SetText(const wchar_t* text) { ChangeAndInvalidate(text_, CUIString(text)); }

// Without a parent the result is an empty rectangle. Example: item (110,50,150,70) in a parent at
// (100,40) gives (10,10,50,30).
UIRect CControlUI::GetParentRelativeRect() const {
  if (!parent_) return UIRect{};
  UIRect rect = item_;
  const UIRect& parent = parent_->GetPos();
  // Negating in 64 bits keeps −INT_MIN from overflowing.
  rect.Offset(-int64_t{parent.left}, -int64_t{parent.top});
  return rect;
}

// Shrinks area to its overlap with each ancestor in turn; false as soon as an ancestor is hidden
// or the overlap is empty, in which case nothing of the area can show.
bool CControlUI::ClipToAncestors(UIRect& area) const {
  for (const CControlUI* ancestor = parent_; ancestor; ancestor = ancestor->GetParent()) {
    if (!ancestor->IsVisible()) return false;
    if (!area.Intersect(ancestor->GetPos())) return false;
  }
  return true;
}

void CControlUI::SetPos(UIRect rect, bool invalidate) {
  // An inverted rectangle collapses to zero width or height rather than being rejected.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  // The first placement has no old area, so only the new rectangle is repainted.
  UIRect invalid = item_.IsEmpty() ? rect : item_;

  // For a float child, rect is relative to the parent's top-left; the stored offset and size are
  // rebuilt so that a later layout places the child at the same spot.
  if (float_ && parent_) {
    const UIRect& parent = parent_->GetPos();
    const int32_t w = parent.Width();
    const int32_t h = parent.Height();
    item_ = rect;
    item_.Offset(parent.left, parent.top);
    // Kept in skin pixels: the rectangle's device pixels scaled back.
    const UIScale& scale = Scale();
    // Example: parent width 200, left ratio 0.5 and rect.left 120 give x = 20; with right ratio
    // 0.5 and rect.right 180 the width is 180 − 100 − 20 = 60, both then converted to skin units.
    const int64_t x = int64_t{rect.left} - ScaleByFraction(w, floatPercent_.left);
    const int64_t y = int64_t{rect.top} - ScaleByFraction(h, floatPercent_.top);
    fixedXY_.cx = scale.Skin(Saturate(x));
    fixedXY_.cy = scale.Skin(Saturate(y));
    fixedWidth_ = scale.Skin(Saturate(int64_t{rect.right} - ScaleByFraction(w, floatPercent_.right) - x));
    fixedHeight_ = scale.Skin(Saturate(int64_t{rect.bottom} - ScaleByFraction(h, floatPercent_.bottom) - y));
  } else {
    item_ = rect;
  }
  if (!manager_) return;
  // The guard stops a size handler that calls SetPos again from re-entering OnSize.
  if (!inSizeHandlers_) {
    inSizeHandlers_ = true;
    OnSize(this);
    inSizeHandlers_ = false;
  }
  // Being placed satisfies any pending layout request for this control.
  updateNeeded_ = false;

  if (invalidate && IsVisible()) {
    invalid.Join(item_);
    if (ClipToAncestors(invalid)) manager_->Invalidate(invalid);
  }

  // A float cover is placed relative to this control from its ratios and offset; any other cover
  // sits at the top-left, sized to this control but kept within its own minimum and maximum.
  if (cover_ && cover_->IsVisible()) {
    const int32_t w = item_.Width();
    const int32_t h = item_.Height();
    UIRect place;
    if (cover_->IsFloat()) {
      const UISize xy = cover_->GetFloatOffset();
      const UIFloatPercent pct = cover_->GetFloatRatio();
      place = UIRect{Saturate(int64_t{ScaleByFraction(w, pct.left)} + xy.cx),
                     Saturate(int64_t{ScaleByFraction(h, pct.top)} + xy.cy),
                     Saturate(int64_t{ScaleByFraction(w, pct.right)} + xy.cx + cover_->GetFixedWidth()),
                     Saturate(int64_t{ScaleByFraction(h, pct.bottom)} + xy.cy + cover_->GetFixedHeight())};
    } else {
      // Minimum wins over maximum: a width of 300 with max 200 and min 50 gives 200.
      const int32_t cw = std::max(cover_->GetMinWidth(), std::min(w, cover_->GetMaxWidth()));
      const int32_t ch = std::max(cover_->GetMinHeight(), std::min(h, cover_->GetMaxHeight()));
      place = UIRect{item_.left, item_.top, Saturate(int64_t{item_.left} + cw), Saturate(int64_t{item_.top} + ch)};
    }
    // The cover's repaint is covered by the area this control has already invalidated.
    cover_->SetPos(place, false);
  }
}

// Shifts the rectangle without running size handlers and repaints the union of the old and new
// areas; the cover moves by the same offset.
void CControlUI::Move(UISize offset, bool invalidate) {
  UIRect invalid = item_;
  item_.Offset(offset.cx, offset.cy);
  if (invalidate && manager_ && IsVisible()) {
    invalid.Join(item_);
    if (ClipToAncestors(invalid)) manager_->Invalidate(invalid);
  }
  if (cover_ && cover_->IsVisible()) cover_->Move(offset, false);
}

// These setters mark the parent for layout because the parent decides where and how large its
// children are.
void CControlUI::SetPadding(UIRect padding) {
  padding_ = padding;
  MarkParentForLayout();
}

void CControlUI::SetFloatOffset(UISize offset) {
  fixedXY_ = offset;
  MarkParentForLayout();
}

void CControlUI::SetFloatRatio(UIFloatPercent ratio) {
  floatPercent_ = ratio;
  MarkParentForLayout();
}

void CControlUI::SetFixedWidth(int32_t width) {
  // Negative sizes are ignored, so the previous value stays.
  if (width < 0) return;
  fixedWidth_ = width;
  MarkParentForLayout();
}

void CControlUI::SetFixedHeight(int32_t height) {
  if (height < 0) return;
  fixedHeight_ = height;
  MarkParentForLayout();
}

void CControlUI::SetMinWidth(int32_t width) {
  // Negative and unchanged values are ignored, so no layout pass is requested for them.
  if (width < 0 || width == minWidth_) return;
  minWidth_ = width;
  MarkParentForLayout();
}

// Never smaller than the minimum: min 80 with max 50 reads as 80, before scaling to device pixels.
int32_t CControlUI::GetMaxWidth() const { return Scale().Px(std::max(maxWidth_, minWidth_)); }

void CControlUI::SetMaxWidth(int32_t width) {
  if (width < 0 || width == maxWidth_) return;
  maxWidth_ = width;
  MarkParentForLayout();
}

void CControlUI::SetMinHeight(int32_t height) {
  if (height < 0 || height == minHeight_) return;
  minHeight_ = height;
  MarkParentForLayout();
}

// Same rule as the width: the larger of the maximum and the minimum, scaled.
int32_t CControlUI::GetMaxHeight() const { return Scale().Px(std::max(maxHeight_, minHeight_)); }

void CControlUI::SetMaxHeight(int32_t height) {
  if (height < 0 || height == maxHeight_) return;
  maxHeight_ = height;
  MarkParentForLayout();
}

void CControlUI::SetToolTip(const wchar_t* text) {
  tooltip_ = text;
  // "<n>" in a skin tooltip becomes a line break.
  tooltip_.Replace(L"<n>", L"\r\n");
}

// Clears the focus flag and hands manager focus away when hidden; the parent is marked for layout
// only if the control's effective visibility actually changes.
void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  const bool wasVisible = IsVisible();
  visible_ = visible;
  focused_ = false;
  if (!visible_ && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  if (IsVisible() != wasVisible) MarkParentForLayout();
  // The cover follows the effective visibility, not just this flag.
  if (cover_) cover_->SetParentVisible(IsVisible());
}

// Records visibility inherited from the parent; unlike SetVisible, it marks nothing for layout.
void CControlUI::SetParentVisible(bool visible) {
  internVisible_ = visible;
  if (!IsVisible() && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  if (cover_) cover_->SetParentVisible(IsVisible());
}

void CControlUI::SetEnabled(bool enabled) { ChangeAndInvalidate(enabled_, enabled); }

void CControlUI::SetFocus() {
  if (manager_) manager_->SetFocus(this);
}

void CControlUI::SetFloat(bool isFloat) {
  if (float_ == isFloat) return;
  float_ = isFloat;
  MarkParentForLayout();
}

// Filters run in order: visibility, enabled state, hit point, then the update test. With
// kFindHitTest, data must point to a UIPoint.
CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, uint32_t flags) {
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  const bool hitTest = (flags & kFindHitTest) != 0;
  if (hitTest && !item_.Contains(*static_cast<UIPoint*>(data))) return nullptr;
  // In update-test mode, a non-null result from proc excludes this control and its cover.
  if ((flags & kFindUpdateTest) && proc(this, data)) return nullptr;
  // In hit-test mode a control that ignores the mouse is never the answer itself.
  const bool mayAnswer = !hitTest || mouseEnabled_;
  // kFindMeFirst tries this control before its cover; otherwise the cover, which is drawn on top,
  // is tried first.
  if ((flags & kFindMeFirst) && mayAnswer) {
    if (CControlUI* found = proc(this, data)) return found;
  }
  // The cover is searched even when this control itself may not answer.
  if (cover_) {
    if (CControlUI* found = cover_->FindControl(proc, data, flags)) return found;
  }
  if (!(flags & kFindMeFirst) && mayAnswer) return proc(this, data);
  return nullptr;
}

// InitControl runs before the OnInit handlers so that they see a fully set-up control.
void CControlUI::Init() {
  InitControl();
  OnInit(this);
}

void CControlUI::ScaleChanged() {
  // Pictures are looked up again at the new scale on their next draw.
  Invalidate();
}

const UIScale& CControlUI::Scale() const {
  // Before a manager is attached, sizes convert with a default scale.
  static const UIScale kBase;
  return manager_ ? manager_->GetScale() : kBase;
}

void CControlUI::Event(UIEvent& event) {
  // An OnEvent handler that returns false keeps the event from the control's own handling.
  if (OnEvent(&event)) HandleEvent(event);
}

// Handled events stop here; everything else, including a context menu when menu notifications are
// off, bubbles up to the parent.
void CControlUI::HandleEvent(UIEvent& event) {
  switch (event.type) {
    case kEventSetCursor:
      native::SetArrowCursor();
      return;
    case kEventSetFocus:
      focused_ = true;
      Invalidate();
      return;
    case kEventKillFocus:
      focused_ = false;
      Invalidate();
      return;
    case kEventTimer:
      SendNotify(kNotifyTimer, event.wParam, event.lParam);
      return;
    case kEventContextMenu:
      if (menuUsed_) {
        SendNotify(kNotifyMenu, event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  if (parent_) parent_->HandleEvent(event);
}

void CControlUI::SendNotify(const wchar_t* type, uintptr_t wParam, uintptr_t lParam) {
  // Without a manager, notifications are dropped.
  if (manager_) manager_->SendNotification(this, type, wParam, lParam, false, false);
}

namespace {

// "l,t,r,b" sets the float offset from left and top and the fixed size from the span:
// "10,20,110,60" gives offset (10,20) and size 100 × 40. The ratios are left as they were.
void SetPosAttribute(CControlUI& control, const wchar_t* value) {
  const UIRect r = ParseRect(value);
  control.SetFloatOffset(UISize{r.left, r.top});
  control.SetFixedWidth(r.Width());
  control.SetFixedHeight(r.Height());
}

// One number for all four widths, or four numbers when the value has a comma.
void SetBorderSizeAttribute(CControlUI& control, const wchar_t* value) {
  if (wcschr(value, L',')) {
    control.SetBorderSize(ParseRect(value));
  } else {
    const int32_t width = ParseNumber(value);
    control.SetBorderSize(UIRect{width, width, width, width});
  }
}

// A boolean, or four fractions of the parent's size when the value has a comma.
void SetFloatAttribute(CControlUI& control, const wchar_t* value) {
  // The fraction form also turns float on, after the ratios are set.
  if (wcschr(value, L',')) {
    double f[4];
    ParseFractions(value, f);
    control.SetFloatRatio(UIFloatPercent{f[0], f[1], f[2], f[3]});
    control.SetFloat(true);
  } else {
    control.SetFloat(ParseBool(value));
  }
}

// Parsed as signed, so −1 becomes a tag with every bit set.
uintptr_t Tag(const wchar_t* value) { return static_cast<uintptr_t>(static_cast<intptr_t>(ParseNumber(value))); }
// Only the first character is kept; an empty value gives L'\0'.
wchar_t FirstCharacter(const wchar_t* value) { return value[0]; }

using attr::Set;

// bkcolor and bkcolor1 both set the first background colour.
constexpr UIAttribute<CControlUI> kControlAttributes[] = {
    {L"pos", SetPosAttribute},
    {L"padding", Set<&CControlUI::SetPadding, attr::Rect>},
    {L"bkcolor", Set<&CControlUI::SetBkColor, attr::Color>},
    {L"bkcolor1", Set<&CControlUI::SetBkColor, attr::Color>},
    {L"bkcolor2", Set<&CControlUI::SetBkColor2, attr::Color>},
    {L"bkcolor3", Set<&CControlUI::SetBkColor3, attr::Color>},
    {L"bordercolor", Set<&CControlUI::SetBorderColor, attr::Color>},
    {L"focusbordercolor", Set<&CControlUI::SetFocusBorderColor, attr::Color>},
    {L"colorhsl", Set<&CControlUI::SetColorHSL, attr::Bool>},
    {L"bordersize", SetBorderSizeAttribute},
    {L"borderstyle", Set<&CControlUI::SetBorderStyle, attr::Number>},
    {L"borderround", Set<&CControlUI::SetBorderRound, attr::Size>},
    {L"bkimage", Set<&CControlUI::SetBkImage, attr::Text>},
    {L"width", Set<&CControlUI::SetFixedWidth, attr::Number>},
    {L"height", Set<&CControlUI::SetFixedHeight, attr::Number>},
    {L"minwidth", Set<&CControlUI::SetMinWidth, attr::Number>},
    {L"minheight", Set<&CControlUI::SetMinHeight, attr::Number>},
    {L"maxwidth", Set<&CControlUI::SetMaxWidth, attr::Number>},
    {L"maxheight", Set<&CControlUI::SetMaxHeight, attr::Number>},
    {L"name", Set<&CControlUI::SetName, attr::Text>},
    {L"text", Set<&CControlUI::SetText, attr::Text>},
    {L"tooltip", Set<&CControlUI::SetToolTip, attr::Text>},
    {L"userdata", Set<&CControlUI::SetUserData, attr::Text>},
    {L"tag", Set<&CControlUI::SetTag, Tag>},
    {L"enabled", Set<&CControlUI::SetEnabled, attr::Bool>},
    {L"mouse", Set<&CControlUI::SetMouseEnabled, attr::Bool>},
    {L"keyboard", Set<&CControlUI::SetKeyboardEnabled, attr::Bool>},
    {L"visible", Set<&CControlUI::SetVisible, attr::Bool>},
    {L"float", SetFloatAttribute},
    {L"shortcut", Set<&CControlUI::SetShortcut, FirstCharacter>},
    {L"menu", Set<&CControlUI::SetMenuNotifyEnabled, attr::Bool>},
    {L"virtualwnd", Set<&CControlUI::SetVirtualWindow, attr::Text>},
};

}  // namespace

void CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  // Names missing from the table are stored as custom attributes rather than rejected.
  if (!ApplyAttribute(kControlAttributes, *this, name, value)) AddCustomAttribute(name, value);
}

// Expects name="value" pairs separated by single spaces, as in width="20" height="10". Parsing
// stops silently at the first malformed pair, and earlier pairs stay applied; a value cannot
// contain a quote.
void CControlUI::SetAttributeList(const wchar_t* list) {
  if (!list) return;
  const wchar_t* p = list;
  while (*p) {
    const wchar_t* equals = wcschr(p, L'=');
    if (!equals) return;
    const CUIString name(p, static_cast<int>(equals - p));
    p = equals + 1;
    if (*p != L'"') return;
    ++p;
    const wchar_t* close = wcschr(p, L'"');
    if (!close) return;
    const CUIString value(p, static_cast<int>(close - p));
    SetAttribute(name, value);
    p = close + 1;
    // A trailing space before the end is accepted, since the loop then sees the terminator.
    if (*p != L' ') return;
    ++p;
  }
}

// The available size is ignored; the result is the fixed size in device pixels.
UISize CControlUI::MeasureSize(UISize) { return UISize{GetFixedWidth(), GetFixedHeight()}; }

// Hidden controls and areas clipped away by an ancestor request no repaint.
void CControlUI::Invalidate() {
  if (!IsVisible()) return;
  UIRect area = item_;
  if (!ClipToAncestors(area)) return;
  if (manager_) manager_->Invalidate(area);
}

// Flags this control, repaints it and tells the manager that a layout pass is pending.
void CControlUI::MarkForLayout() {
  updateNeeded_ = true;
  Invalidate();
  if (manager_) manager_->MarkForLayout();
}

// A control without a parent marks itself instead.
void CControlUI::MarkParentForLayout() {
  if (parent_)
    parent_->MarkForLayout();
  else
    MarkForLayout();
}

void CControlUI::AddCustomAttribute(const wchar_t* name, const wchar_t* value) {
  // Null or empty names and values are ignored.
  if (!name || !*name || !value || !*value) return;
  // try_emplace keeps the first value for a repeated name.
  customAttributes_.try_emplace(name, value);
}

const wchar_t* CControlUI::GetCustomAttribute(const wchar_t* name) const {
  if (!name) return nullptr;
  auto it = customAttributes_.find(name);
  return it == customAttributes_.end() ? nullptr : it->second.c_str();
}

bool CControlUI::RemoveCustomAttribute(const wchar_t* name) { return name && customAttributes_.erase(name) > 0; }

void CControlUI::RemoveAllCustomAttributes() { customAttributes_.clear(); }

void CControlUI::SetVirtualWindow(const wchar_t* name) {
  virtualWindow_ = name;
  // The manager is told once any control names a virtual window; without a manager only the name
  // is stored.
  if (manager_) manager_->SetUsesVirtualWindows(true);
}

void CControlUI::SetBkColor(UIColor color) { ChangeAndInvalidate(bkColor_, color); }
void CControlUI::SetBkColor2(UIColor color) { ChangeAndInvalidate(bkColor2_, color); }
void CControlUI::SetBkColor3(UIColor color) { ChangeAndInvalidate(bkColor3_, color); }
void CControlUI::SetBorderColor(UIColor color) { ChangeAndInvalidate(borderColor_, color); }
void CControlUI::SetFocusBorderColor(UIColor color) { ChangeAndInvalidate(focusBorderColor_, color); }
void CControlUI::SetColorHSL(bool adjust) { ChangeAndInvalidate(colorHsl_, adjust); }

UIColor CControlUI::AdjustedColor(UIColor color) const {
  const UIColorAdjustment& adjustment = CWindowManagerUI::GetColorAdjustment();
  // The global adjustment applies only to controls that opt in, and only when it would change
  // something.
  return colorHsl_ && !adjustment.IsIdentity() ? AdjustColor(color, adjustment) : color;
}
void CControlUI::SetBorderSize(UIRect widths) { ChangeAndInvalidate(borderSize_, widths); }
void CControlUI::SetBorderStyle(int32_t style) { ChangeAndInvalidate(borderStyle_, style); }
void CControlUI::SetBorderRound(UISize round) { ChangeAndInvalidate(borderRound_, round); }

void CControlUI::SetBkImage(const wchar_t* description) {
  if (bkImage_.GetDescription() == (description ? description : L"")) return;
  bkImage_.SetDescription(description);
  // A float control without a size takes its image's size in skin units, but only if a manager is
  // present when the image is set.
  if (manager_) {
    const UIImagePtr image = bkImage_.Resolve(*manager_);
    if (image && float_ && fixedWidth_ == 0 && fixedHeight_ == 0) {
      SetFixedWidth(image->skinWidth);
      SetFixedHeight(image->skinHeight);
    }
  }
  Invalidate();
}

void CControlUI::SetForeImage(const wchar_t* description) {
  if (foreImage_.GetDescription() == (description ? description : L"")) return;
  foreImage_.SetDescription(description);
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Painting

bool CControlUI::Paint(NativeDC dc, const UIRect& dirty, CControlUI* stop) {
  // Reaching the stop control returns false, which ends painting up the call chain; a control
  // outside the dirty area returns true so siblings still paint.
  if (this == stop) return false;
  paintRect_ = dirty;
  if (!paintRect_.Intersect(item_)) return true;
  // An OnPaint handler returning false skips this control's drawing but lets painting continue.
  if (!OnPaint(this)) return true;
  if (!PaintControl(dc, dirty, stop)) return false;
  // The cover is drawn over the control and ignores the stop control.
  if (cover_ && cover_->IsVisible()) cover_->Paint(dc, dirty, nullptr);
  return true;
}

bool CControlUI::PaintControl(NativeDC dc, const UIRect&, CControlUI*) {
  // The optional clip lives until the method returns, so every layer below is cut to the rounded
  // corners.
  std::optional<CRenderClip> round;
  const UISize corner = GetBorderRound();
  if (corner.cx != 0 || corner.cy != 0) round.emplace(dc, paintRect_, item_, corner.cx, corner.cy);
  PaintBackColor(dc);
  PaintBackImage(dc);
  PaintStateImage(dc);
  PaintText(dc);
  PaintBorder(dc);
  return true;
}

void CControlUI::PaintBackColor(NativeDC dc) {
  // A colour of 0 means no background.
  if (bkColor_ == 0) return;
  const UIColor first = AdjustedColor(bkColor_);
  if (bkColor2_ == 0) {
    // Only the part being painted: blending the whole rectangle again would darken what a
    // translucent colour already covers outside it.
    CSkinRenderer::DrawColor(dc, paintRect_, first);
    return;
  }
  const UIColor second = AdjustedColor(bkColor2_);
  // The gradient spans the whole control so the colours line up across partial repaints, while the
  // clip keeps drawing inside the dirty area.
  const CRenderClip clip(dc, paintRect_);
  if (bkColor3_ == 0) {
    CSkinRenderer::DrawGradient(dc, item_, first, second, true, 16);
    return;
  }
  // Three colours make two gradients split at the middle: a control from y = 0 to 101 gets halves
  // 0–50 and 50–101.
  UIRect top = item_;
  top.bottom = Saturate(int64_t{item_.top} + item_.Height() / 2);
  UIRect bottom = item_;
  bottom.top = top.bottom;
  CSkinRenderer::DrawGradient(dc, top, first, second, true, 8);
  CSkinRenderer::DrawGradient(dc, bottom, second, AdjustedColor(bkColor3_), true, 8);
}

void CControlUI::PaintBackImage(NativeDC dc) { DrawImage(dc, bkImage_); }

void CControlUI::PaintBorder(NativeDC dc) {
  const UIRect widths = GetBorderSize();
  const UISize corner = GetBorderRound();
  // The left width alone decides whether any border is drawn, so a zero left width hides all
  // sides.
  if (widths.left <= 0 || (borderColor_ == 0 && focusBorderColor_ == 0)) return;
  const UIColor chosen = focused_ && focusBorderColor_ != 0 ? focusBorderColor_ : borderColor_;
  if (chosen == 0) return;  // only a focus colour, and not focused: no black frame
  const UIColor color = AdjustedColor(chosen);
  // Rounded borders use the left width for every side.
  if (corner.cx != 0 || corner.cy != 0) {
    CSkinRenderer::DrawRoundRect(dc, item_, widths.left, corner.cx, corner.cy, color, borderStyle_);
    return;
  }
  if (widths.left == widths.top && widths.left == widths.right && widths.left == widths.bottom) {
    CSkinRenderer::DrawRect(dc, item_, widths.left, color, borderStyle_);
    return;
  }
  // Each side a line of its own width, centred inside the control; the clip keeps the pens'
  // round ends from reaching into the neighbours.
  const CRenderClip clip(dc, item_);
  const UIRect& r = item_;
  if (widths.left > 0) {
    // A left width of 4 at x = 10 centres the line at 12.
    const int32_t x = Saturate(int64_t{r.left} + widths.left / 2);
    CSkinRenderer::DrawLine(dc, UIRect{x, r.top, x, r.bottom}, widths.left, color, borderStyle_);
  }
  // Top and bottom lines run between the side widths, so the corners are not drawn twice.
  const int32_t innerLeft = Saturate(int64_t{r.left} + widths.left);
  const int32_t innerRight = Saturate(int64_t{r.right} - std::max(widths.right, 0));
  if (widths.top > 0) {
    const int32_t y = Saturate(int64_t{r.top} + widths.top / 2);
    CSkinRenderer::DrawLine(dc, UIRect{innerLeft, y, innerRight, y}, widths.top, color, borderStyle_);
  }
  if (widths.right > 0) {
    // Rounds the half-width up on the right and bottom: right edge 100 and width 3 give x = 98.
    const int32_t x = Saturate(int64_t{r.right} - (int64_t{widths.right} + 1) / 2);
    CSkinRenderer::DrawLine(dc, UIRect{x, r.top, x, r.bottom}, widths.right, color, borderStyle_);
  }
  if (widths.bottom > 0) {
    const int32_t y = Saturate(int64_t{r.bottom} - (int64_t{widths.bottom} + 1) / 2);
    CSkinRenderer::DrawLine(dc, UIRect{innerLeft, y, innerRight, y}, widths.bottom, color, borderStyle_);
  }
}

// Runs after the whole tree is painted so that OnPostPaint handlers draw over the children.
void CControlUI::PaintAfterTree(NativeDC, const UIRect&) { OnPostPaint(this); }

bool CControlUI::DrawImage(NativeDC dc, UIDrawInfo& info) {
  // Returns false without a manager, since images are resolved through it.
  return manager_ && CSkinRenderer::DrawImage(dc, *manager_, item_, paintRect_, info);
}

}  // namespace SkinUI
