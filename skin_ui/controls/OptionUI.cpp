/*
 * Implements options and check boxes, buttons that hold a selection. An option with a group name
 * registers in its window's group list (JoinGroup), remembers that window in groupWindow_, and
 * unregisters (LeaveGroup) only if that window still exists. Selecting a grouped option deselects
 * every other member through the same method and sends one "selectchanged" for the change.
 * Painting picks the option look and the selected colours, and hides the pushed look of an
 * unselected option.
 */
#include "skin_ui/controls/OptionUI.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "skin_ui/core/AttributeTable.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

// Binds one picture slot at compile time, so each image attribute gets its own setter for the
// table.
template <ButtonPicture Picture>
void SetPictureAttribute(COptionUI& option, const wchar_t* value) {
  option.SetPicture(Picture, value);
}

// Only the exact string "true" selects; any other value deselects, with notification.
void SetSelectedAttribute(COptionUI& option, const wchar_t* value) { option.Selected(wcscmp(value, L"true") == 0); }

using attr::Set;

constexpr UIAttribute<COptionUI> kOptionAttributes[] = {
    {L"group", Set<&COptionUI::SetGroup, attr::Text>},
    {L"selected", SetSelectedAttribute},
    {L"selectedimage", SetPictureAttribute<ButtonPicture::kSelected>},
    {L"selectedhotimage", SetPictureAttribute<ButtonPicture::kSelectedHot>},
    {L"selectedbkcolor", Set<&COptionUI::SetSelectedBkColor, attr::Color>},
    {L"selectedtextcolor", Set<&COptionUI::SetSelectedTextColor, attr::Color>},
};

}  // namespace

COptionUI::~COptionUI() { LeaveGroup(); }

void COptionUI::JoinGroup() {
  // No window or an empty group leaves the option in no group, and groupWindow_ unchanged.
  if (!manager_ || group_.IsEmpty()) return;
  manager_->AddOptionGroup(group_, this);
  groupWindow_ = manager_;
}

void COptionUI::LeaveGroup() {
  if (!groupWindow_) return;
  // A window already destroyed took its group lists with it.
  const std::vector<CWindowManagerUI*>& windows = CWindowManagerUI::GetManagers();
  // Removal happens only if the remembered window is still among the live managers.
  if (std::find(windows.begin(), windows.end(), groupWindow_) != windows.end())
    groupWindow_->RemoveOptionGroup(group_, this);
  groupWindow_ = nullptr;
}

void* COptionUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Option") == 0) return this;
  return CButtonUI::GetInterface(name);
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  // A grouped option always becomes selected, so a click on a selected one changes nothing. An
  // ungrouped option flips.
  Selected(group_.IsEmpty() ? !selected_ : true);
  return true;
}

void COptionUI::SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  // Only on init, with a manager that is not the joined window: the old group is left and the new
  // window's group joined.
  if (!init || !manager_ || groupWindow_ == manager_) return;
  LeaveGroup();
  JoinGroup();
}

void COptionUI::SetEnabled(bool enabled) {
  CButtonUI::SetEnabled(enabled);
  // A disabled option keeps only the selected bit of its state.
  if (!enabled) state_ = selected_ ? uint32_t{kButtonSelected} : 0u;
}

void COptionUI::SetGroup(const wchar_t* group) {
  // A null group compares as the empty string, so clearing an empty group does nothing.
  if (group_ == (group ? group : L"")) return;
  LeaveGroup();
  group_ = group;
  JoinGroup();
}

void COptionUI::Selected(bool selected, bool notify) {
  // An unchanged selection neither repaints nor notifies.
  if (selected_ == selected) return;
  selected_ = selected;
  state_ = selected_ ? state_ | kButtonSelected : state_ & ~kButtonSelected;
  if (manager_) {
    if (!group_.IsEmpty()) {
      if (!selected_) {
        // Only ever the other half of selecting another option, which reports the change.
        Invalidate();
        return;
      }
      // A copy: a notification below may change the group.
      const std::vector<CControlUI*>* members = manager_->GetOptionGroup(group_);
      const std::vector<CControlUI*> others = members ? *members : std::vector<CControlUI*>{};
      for (CControlUI* member : others) {
        auto* option = static_cast<COptionUI*>(member->GetInterface(L"Option"));
        // Members that are not options give null and are skipped; check boxes answer "Option"
        // through COptionUI::GetInterface. Each deselected member returns before notifying.
        if (option && option != this) option->Selected(false, notify);
      }
    }
    // Without a manager the selection still changes but nothing is reported.
    if (notify) manager_->SendNotification(this, kNotifySelectChanged);
  }
  Invalidate();
}

void COptionUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!ApplyAttribute(kOptionAttributes, *this, name, value)) CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintStateImage(NativeDC dc) {
  RefreshStateBits();
  ButtonLookInput input = LookInput();
  // A non-zero selected background colour is what marks the colour as set for ChooseOptionLook.
  input.selectedColor = selectedBkColor_ != 0;
  PaintLook(dc, ChooseOptionLook(input), selectedBkColor_);
}

void COptionUI::PaintText(NativeDC dc) {
  if (!selected_) {
    // An option never shows its pushed look.
    const uint32_t pushed = state_ & kButtonPushed;
    // The pushed bit is removed only for the base paint and restored after, so the state the
    // button logic sees is unchanged.
    state_ &= ~kButtonPushed;
    CButtonUI::PaintText(dc);
    state_ |= pushed;
    return;
  }
  RefreshStateBits();
  ResolveTextColors();
  if (text_.IsEmpty() || !manager_) return;
  UIColor color = IsEnabled() ? textColor_ : disabledTextColor_;
  // A set selected text colour wins even over the disabled colour.
  if (selectedTextColor_ != 0) color = selectedTextColor_;
  DrawText(dc, TextRect(), color);
}

void* CCheckBoxUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"CheckBox") == 0) return this;
  return COptionUI::GetInterface(name);
}

}  // namespace SkinUI
