/*
 * Keeps a window's keyboard focus and walks the Tab order over the control tree. TabOrder flattens
 * the visible (normally also enabled) controls into one list; MoveFocusToNext searches it for Tab
 * stops, and RequestFocus places an anchor just before the wanted control. Every change of focus_
 * goes through SetFocus, which sends the kill-focus and set-focus events and notifications.
 */
#include "skin_ui/window/FocusNavigator.h"

#include <algorithm>
#include <vector>

#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

std::vector<CControlUI*> TabOrder(CControlUI* root, bool withDisabled) {
  std::vector<CControlUI*> order;
  if (!root) return order;
  root->FindControl(
      [](CControlUI* control, void* data) -> CControlUI* {
        static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
        return nullptr;
      },
      &order, kFindVisible | (withDisabled ? 0u : uint32_t{kFindEnabled}) | kFindMeFirst);
  return order;
}

namespace {

bool TakesTab(const CControlUI* control) { return (control->GetControlTraits() & kControlTraitTabStop) != 0; }

void SendFocusEvent(CControlUI* control, int type, CControlUI* sender) {
  UIEvent event;
  event.type = type;
  event.sender = sender;
  event.timestamp = native::TickCount();
  control->Event(event);
}

}  // namespace

void UIFocusNavigator::SetFocus(CControlUI* control, bool focusWindow) {
  NativeWindow window = manager_.GetNativeWindow();
  if (focusWindow && window && !native::HasFocus(window) && control != focus_ && !manager_.IsNoActivate())
    native::Focus(window);
  if (control == focus_) return;
  anchor_ = nullptr;
  if (focus_) {
    CControlUI* old = focus_;
    SendFocusEvent(old, kEventKillFocus, control);
    manager_.SendNotification(old, kNotifyKillFocus);
    // The kill-focus handlers may already have moved the focus elsewhere, so focus_ is cleared
    // only if it still points at the old control.
    if (focus_ == old) focus_ = nullptr;
  }
  // The old control has already lost the focus here, so a rejected target leaves nothing focused.
  if (!control || control->GetManager() != &manager_ || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  SendFocusEvent(control, kEventSetFocus, control);
  manager_.SendNotification(control, kNotifySetFocus);
}

void UIFocusNavigator::MoveFocusToNext(bool forward) {
  // Only forward moves wait for the layout; a backward move runs on the tree as it is now.
  if (manager_.IsUpdateNeeded() && forward) {
    focusNeeded_ = true;
    manager_.Invalidate();
    return;
  }
  focusNeeded_ = false;
  CControlUI* root = manager_.GetRoot();
  if (!root) return;
  const std::vector<CControlUI*> order = TabOrder(root);
  auto first = std::find_if(order.begin(), order.end(), TakesTab);
  if (first == order.end()) return;
  CControlUI* from = focus_ ? focus_ : anchor_;
  anchor_ = nullptr;
  // The starting control's place in tree order, whether or not it takes the focus itself.
  auto at = std::find(order.begin(), order.end(), from);
  CControlUI* next = nullptr;
  if (at == order.end()) {
    next = *first;
  } else if (forward) {
    auto found = std::find_if(at + 1, order.end(), TakesTab);
    next = found != order.end() ? *found : *first;
  } else {
    auto found = std::find_if(std::make_reverse_iterator(at), order.rend(), TakesTab);
    // make_reverse_iterator(at) starts at the control just before `at`. With the order A, B
    // (stop), C, D (stop): from C, forward gives D and backward gives B; from D, forward wraps to
    // B. The wrap-around search always finds a stop, because `first` exists.
    next = found != order.rend() ? *found : *std::find_if(order.rbegin(), order.rend(), TakesTab);
  }
  SetFocus(next, true);
}

void UIFocusNavigator::RequestFocus(CControlUI* control) {
  NativeWindow window = manager_.GetNativeWindow();
  if (window && !manager_.IsNoActivate()) native::Focus(window);
  SetFocus(nullptr, false);
  CControlUI* root = manager_.GetRoot();
  if (!control || !root) return;
  // The Tab stop before `control`: the forward move after the layout lands on `control`.
  anchor_ = nullptr;
  for (CControlUI* c : TabOrder(root)) {
    if (c == control) break;
    // The last Tab stop before `control` becomes the anchor. When `control` is the first stop, the
    // anchor stays null and the later move starts at the first stop, which is `control`.
    if (TakesTab(c)) anchor_ = c;
  }
  focusNeeded_ = true;
  manager_.MarkForLayout();
  manager_.Invalidate();
}

void UIFocusNavigator::Reset() {
  anchor_ = nullptr;
  focusNeeded_ = true;
}

void UIFocusNavigator::Forget(const CControlUI* control) {
  if (focus_ == control) focus_ = nullptr;
  if (anchor_ == control) anchor_ = nullptr;
}

}  // namespace SkinUI
