#pragma once
// The native edit field an edit control places over its text area while it has the focus, so
// that the platform does the typing. Windows superclasses its edit class (win32/EditWnd.cpp);
// the portable build has no native windows and opens none (posix/EditField_posix.cpp).

#include <cstdint>

#include "skin_ui/core/UIDefs.h"

namespace SkinUI {

class CEditUI;

class IEditField {
 public:
  virtual NativeWindow GetNativeWindow() const = 0;
  virtual void SetText(const wchar_t* text) = 0;
  // Moves the field to the owner's field rectangle (hidden when it is empty).
  virtual void Place(const UIRect& rect) = 0;
  virtual void SetMaxChars(int32_t count) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  // Takes the owner's font again: the window's fonts were made anew for another scale.
  virtual void RefreshFont() = 0;
  // Clears the selection and presses the left button at `point`, relative to the field.
  virtual void PressAt(UIPoint point) = 0;
  // Closes the field at once without touching its owner again: for an owner that goes away.
  virtual void Detach() = 0;
  // In a layered window, which shows none of the field, the owner draws the field's caret: true
  // while the caret is in its shown half of the blink, with the one-pixel line it takes in the
  // window's client coordinates.
  virtual bool GetDrawnCaret(UIRect& line) const = 0;

 protected:
  ~IEditField() = default;
};

// Opens the field over `owner` with the focus in it; null when it cannot be made. The field
// clears the owner's pointer to it when it closes.
IEditField* OpenEditField(CEditUI& owner);

}  // namespace SkinUI
