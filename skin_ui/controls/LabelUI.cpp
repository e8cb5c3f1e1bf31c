/*
 * Implements the label: attribute parsing into text style, padding, font and colours; a cached
 * size estimate; and painting of plain or markup text. Each setter that can change the text's
 * extent calls NeedEstimate, so MeasureSize measures again on its next call instead of returning
 * the cached estimate_. MeasureSize leaves the width open for single-line text and the height open
 * for multi-line text. PaintText fills unset colours from the window defaults, then draws inside
 * the padded item rect through DrawText.
 */
#include "skin_ui/controls/LabelUI.h"

#include <cwchar>

#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

// StyleForAlign gets the current style and the value and returns the whole new style.
void SetAlign(CLabelUI& label, const wchar_t* value) { label.SetTextStyle(StyleForAlign(label.GetTextStyle(), value)); }

void SetVAlign(CLabelUI& label, const wchar_t* value) {
  label.SetTextStyle(StyleForVAlign(label.GetTextStyle(), value));
}

void SetEndEllipsis(CLabelUI& label, const wchar_t* value) {
  const uint32_t style = label.GetTextStyle();
  label.SetTextStyle(ParseBool(value) ? style | kTextEndEllipsis : style & ~kTextEndEllipsis);
}

// Only the exact string "true" turns multi-line on; any other value turns it off.
void SetMultiLineAttribute(CLabelUI& label, const wchar_t* value) { label.SetMultiLine(wcscmp(value, L"true") == 0); }

// Text effects are not drawn; their attributes are known, so that they do not end up as
// custom attributes.
void IgnoreEffect(CLabelUI&, const wchar_t*) {}

using attr::Set;

// The effect names map to IgnoreEffect, so they are accepted and not passed to CControlUI as
// unknown attributes.
constexpr UIAttribute<CLabelUI> kLabelAttributes[] = {
    {L"align", SetAlign},
    {L"valign", SetVAlign},
    {L"endellipsis", SetEndEllipsis},
    {L"font", Set<&CLabelUI::SetFont, attr::Number>},
    {L"textcolor", Set<&CLabelUI::SetTextColor, attr::Color>},
    {L"disabledtextcolor", Set<&CLabelUI::SetDisabledTextColor, attr::Color>},
    {L"textpadding", Set<&CLabelUI::SetTextPadding, attr::Rect>},
    {L"multiline", SetMultiLineAttribute},
    {L"showhtml", Set<&CLabelUI::SetShowHtml, attr::Bool>},
    {L"enabledeffect", IgnoreEffect},
    {L"enabledluminous", IgnoreEffect},
    {L"luminousfuzzy", IgnoreEffect},
    {L"gradientangle", IgnoreEffect},
    {L"enabledstroke", IgnoreEffect},
    {L"enabledshadow", IgnoreEffect},
    {L"gradientlength", IgnoreEffect},
    {L"shadowoffset", IgnoreEffect},
    {L"textcolor1", IgnoreEffect},
    {L"textshadowcolora", IgnoreEffect},
    {L"textshadowcolorb", IgnoreEffect},
    {L"strokecolor", IgnoreEffect},
};

}  // namespace

void* CLabelUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Label") == 0) return this;
  return CControlUI::GetInterface(name);
}

void CLabelUI::SetText(const wchar_t* text) {
  CControlUI::SetText(text);
  // The new text can change the size, so the cached estimate is marked stale.
  NeedEstimate();
}

void CLabelUI::SetFixedWidth(int32_t width) {
  CControlUI::SetFixedWidth(width);
  NeedEstimate();
}

void CLabelUI::SetFixedHeight(int32_t height) {
  CControlUI::SetFixedHeight(height);
  NeedEstimate();
}

void CLabelUI::SetFont(int font) {
  NeedEstimate();
  ChangeAndInvalidate(font_, font);
}

void CLabelUI::SetTextStyle(uint32_t style) { ChangeAndInvalidate(textStyle_, style); }

void CLabelUI::SetTextPadding(UIRect padding) {
  NeedEstimate();
  ChangeAndInvalidate(textPadding_, padding);
}

void CLabelUI::SetShowHtml(bool showHtml) {
  NeedEstimate();
  ChangeAndInvalidate(showHtml_, showHtml);
}

void CLabelUI::SetMultiLine(bool multiLine) {
  NeedEstimate();
  // Turning multi-line on adds word break and clears single line; turning it off only sets single
  // line, and word break stays set.
  SetTextStyle(multiLine ? (textStyle_ | kTextWordBreak) & ~kTextSingleLine : textStyle_ | kTextSingleLine);
}

void CLabelUI::HandleEvent(UIEvent& event) {
  // Focus events only record focused_ and are not passed to CControlUI.
  if (event.type == kEventSetFocus || event.type == kEventKillFocus) {
    focused_ = event.type == kEventSetFocus;
    return;
  }
  CControlUI::HandleEvent(event);
}

bool CLabelUI::PassMouseToParent(UIEvent& event) {
  // Returns false for events that are not mouse events and for mouse-enabled controls. Otherwise
  // the event goes to the parent if there is one, and true is returned even without a parent.
  if (!IsMouseEvent(event.type) || IsMouseEnabled()) return false;
  if (parent_) parent_->HandleEvent(event);
  return true;
}

void CLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!ApplyAttribute(kLabelAttributes, *this, name, value)) CControlUI::SetAttribute(name, value);
}

UISize CLabelUI::MeasureSize(UISize available) {
  // With both sides fixed, the fixed size is returned and the cache is neither read nor updated.
  if (fixedWidth_ > 0 && fixedHeight_ > 0) return UISize{GetFixedWidth(), GetFixedHeight()};
  // A multi-line estimate depends on the available width, so a new width invalidates it.
  if (IsMultiLine() && available != estimateAvailable_) needsEstimate_ = true;
  if (!needsEstimate_) return estimate_;
  estimateAvailable_ = available;
  needsEstimate_ = false;
  // Fixed sizes come first; a 0 side is the one to measure.
  UISize size{GetFixedWidth(), GetFixedHeight()};
  // Without a manager the fixed sizes are cached as they are, and kept until the next
  // NeedEstimate.
  if (!manager_) return estimate_ = size;
  const UIRect pad = GetTextPadding();
  if (!IsMultiLine()) {
    if (size.cy == 0)
      size.cy = Saturate(int64_t{pad.top} + manager_->GetFontMetrics(font_).height + pad.bottom + Scale().Px(8));
    if (size.cx == 0) {
      // The text is measured in a box 9999 wide, with horizontal centring and right alignment
      // removed so the calculated rect starts at the left.
      const UIRect measured =
          CSkinRenderer::MeasureText(*manager_, UIRect{0, 0, 9999, size.cy}, text_, font_,
                                     (textStyle_ & ~(kTextCenter | kTextRight)) | kTextCalcRect, showHtml_);
      size.cx = Saturate(int64_t{pad.left} + pad.right + measured.Width());
    }
  } else {
    // An open width takes the width offered by the layout, and the text wraps within it less the
    // paddings.
    if (size.cx == 0) size.cx = available.cx;
    const UIRect measured =
        CSkinRenderer::MeasureText(*manager_, UIRect{pad.left, 0, Saturate(int64_t{size.cx} - pad.right), 9999}, text_,
                                   font_, textStyle_ | kTextCalcRect, showHtml_);
    size.cy = Saturate(int64_t{pad.top} + pad.bottom + measured.Height());
  }
  return estimate_ = size;
}

UISize CLabelUI::MeasureFontLine() const {
  // A fixed height gives the fixed size; otherwise the height is one font line plus Px(8), with a
  // font height of 0 when there is no manager.
  if (fixedHeight_ > 0) return UISize{GetFixedWidth(), GetFixedHeight()};
  const int32_t fontHeight = manager_ ? manager_->GetFontMetrics(font_).height : 0;
  return UISize{GetFixedWidth(), Saturate(int64_t{fontHeight} + Scale().Px(8))};
}

void CLabelUI::ResolveTextColors() {
  if (!manager_) return;
  // A colour of 0 counts as unset and is replaced once; after that the stored colour is kept even
  // if the window defaults change.
  if (textColor_ == 0) textColor_ = manager_->GetDefaultFontColor();
  if (disabledTextColor_ == 0) disabledTextColor_ = manager_->GetDefaultDisabledColor();
}

// The item rect shrunk by the scaled padding.
UIRect CLabelUI::TextRect() const { return Inset(item_, GetTextPadding()); }

void CLabelUI::ScaleChanged() {
  // Font metrics and padding change with the scale, so the estimate is measured again.
  NeedEstimate();
  CControlUI::ScaleChanged();
}

void CLabelUI::DrawText(NativeDC dc, const UIRect& rect, UIColor textColor) {
  const UIColor color = AdjustedColor(textColor);
  UIRect target = rect;
  if (showHtml_) {
    // With no link arrays and a link count of 0, markup is drawn without links.
    int noLinks = 0;
    CSkinRenderer::DrawMarkupText(dc, *manager_, target, text_, color, nullptr, nullptr, noLinks, font_, textStyle_);
  } else {
    CSkinRenderer::DrawPlainText(dc, *manager_, target, text_, color, font_, textStyle_);
  }
}

void CLabelUI::PaintText(NativeDC dc) {
  ResolveTextColors();
  // Empty text or no manager draws nothing, though colours are still resolved when a manager
  // exists.
  if (text_.IsEmpty() || !manager_) return;
  DrawText(dc, TextRect(), IsEnabled() ? textColor_ : disabledTextColor_);
}

}  // namespace SkinUI
