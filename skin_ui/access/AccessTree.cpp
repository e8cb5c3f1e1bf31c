#include "skin_ui/access/AccessTree.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "skin_ui/controls/ButtonUI.h"
#include "skin_ui/controls/EditUI.h"
#include "skin_ui/controls/LabelUI.h"
#include "skin_ui/controls/OptionUI.h"
#include "skin_ui/controls/ProgressUI.h"
#include "skin_ui/controls/RichEditUI.h"
#include "skin_ui/controls/TextUI.h"
#include "skin_ui/core/UIEvents.h"
#include "skin_ui/draw/MarkupTokenizer.h"
#include "skin_ui/draw/TextFormat.h"
#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/FocusNavigator.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

constexpr wchar_t kAccessNameAttribute[] = L"accessname";
constexpr wchar_t kAccessValueAttribute[] = L"accessvalue";

bool IsSpace(wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == 0x00A0; }

// Runs of white space as one space, none at the ends: what a reader speaks of a text laid out
// over lines.
CUIString Tidy(const wchar_t* text, size_t length) {
  std::wstring out;
  bool space = false;
  for (size_t i = 0; i < length; ++i) {
    if (IsSpace(text[i])) {
      space = !out.empty();
      continue;
    }
    if (space) out += L' ';
    space = false;
    out += text[i];
  }
  return CUIString(out.c_str(), static_cast<int>(out.size()));
}

CUIString Tidy(const CUIString& text) { return Tidy(text.GetData(), static_cast<size_t>(text.GetLength())); }

// The text as the window shows it: multi-language numbers replaced.
CUIString Expanded(const wchar_t* text) {
  return ExpandMultiLanguageTokens(text, CWindowManagerUI::GetMultiLanguageString);
}

struct MarkupLinkText {
  CUIString text;
  CUIString target;
};

struct MarkupReading {
  std::wstring text;
  std::vector<MarkupLinkText> links;  // in the order the layout numbers them: by their closing tag
};

// What inline markup says in words: its text runs, tags dropped, line and paragraph breaks as
// spaces, and each link's own text. Raw runs ({r}...{/r}) are text as they stand.
MarkupReading ReadMarkup(const CUIString& markup) {
  MarkupReading reading;
  struct Open {
    std::wstring text;
    CUIString target;
  };
  std::vector<Open> open;
  auto append = [&](const wchar_t* text, size_t length) {
    reading.text.append(text, length);
    for (Open& link : open) link.text.append(text, length);
  };
  CMarkupTokenizer tokenizer(markup.GetData(), static_cast<size_t>(markup.GetLength()));
  bool raw = false;
  for (MarkupToken token = tokenizer.Next(raw); token.kind != MarkupTokenKind::kEnd; token = tokenizer.Next(raw)) {
    switch (token.kind) {
      case MarkupTokenKind::kText:
        append(token.text, token.length);
        break;
      case MarkupTokenKind::kLineBreak:
        append(L" ", 1);
        break;
      case MarkupTokenKind::kOpenTag:
        if (token.tag == L'r') {
          raw = true;
        } else if (token.tag == L'n' || token.tag == L'p') {
          append(L" ", 1);
        } else if (token.tag == L'a') {
          open.push_back(Open{std::wstring(), Tidy(token.text, token.length)});
        }
        break;
      case MarkupTokenKind::kCloseTag:
        if (token.tag == L'r') {
          raw = false;
        } else if (token.tag == L'a' && !open.empty()) {
          const Open& link = open.back();
          reading.links.push_back(MarkupLinkText{Tidy(link.text.c_str(), link.text.size()), link.target});
          open.pop_back();
        }
        break;
      case MarkupTokenKind::kEnd:
        break;
    }
  }
  return reading;
}

// A label's text as it is shown, in words.
CUIString ShownText(CLabelUI& label) {
  const CUIString text = Expanded(label.GetText());
  if (!label.IsShowHtml()) return Tidy(text);
  const MarkupReading reading = ReadMarkup(text);
  return Tidy(reading.text.c_str(), reading.text.size());
}

// The name the skin gives a control that shows no words of its own (a picture-only button, an
// edit), else its tooltip.
CUIString GivenName(const CControlUI& control) {
  const wchar_t* name = control.GetCustomAttribute(kAccessNameAttribute);
  CUIString given;
  if (name) {
    // Given names may be a text the window shows elsewhere, with its markup.
    const MarkupReading reading = ReadMarkup(Expanded(name));
    given = Tidy(reading.text.c_str(), reading.text.size());
  }
  return given.IsEmpty() ? Tidy(Expanded(control.GetToolTip())) : given;
}

CUIString Percent(const CProgressUI& bar) {
  // The range as the bar draws it: an empty or upside-down one is one step wide.
  const int64_t minimum = bar.GetMinValue();
  const int64_t maximum = std::max<int64_t>(bar.GetMaxValue(), minimum + 1);
  const int64_t value = std::clamp<int64_t>(bar.GetValue(), minimum, maximum);
  const int64_t percent = ((value - minimum) * 200 + (maximum - minimum)) / ((maximum - minimum) * 2);
  return CUIString((std::to_wstring(percent) + L" %").c_str());
}

// Enabled itself and inside enabled containers: a click or Tab reaches it only then.
bool IsReachable(const CControlUI& control) {
  for (const CControlUI* c = &control; c; c = c->GetParent())
    if (!c->IsEnabled()) return false;
  return true;
}

// Some of the control is left inside every one of its containers.
bool IsShown(const CControlUI& control) {
  UIRect area = control.GetPos();
  if (area.IsEmpty()) return false;
  for (const CControlUI* c = control.GetParent(); c; c = c->GetParent())
    if (!area.Intersect(c->GetPos())) return false;
  return true;
}

// Fills the role, name and value; false for a control a reader has nothing to say about
// (layout containers, plain controls, empty labels).
bool Describe(CControlUI& control, AccessNode& node) {
  if (auto* rich = static_cast<CRichEditUI*>(control.GetInterface(L"RichEdit"))) {
    if (rich->IsReadOnly()) {
      node.role = AccessRole::kStaticText;
      node.name = Tidy(rich->GetText());
      node.states |= kAccessReadOnly;
      return !node.name.IsEmpty();
    }
    node.role = AccessRole::kEditableText;
    node.name = GivenName(control);
    node.value = rich->GetText();
    return true;
  }
  if (auto* edit = static_cast<CEditUI*>(control.GetInterface(L"Edit"))) {
    node.role = AccessRole::kEditableText;
    node.name = GivenName(control);
    // A password is spoken as the edit shows it.
    if (edit->IsPasswordMode())
      node.value =
          CUIString(std::wstring(static_cast<size_t>(edit->GetText().GetLength()), edit->GetPasswordChar()).c_str());
    else
      node.value = edit->GetText();
    if (edit->IsReadOnly()) node.states |= kAccessReadOnly;
    return true;
  }
  if (auto* bar = static_cast<CProgressUI*>(control.GetInterface(L"Progress"))) {
    node.role = AccessRole::kProgressBar;
    node.name = ShownText(*bar);
    if (node.name.IsEmpty()) node.name = GivenName(control);
    const wchar_t* shown = control.GetCustomAttribute(kAccessValueAttribute);
    node.value = shown && *shown ? CUIString(shown) : Percent(*bar);
    return true;
  }
  if (auto* option = static_cast<COptionUI*>(control.GetInterface(L"Option"))) {
    // A check box, and an option of no group, toggles; options of a group are radio buttons.
    const bool toggles = control.GetInterface(L"CheckBox") || option->GetGroup().IsEmpty();
    node.role = toggles ? AccessRole::kCheckButton : AccessRole::kRadioButton;
    node.name = ShownText(*option);
    if (node.name.IsEmpty()) node.name = GivenName(control);
    if (option->IsSelected()) node.states |= kAccessChecked;
    return true;
  }
  if (auto* button = static_cast<CButtonUI*>(control.GetInterface(L"Button"))) {
    node.role = AccessRole::kPushButton;
    node.name = ShownText(*button);
    if (node.name.IsEmpty()) node.name = GivenName(control);
    return true;
  }
  // Texts and labels last: every control above is a label too.
  if (auto* label = static_cast<CLabelUI*>(control.GetInterface(L"Label"))) {
    node.role = AccessRole::kStaticText;
    node.name = ShownText(*label);
    node.states |= kAccessReadOnly;
    return !node.name.IsEmpty();
  }
  return false;
}

// The links of a text, as objects after it. Their words come from the markup; their places from
// the last paint, the text's own place before it.
void AddLinks(CTextUI& text, const AccessNode& textNode, std::vector<AccessNode>& nodes) {
  if (!text.IsShowHtml()) return;
  const MarkupReading reading = ReadMarkup(Expanded(text.GetText()));
  const int count = std::min(static_cast<int>(reading.links.size()), CTextUI::kMaxLinks);
  for (int i = 0; i < count; ++i) {
    AccessNode link;
    link.role = AccessRole::kLink;
    link.name = reading.links[static_cast<size_t>(i)].text;
    const CUIString* target = text.GetLinkTarget(i);
    link.value = target ? *target : reading.links[static_cast<size_t>(i)].target;
    if (link.name.IsEmpty()) link.name = link.value;
    link.states = textNode.states & kAccessUnavailable;
    const UIRect* rect = text.GetLinkRect(i);
    link.location = rect && !rect->IsEmpty() ? *rect : textNode.location;
    link.control = &text;
    link.link = i;
    nodes.push_back(link);
  }
}

int MarkupLinkCount(CTextUI& text) {
  if (!text.IsShowHtml()) return 0;
  return std::min(static_cast<int>(ReadMarkup(Expanded(text.GetText())).links.size()), CTextUI::kMaxLinks);
}

}  // namespace

// The objects come in the window's Tab walk (TabOrder: depth first, containers before their
// children), disabled controls kept in their places. The focusable ones thus follow each other
// exactly as Tab moves, and a label or a bar comes where it stands among them, which is
// document order: a reader moving through the list meets a check box's label right after the
// check box and the progress text beside its bar, as the eye does.
std::vector<AccessNode> BuildAccessTree(CWindowManagerUI& manager) {
  std::vector<AccessNode> nodes;
  CControlUI* focus = manager.GetFocus();
  for (CControlUI* control : TabOrder(manager.GetRoot(), true)) {
    if (!control->IsVisible() || !IsShown(*control)) continue;
    AccessNode node;
    if (!Describe(*control, node)) continue;
    node.control = control;
    node.location = control->GetPos();
    const bool reachable = IsReachable(*control);
    if (!reachable) node.states |= kAccessUnavailable;
    if (reachable && (control->GetControlTraits() & kControlTraitTabStop)) node.states |= kAccessFocusable;
    if (control == focus) node.states |= kAccessFocused;
    nodes.push_back(node);
    if (auto* text = static_cast<CTextUI*>(control->GetInterface(L"Text"))) AddLinks(*text, node, nodes);
  }
  return nodes;
}

bool DoDefaultAction(CWindowManagerUI& manager, const AccessNode& node) {
  // A node of an earlier list may stand for a control since removed: it is looked up among the
  // window's controls before it is touched.
  const std::vector<CControlUI*> controls = TabOrder(manager.GetRoot(), true);
  if (!node.control || std::find(controls.begin(), controls.end(), node.control) == controls.end()) return false;
  CControlUI& control = *node.control;
  if (!control.IsVisible() || !IsReachable(control)) return false;
  if (node.role == AccessRole::kLink) {
    auto* text = static_cast<CTextUI*>(control.GetInterface(L"Text"));
    if (!text || node.link < 0 || node.link >= MarkupLinkCount(*text)) return false;
    manager.SendNotification(&control, kNotifyLink, static_cast<uintptr_t>(node.link));
    return true;
  }
  switch (node.role) {
    case AccessRole::kPushButton:
    case AccessRole::kCheckButton:
    case AccessRole::kRadioButton:
      // What a click does: "click", and for an option the change of its selection.
      return control.GetInterface(L"Button") != nullptr && control.Activate();
    default:
      return false;
  }
}

const wchar_t* DefaultActionName(const AccessNode& node) {
  switch (node.role) {
    case AccessRole::kPushButton:
      return L"Press";
    case AccessRole::kCheckButton:
      return (node.states & kAccessChecked) ? L"Uncheck" : L"Check";
    case AccessRole::kRadioButton:
      return L"Select";
    case AccessRole::kLink:
      return L"Jump";
    default:
      return L"";
  }
}

void SetAccessName(CControlUI& control, const wchar_t* name) {
  control.RemoveCustomAttribute(kAccessNameAttribute);
  control.AddCustomAttribute(kAccessNameAttribute, name);
}

void SetAccessValue(CControlUI& control, const wchar_t* value) {
  control.RemoveCustomAttribute(kAccessValueAttribute);
  control.AddCustomAttribute(kAccessValueAttribute, value);
}

}  // namespace SkinUI
