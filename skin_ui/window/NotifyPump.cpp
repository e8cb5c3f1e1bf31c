/*
 * Routes a notification to a handler. DispatchNotification first offers it to the virtual window
 * whose name matches the notification's virtualWindow, ignoring case. It then offers it to this
 * pump's own message maps, which LoopDispatch walks from the most derived class's map down to its
 * bases. The first map with a matching entry decides the outcome, and its handler runs on this
 * object.
 */
#include "skin_ui/window/NotifyPump.h"

#include <cwchar>

#include "skin_ui/window/ControlUI.h"

namespace SkinUI {

bool CNotifyPump::AddVirtualWnd(const wchar_t* name, CNotifyPump* pump) {
  if (!name || !*name || !pump) return false;
  return virtualWindows_.Insert(name, pump);
}

bool CNotifyPump::RemoveVirtualWnd(const wchar_t* name) { return virtualWindows_.Remove(name); }

bool CNotifyPump::DispatchNotification(UINotify& msg) {
  if (!msg.virtualWindow.IsEmpty()) {
    for (int i = 0; i < virtualWindows_.GetSize(); ++i) {
      if (msg.virtualWindow.CompareNoCase(virtualWindows_.GetKeyAt(i)) != 0) continue;
      // Only the first key that matches is tried; when its pump takes nothing, the notification
      // falls through to this pump's own maps.
      if (static_cast<CNotifyPump*>(virtualWindows_.GetValueAt(i))->LoopDispatch(msg)) return true;
      break;
    }
  }
  return LoopDispatch(msg);
}

bool CNotifyPump::LoopDispatch(UINotify& msg) {
  const wchar_t* senderName = msg.sender ? msg.sender->GetName().GetData() : L"";
  for (const UIMessageMap* map = GetMessageMap(); map; map = map->base) {
    const UIMessageMapEntry* found = nullptr;
    const UIMessageMapEntry* fallback = nullptr;
    for (const UIMessageMapEntry* entry = map->entries; entry && entry->signature != kSigEnd; ++entry) {
      if (msg.type != entry->type) continue;
      const wchar_t* name = entry->controlName ? entry->controlName : L"";
      if (!*name) {
        // An unnamed entry only counts when no entry names the sender. With click entries ("", A)
        // and ("okbtn", B), sender okbtn runs B and sender cancel runs A.
        fallback = entry;
      } else if (wcscmp(name, senderName) == 0) {
        found = entry;
        break;
      }
    }
    if (!found) found = fallback;
    if (!found) continue;
    // A found entry whose signature is neither kind ends the search with false, and base maps are
    // not tried.
    switch (found->signature) {
      case kSigParams:
        (this->*found->paramsHandler)(msg.wParam, msg.lParam);
        return true;
      case kSigNotify:
        (this->*found->notifyHandler)(msg);
        return true;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace SkinUI
