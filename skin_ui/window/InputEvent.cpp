/*
 * Builds the UIEvent a control receives for an input message. Held modifier keys become key-state
 * bits, and every event is stamped with the tick count at the moment it is built.
 */
#include "skin_ui/window/InputEvent.h"

#include "skin_ui/core/UIMessages.h"
#include "skin_ui/window/NativeWindowOps.h"

namespace SkinUI {

uint16_t CurrentKeyState() {
  uint16_t state = 0;
  if (native::IsKeyDown(kKeyShift)) state |= kKeyStateShift;
  if (native::IsKeyDown(kKeyControl)) state |= kKeyStateControl;
  if (native::IsKeyDown(kKeyAlt)) state |= kKeyStateAlt;
  return state;
}

UIEvent MakeInputEvent(int type, CControlUI* sender, UIPoint mouse, uintptr_t wParam, uintptr_t lParam) {
  // Without an explicit key state, the keys held when the event is built are used.
  return MakeInputEvent(type, sender, mouse, wParam, lParam, CurrentKeyState());
}

UIEvent MakeInputEvent(int type, CControlUI* sender, UIPoint mouse, uintptr_t wParam, uintptr_t lParam,
                       uint16_t keyState) {
  UIEvent event;
  event.type = type;
  event.sender = sender;
  event.timestamp = native::TickCount();
  event.mouse = mouse;
  event.keyState = keyState;
  event.wParam = wParam;
  event.lParam = lParam;
  return event;
}

}  // namespace SkinUI
