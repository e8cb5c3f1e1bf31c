/*
 * Maps control timers onto native timers. Set gives each new (control, window, id) its own native
 * id and starts it. Kill stops a timer but keeps its entry, and Find turns a running native timer
 * back into its control and id. KillAll and RemoveAll stop whatever still runs and drop the
 * entries.
 */
#include "skin_ui/window/TimerTable.h"

#include <algorithm>

#include "skin_ui/window/NativeWindowOps.h"

namespace SkinUI {

uintptr_t UITimerTable::NextNativeId() {
  // Ids cycle below 255; 0 (no timer) and an id still held by an entry are passed over, so two
  // timers never share a native id.
  for (int tries = 0; tries < 255; ++tries) {
    // Starting from 4096, the first id is 4097 % 255 = 17. The 255 tries visit each value 0 to 254
    // once, so 0 comes back only when all 254 ids are held.
    lastNativeId_ = (lastNativeId_ + 1) % 255;
    const bool used =
        std::any_of(timers_.begin(), timers_.end(), [this](const Timer& t) { return t.nativeId == lastNativeId_; });
    if (lastNativeId_ != 0 && !used) return lastNativeId_;
  }
  return 0;
}

bool UITimerTable::Set(CControlUI* control, NativeWindow window, uint32_t id, uint32_t ms) {
  if (!control) return false;
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.control == control && t.window == window && t.id == id; });
  if (it != timers_.end()) {
    // An entry that still runs is refused; a killed one restarts under its old native id.
    if (!it->killed || !native::SetTimer(window, it->nativeId, ms)) return false;
    it->killed = false;
    return true;
  }
  const uintptr_t nativeId = NextNativeId();
  if (nativeId == 0 || !native::SetTimer(window, nativeId, ms)) return false;
  timers_.push_back(Timer{control, window, id, nativeId, false});
  return true;
}

bool UITimerTable::Kill(CControlUI* control, uint32_t id) {
  for (Timer& t : timers_) {
    if (t.control != control || t.id != id) continue;
    // Only the first entry matching control and id is handled, whatever its window.
    if (!t.killed) native::KillTimer(t.window, t.nativeId);
    t.killed = true;
    return true;
  }
  return false;
}

void UITimerTable::KillAll(const CControlUI* control) {
  std::erase_if(timers_, [control](const Timer& t) {
    if (t.control != control) return false;
    if (!t.killed) native::KillTimer(t.window, t.nativeId);
    return true;
  });
}

void UITimerTable::RemoveAll() {
  for (const Timer& t : timers_)
    if (!t.killed) native::KillTimer(t.window, t.nativeId);
  timers_.clear();
}

CControlUI* UITimerTable::Find(NativeWindow window, uintptr_t nativeId, uint32_t& id) const {
  for (const Timer& t : timers_) {
    // Killed entries keep their ids but are never reported.
    if (t.window == window && t.nativeId == nativeId && !t.killed) {
      id = t.id;
      return t.control;
    }
  }
  return nullptr;
}

}  // namespace SkinUI
