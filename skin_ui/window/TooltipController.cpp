/*
 * Owns one native tooltip window per controller, made on the first Show that has text and reused
 * afterwards. Destroy releases it, and a later Show makes a new one.
 */
#include "skin_ui/window/TooltipController.h"

#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/SkinResources.h"

namespace SkinUI {

void UITooltipController::Show(NativeWindow owner, CControlUI* control) {
  if (!owner || !control || control->GetToolTip().IsEmpty()) return;
  const CUIString text = CSkinResources::Shared().ExpandMultiLanguage(control->GetToolTip());
  if (!tooltip_) tooltip_ = native::CreateTooltip(owner);
  // If creation failed, nothing shows and the next Show tries again.
  if (!tooltip_) return;
  native::ShowTooltip(tooltip_, owner, text, control->GetPos(), control->GetToolTipWidth());
}

void UITooltipController::Hide(NativeWindow owner) {
  if (tooltip_) native::HideTooltip(tooltip_, owner);
}

void UITooltipController::Destroy() {
  if (tooltip_) native::DestroyTooltip(tooltip_);
  tooltip_ = nullptr;
}

uint32_t UITooltipController::HoverDelay(uint32_t fallback) const {
  return tooltip_ ? native::TooltipInitialDelay(tooltip_) : fallback;
}

}  // namespace SkinUI
