#pragma once
// A skinned window as screen readers read it: the IAccessible its WM_GETOBJECT answers for the
// client area. Its children are the window's accessible objects (AccessTree.h), made anew at
// every question, so what a reader hears is what the window shows at that moment. The window
// disconnects the object when it goes: a reader may hold it longer, and then hears nothing.

#include <windows.h>

#include <oleacc.h>

namespace SkinUI {

class CWindowManagerUI;

class AccessibleWindow;

// The window's accessible object, made on the first question and kept while the window lives.
class AccessibleWindowHolder {
 public:
  AccessibleWindowHolder() = default;
  AccessibleWindowHolder(const AccessibleWindowHolder&) = delete;
  AccessibleWindowHolder& operator=(const AccessibleWindowHolder&) = delete;
  ~AccessibleWindowHolder() { Disconnect(); }

  // The answer to WM_GETOBJECT for `objectId`; 0 for the objects the system answers itself.
  LRESULT Answer(HWND window, CWindowManagerUI& manager, WPARAM flags, LPARAM objectId);
  void Disconnect();

 private:
  AccessibleWindow* object_ = nullptr;  // one reference held
};

}  // namespace SkinUI
