/*
 * Loads a skin document from a resource, inline XML or a file, then builds controls from it.
 * Root-level resource elements are registered with the window manager, a Window root passes its
 * attributes to the window, and BuildLevel walks child elements recursively. An element name maps
 * to a control through a fixed table first, then the registered factories, then the caller's
 * callback. Include elements run a nested builder that keeps the outer document's resource type.
 * The loaded document, the callback and the resource type persist between calls, so the second
 * Create rebuilds what the first one loaded.
 */
#include "skin_ui/host/DialogBuilder.h"

#include <cwchar>
#include <string>

#include "skin_ui/controls/EditUI.h"
#include "skin_ui/controls/LabelUI.h"
#include "skin_ui/controls/OptionUI.h"
#include "skin_ui/controls/ProgressUI.h"
#include "skin_ui/controls/RichEditUI.h"
#include "skin_ui/controls/TextUI.h"
#include "skin_ui/core/ValueSyntax.h"
#include "skin_ui/window/ContainerUI.h"
#include "skin_ui/window/NativeWindowOps.h"
#include "skin_ui/window/WindowManagerUI.h"

namespace SkinUI {

namespace {

// Element names are matched without regard to case.
bool NameIs(const wchar_t* name, const wchar_t* expected) { return CUIString(name).CompareNoCase(expected) == 0; }

bool IsResourceElement(const wchar_t* name) {
  return NameIs(name, L"Image") || NameIs(name, L"Font") || NameIs(name, L"Default") || NameIs(name, L"MultiLanguage");
}

const wchar_t* Attribute(const CXmlNode& node, const wchar_t* name) { return node.GetAttributeValue(name); }

bool BoolAttribute(const CXmlNode& node, const wchar_t* name) { return ParseBool(Attribute(node, name), true); }

int32_t NumberAttribute(const CXmlNode& node, const wchar_t* name, int32_t fallback) {
  const wchar_t* value = Attribute(node, name);
  // The fallback applies only when the attribute is absent; a present value always goes through
  // ParseNumber.
  return value ? ParseNumber(value) : fallback;
}

struct ElementClass {
  const wchar_t* name;
  CControlUI* (*create)();
};

template <class T>
CControlUI* New() {
  return new T;
}

// Scanned in order by CreateControl, so the first matching name wins; VBox and HBox create the
// same types as VerticalLayout and HorizontalLayout.
constexpr ElementClass kElementClasses[] = {
    {L"Control", New<CControlUI>},
    {L"Container", New<CContainerUI>},
    {L"VerticalLayout", New<CVerticalLayoutUI>},
    {L"VBox", New<CVerticalLayoutUI>},
    {L"HorizontalLayout", New<CHorizontalLayoutUI>},
    {L"HBox", New<CHorizontalLayoutUI>},
    {L"TabLayout", New<CTabLayoutUI>},
    // Leaf controls: text, buttons, toggles, the bar.
    {L"Label", New<CLabelUI>},
    {L"Text", New<CTextUI>},
    {L"Button", New<CButtonUI>},
    {L"Option", New<COptionUI>},
    {L"CheckBox", New<CCheckBoxUI>},
    {L"Progress", New<CProgressUI>},
    // Text entry.
    {L"Edit", New<CEditUI>},
    {L"RichEdit", New<CRichEditUI>},
};

}  // namespace

CControlUI* CDialogBuilder::Create(SkinRef skin, const wchar_t* resourceType, IDialogBuilderCallback* callback,
                                   CWindowManagerUI* manager, CControlUI* parent) {
  // Cleared first so that a document loaded from text or a file does not make its Includes read
  // their sources as resource ids.
  resourceType_ = nullptr;
  if (skin.IsId()) {
    std::string bytes;
    // Only this failure path releases the previous document, which BuildInclude then reads as a
    // failed load.
    if (!native::LoadResourceBytes(CWindowManagerUI::GetInstance(), skin.id(), resourceType, bytes)) {
      xml_.Release();
      return nullptr;
    }
    if (!xml_.LoadFromMem(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kXmlEncodingUtf8))
      return nullptr;
    // Recorded only after a successful parse, so nested Includes load their sources as resources
    // of the same type.
    resourceType_ = resourceType;
  } else if (skin.text() && skin.text()[0] == L'<') {
    if (!xml_.Load(skin.text())) return nullptr;
  } else {
    if (!xml_.LoadFromFile(skin.text(), kXmlEncodingUtf8)) return nullptr;
  }
  return Create(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CWindowManagerUI* manager, CControlUI* parent) {
  callback_ = callback;
  const CXmlNode root = xml_.GetRoot();
  if (!root.IsValid()) return nullptr;
  // Resources are registered before any control is built, so the attributes applied in BuildLevel
  // can refer to these fonts, images and defaults.
  if (manager) ProcessResources(root, manager);
  // Window attributes are applied only when the manager already has a native window and the root
  // element is named Window.
  if (manager && manager->GetNativeWindow() && NameIs(root.GetName(), L"Window")) {
    for (int i = 0; i < root.GetAttributeCount(); ++i)
      manager->SetWindowAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
  }
  // Controls come from the root's children, not from the root itself.
  return BuildLevel(root, parent, manager);
}

void CDialogBuilder::ProcessResources(const CXmlNode& root, CWindowManagerUI* manager) {
  for (CXmlNode node = root.GetFirstChild(); node.IsValid(); node = node.GetNextSibling()) {
    const wchar_t* name = node.GetName();
    if (NameIs(name, L"Font")) {
      // A Font needs a non-negative id and a face name; its size defaults to 12.
      const int32_t id = NumberAttribute(node, L"id", -1);
      const wchar_t* face = Attribute(node, L"name");
      if (id < 0 || !face) continue;
      const bool shared = BoolAttribute(node, L"shared");
      const int32_t size = NumberAttribute(node, L"size", 12);
      const bool bold = BoolAttribute(node, L"bold");
      const bool underline = BoolAttribute(node, L"underline");
      const bool italic = BoolAttribute(node, L"italic");
      manager->AddFont(id, face, size, bold, underline, italic, shared);
      // A font marked default is also registered as the default font, with the same face, size and
      // style.
      if (BoolAttribute(node, L"default")) manager->SetDefaultFont(face, size, bold, underline, italic, shared);
    } else if (NameIs(name, L"Default")) {
      const wchar_t* element = Attribute(node, L"name");
      const wchar_t* value = Attribute(node, L"value");
      if (element && value) manager->AddDefaultAttributeList(element, value, BoolAttribute(node, L"shared"));
    } else if (NameIs(name, L"Image")) {
      const wchar_t* image = Attribute(node, L"name");
      if (!image) continue;
      const wchar_t* mask = Attribute(node, L"mask");
      // A mask attribute is parsed as a colour; without one, 0 is passed.
      manager->AddImage(image, Attribute(node, L"restype"), mask ? ParseColor(mask) : 0, false,
                        BoolAttribute(node, L"shared"));
    } else if (NameIs(name, L"MultiLanguage")) {
      const int32_t id = NumberAttribute(node, L"id", -1);
      const wchar_t* value = Attribute(node, L"value");
      if (id >= 0 && value) CWindowManagerUI::SetMultiLanguageString(id, value);
    }
  }
}

CControlUI* CDialogBuilder::CreateControl(const wchar_t* elementName) {
  for (const ElementClass& entry : kElementClasses)
    if (NameIs(elementName, entry.name)) return entry.create();
  // Built-in names take precedence over factories, and factories over the callback; a null result
  // makes BuildLevel skip the element.
  if (CControlUI* control = CWindowManagerUI::CreateControlFromFactories(elementName)) return control;
  return callback_ ? callback_->CreateControl(elementName) : nullptr;
}

void CDialogBuilder::BuildInclude(const CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager,
                                  CControlUI*& first) {
  // An Include with no attributes, or with no source that fits in kMaxIncludeSource characters, is
  // ignored.
  if (!node.HasAttributes()) return;
  wchar_t source[kMaxIncludeSource + 1] = {};
  if (!node.GetAttributeValue(L"source", source, kMaxIncludeSource + 1)) return;
  // A count of zero or less builds nothing.
  const int32_t count = NumberAttribute(node, L"count", 1);
  CDialogBuilder nested;
  for (int32_t i = 0; i < count; ++i) {
    CControlUI* created;
    // Only the first pass loads the source; later passes rebuild from the nested builder's loaded
    // document, so count="3" loads once and builds three times.
    if (i == 0) {
      if (resourceType_)
        created = nested.Create(SkinRef(static_cast<uint32_t>(ParseNumber(source))), resourceType_, callback_, manager,
                                parent);
      else
        created = nested.Create(SkinRef(source), nullptr, callback_, manager, parent);
      // A null control with a valid document means the included level created nothing, and later
      // copies are still built; only a failed load ends the Include.
      if (!created && !nested.GetMarkup().IsValid()) return;  // the source could not be loaded
    } else {
      created = nested.Create(callback_, manager, parent);
    }
    // Include results share the enclosing level's first pointer, so an included control can be the
    // one returned.
    if (!first)
      first = created;
    else if (!parent && created)
      created->Delete();  // a second top-level control has no owner
  }
}

CControlUI* CDialogBuilder::BuildLevel(const CXmlNode& node, CControlUI* parent, CWindowManagerUI* manager) {
  CControlUI* first = nullptr;
  for (CXmlNode child = node.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
    const wchar_t* elementName = child.GetName();
    if (IsResourceElement(elementName)) continue;
    if (NameIs(elementName, L"Include")) {
      BuildInclude(child, parent, manager, first);
      continue;
    }
    CControlUI* control = CreateControl(elementName);
    if (!control) continue;
    // Children are built and attached to the control before the control itself joins its parent.
    if (child.HasChildren()) BuildLevel(child, control, manager);

    if (!parent && first) {
      // Without a parent only the first top-level control is handed to the caller; a second
      // one would have no owner.
      control->Delete();
      continue;
    }
    if (parent) {
      const wchar_t* cover = child.GetAttributeValue(L"cover");
      // Only the exact lowercase value "true" makes the control the parent's cover instead of an
      // item in its container.
      if (cover && wcscmp(cover, L"true") == 0) {
        parent->SetCover(control);
      } else {
        auto* container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
        // A parent that is not a container ends this whole level with null after deleting the
        // control; controls already attached stay attached.
        if (!container) {
          control->Delete();
          return nullptr;
        }
        // A control the container refuses is deleted, and the next element is built.
        if (!container->Add(control)) {
          control->Delete();
          continue;
        }
      }
    }
    if (manager) {
      // Attached for the attributes only: they see the window's resources and the final parent.
      // A control added to a tree that already belongs to a window stays with it afterwards.
      CWindowManagerUI* before = control->GetManager();
      control->SetManager(manager, control->GetParent(), false);
      // Defaults registered for the element name are applied before the element's own attributes,
      // so its own attributes override them.
      if (const wchar_t* defaults = manager->GetDefaultAttributeList(elementName)) control->SetAttributeList(defaults);
      for (int i = 0; i < child.GetAttributeCount(); ++i)
        control->SetAttribute(child.GetAttributeName(i), child.GetAttributeValue(i));
      control->SetManager(before, control->GetParent(), false);
    }
    // The level's result is its first control; later ones live only through their parent.
    if (!first) first = control;
  }
  return first;
}

}  // namespace SkinUI
