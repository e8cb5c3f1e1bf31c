#pragma once
// What a screen reader finds in a skinned window: its controls as a flat list of accessible
// objects (role, name, value, states, place), in Tab order, built from the control tree without
// any platform call. Containers that only lay out are flattened away; links inside a text are
// objects of their own after the text. The Windows part (host/win32) serves the list as the
// window's IAccessible children and performs the default actions through the control tree.

#include <cstdint>
#include <vector>

#include "skin_ui/core/UIDefs.h"
#include "skin_ui/core/UIString.h"

namespace SkinUI {

class CControlUI;
class CWindowManagerUI;

enum class AccessRole {
  kPushButton,    // a button: its text, or its "accessname" attribute for a picture-only one
  kCheckButton,   // a check box
  kRadioButton,   // an option of a group
  kLink,          // a link inside a text: the link's text
  kStaticText,    // a label or a text, or a read-only rich edit's text
  kProgressBar,   // value "45 %"
  kEditableText,  // an edit: value = its text
};

enum AccessState : uint32_t {
  kAccessFocused = 0x01,
  kAccessFocusable = 0x02,
  kAccessUnavailable = 0x04,  // disabled
  kAccessInvisible = 0x08,
  kAccessChecked = 0x10,
  kAccessReadOnly = 0x20,
};

struct AccessNode {
  AccessRole role = AccessRole::kStaticText;
  CUIString name;
  CUIString value;
  uint32_t states = 0;
  UIRect location;                // window client coordinates, device pixels
  CControlUI* control = nullptr;  // the control the object stands for (a link's text control)
  int link = -1;                  // the link's index in its text control, or -1
};

// The window's accessible objects: every visible control a reader has something to say about,
// focusable ones in the window's Tab order, the others where they stand among them.
std::vector<AccessNode> BuildAccessTree(CWindowManagerUI& manager);

// Does what a click on the object does (presses a button, toggles a check box, selects an option,
// follows a link); false when the object has no default action or is disabled.
bool DoDefaultAction(CWindowManagerUI& manager, const AccessNode& node);

// What the application says of a control in place of what the skin gives: its name (for a
// control that shows no words of its own, such as a picture-only check box or an edit, in the
// user's language) and its value (a progress bar's percent as the page shows it, which in a
// right-to-left window is not the bar's own value).
void SetAccessName(CControlUI& control, const wchar_t* name);
void SetAccessValue(CControlUI& control, const wchar_t* value);

// The name of the default action a reader announces ("Press", "Check", "Uncheck", "Jump"), or
// empty.
const wchar_t* DefaultActionName(const AccessNode& node);

}  // namespace SkinUI
