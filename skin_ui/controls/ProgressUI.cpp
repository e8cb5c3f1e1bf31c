/*
 * Implements the progress bar: a label whose state picture is the fore image, drawn only over the
 * filled part computed by ProgressFillRect. SetValue clamps and reports "valuechanged". The limits
 * and direction only store and repaint; the value is clamped again in ProgressFillRect at paint.
 */
#include "skin_ui/controls/ProgressUI.h"

#include <algorithm>
#include <cwchar>

#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/window/SkinRenderer.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

// Horizontal, 0 to 100 at 30 on a 200 by 12 control, gives right 200*30/100 = 60: {0,0,60,12}.
// Vertical at 30 with height 50 gives top (100-30)*50/100 = 35: {0,35,cx,50}.
UIRect ProgressFillRect(int32_t minimum, int32_t maximum, int32_t value, UISize size, bool horizontal) {
  // In 64 bits the range is at most 2^32 and a side below 2^31, so the product stays below 2^63.
  const int64_t low = minimum;
  // A maximum not above the minimum becomes minimum + 1, so the range is never 0; with both at 5
  // the value is clamped into 5 to 6.
  const int64_t high = std::max<int64_t>(maximum, low + 1);
  const int64_t at = std::clamp<int64_t>(value, low, high);
  const int64_t range = high - low;
  // Negative sides count as 0 in the arithmetic.
  const int64_t width = std::max(size.cx, 0);
  const int64_t height = std::max(size.cy, 0);
  if (horizontal) return UIRect{0, 0, static_cast<int32_t>(width * (at - low) / range), size.cy};
  return UIRect{0, static_cast<int32_t>((high - at) * height / range), size.cx, size.cy};
}

namespace {

using attr::Set;

void SetForeImageAttribute(CProgressUI& progress, const wchar_t* value) { progress.SetForeImage(value); }

constexpr UIAttribute<CProgressUI> kProgressAttributes[] = {
    {L"foreimage", SetForeImageAttribute},
    {L"hor", Set<&CProgressUI::SetHorizontal, attr::Bool>},
    {L"min", Set<&CProgressUI::SetMinValue, attr::Number>},
    {L"max", Set<&CProgressUI::SetMaxValue, attr::Number>},
    {L"value", Set<&CProgressUI::SetValue, attr::Number>},
};

}  // namespace

CProgressUI::CProgressUI() {
  textStyle_ = kTextCenter | kTextSingleLine;
  // A centred single line and a fixed height of 12; the width stays open.
  fixedHeight_ = 12;
}

void* CProgressUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Progress") == 0) return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetValue(int32_t value) {
  // The maximum is applied first, so if the minimum exceeds the maximum the minimum wins: min 10,
  // max 5 and value 7 give 10.
  const int32_t kept = std::max(std::min(value, maximum_), minimum_);
  if (kept == value_) return;
  value_ = kept;
  Invalidate();
  // Only an actual change repaints and notifies.
  SendNotify(kNotifyValueChanged);
}

void CProgressUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!ApplyAttribute(kProgressAttributes, *this, name, value)) CLabelUI::SetAttribute(name, value);
}

void CProgressUI::PaintStateImage(NativeDC dc) {
  if (!manager_) return;
  UIDrawAdjust adjust;
  adjust.replaceDest = true;
  // The fill rect replaces the picture's destination and stays relative to the control's left-top,
  // as ProgressFillRect returns it.
  adjust.dest = ProgressFillRect(minimum_, maximum_, value_, UISize{item_.Width(), item_.Height()}, horizontal_);
  CSkinRenderer::DrawImage(dc, *manager_, item_, paintRect_, foreImage_, adjust);
}

}  // namespace SkinUI
