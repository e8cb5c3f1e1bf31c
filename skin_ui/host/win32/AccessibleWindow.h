#pragma once
// A skinned window as screen readers read it: the IAccessible its WM_GETOBJECT answers for the
// client area. Its children are the window's accessible objects (AccessTree.h), made anew at
// every question, so what a reader hears is what the window shows at that moment. The window
// disconnects the object when it goes: a reader may hold it longer, and then hears nothing.

#include <windows.h>

#include <oleacc.h>

#include <string>

#include "skin_ui/window/NotifyPump.h"

namespace SkinUI {

class CWindowManagerUI;

class AccessibleWindow;

// The window's accessible object, made on the first question and kept while the window lives;
// and, as a notifier of the window's manager, what tells readers of changes: the focus moving to
// an object, a check box or option toggled, the page switched, a progress value changed (a few
// times a second at most).
class AccessibleWindowHolder : public INotifyUI {
 public:
  AccessibleWindowHolder() = default;
  AccessibleWindowHolder(const AccessibleWindowHolder&) = delete;
  AccessibleWindowHolder& operator=(const AccessibleWindowHolder&) = delete;
  ~AccessibleWindowHolder() override { Disconnect(); }

  // The answer to WM_GETOBJECT for `objectId`; 0 for the objects the system answers itself.
  LRESULT Answer(HWND window, CWindowManagerUI& manager, WPARAM flags, LPARAM objectId);
  // Starts telling readers of the window's changes.
  void Attach(HWND window, CWindowManagerUI& manager);
  void Disconnect();
  // What the window is doing ("Downloading..."), the window's own value; readers hear it change.
  void SetStatus(const std::wstring& status);

  void Notify(UINotify& msg) override;

  // The window's message that performs the default actions readers asked for (posted, so the
  // reader's call returns first), and its handling.
  static UINT ActionMessage();
  void PerformPendingActions();

 private:
  HWND window_ = nullptr;
  CWindowManagerUI* manager_ = nullptr;
  AccessibleWindow* object_ = nullptr;  // one reference held
  std::wstring status_;
  DWORD lastValueEvent_ = 0;
};

}  // namespace SkinUI
