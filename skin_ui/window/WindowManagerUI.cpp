/*
 * Implements the per-window manager declared in WindowManagerUI.h. Static settings are forwarded
 * to the process-wide CSkinResources and image cache, which every manager shares. The instance
 * methods keep the root control, its name table and the window's fonts, pictures and groups,
 * falling back to the process-wide tables. AttachRoot must follow Init, and the next paint's
 * UpdateLayout lays the new tree out and sends "windowinit". Queued messages enter through
 * TranslateWindowMessage and PreFilterMessage; window messages enter through FilterMessage, which
 * records the mouse position, runs the filters, then handles the message itself or passes it to
 * the mouse or keyboard router or reflects it to a child window.
 */
#include "skin_ui/window/WindowManagerUI.h"

#include <algorithm>

#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/InputEvent.h"
#include "skin_ui/window/NativeWindowOps.h"

namespace SkinUI {

namespace {

// Every static setting below reads and writes this one object, so a change is seen by all
// managers.
CSkinResources& Shared() { return CSkinResources::Shared(); }

// Returns a pointer to the mapped value, or null; a null key returns null before any std::wstring
// is built from it. On a const map the pointer is const.
template <class Map>
auto FindIn(Map& map, const wchar_t* key) -> decltype(&map.begin()->second) {
  if (!key) return nullptr;
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// FindControl callbacks.
CControlUI* RegisterName(CControlUI* control, void* data) {
  auto* names = static_cast<std::unordered_map<std::wstring, CControlUI*>*>(data);
  if (!control->GetName().IsEmpty()) (*names)[control->GetName().GetData()] = control;
  return nullptr;
}

// Which of several containing controls is returned depends on the flags the caller passes.
CControlUI* FromPoint(CControlUI* control, void* data) {
  return control->GetPos().Contains(*static_cast<UIPoint*>(data)) ? control : nullptr;
}

// Unlike the names_ lookup, which compares exactly, this match ignores case; an unnamed control
// never matches.
CControlUI* FromNameNoCase(CControlUI* control, void* data) {
  const CUIString& name = control->GetName();
  return !name.IsEmpty() && name.CompareNoCase(static_cast<const wchar_t*>(data)) == 0 ? control : nullptr;
}

// Records each control that needs layout once, even if it is visited twice, and returns it;
// UpdateLayout lays out the recorded list.
CControlUI* CollectNeedingLayout(CControlUI* control, void* data) {
  if (!control->IsUpdateNeeded()) return nullptr;
  auto* found = static_cast<std::vector<CControlUI*>*>(data);
  if (std::find(found->begin(), found->end(), control) == found->end()) found->push_back(control);
  return control;
}

// Returns false for null or an entry already present, so a notifier or filter is never called
// twice for one message.
template <class T>
bool AddOnce(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

// The first filter that handles the message gives the answer; a filter may remove itself while
// it runs, so a copy of the list is walked.
bool RunFilters(const std::vector<IMessageFilterUI*>& list, uint32_t message, uintptr_t wParam, intptr_t lParam,
                intptr_t& result) {
  const std::vector<IMessageFilterUI*> filters(list);
  for (IMessageFilterUI* filter : filters) {
    // Reset for each filter: one that leaves it false passes the message on, and its return value
    // is ignored.
    bool handled = false;
    const intptr_t answer = filter->MessageHandler(message, wParam, lParam, handled);
    if (handled) {
      result = answer;
      return true;
    }
  }
  return false;
}

// Used by QueueForDeletion on a whole subtree, returning null so no control ends the walk.
CControlUI* ForgetEach(CControlUI* control, void* data) {
  static_cast<CWindowManagerUI*>(data)->ForgetControl(control);
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Process-wide settings

void CWindowManagerUI::SetInstance(void* instance) { Shared().instance = instance; }
void* CWindowManagerUI::GetInstance() { return Shared().instance; }
void CWindowManagerUI::SetResourceFolder(const wchar_t* path) { SetSkinResourcePath(path); }
const wchar_t* CWindowManagerUI::GetResourceFolder() { return GetSkinResourcePath().c_str(); }

bool CWindowManagerUI::SetResourceZip(const wchar_t* zipName, bool cached) {
  SetSkinArchiveCached(cached);
  return SetSkinArchiveFile(zipName);
}

bool CWindowManagerUI::SetResourceZip(const void* bytes, size_t size) { return SetSkinArchiveMemory(bytes, size); }

const wchar_t* CWindowManagerUI::GetResourceZip() { return GetSkinArchiveName().c_str(); }

// A null factory is ignored; factories are kept in the order they were added.
void CWindowManagerUI::AddControlFactory(ControlFactory factory) {
  if (factory) Shared().factories.push_back(factory);
}

CControlUI* CWindowManagerUI::CreateControlFromFactories(const wchar_t* elementName) {
  return Shared().CreateControl(elementName);
}

void CWindowManagerUI::SetMultiLanguageString(int id, const wchar_t* text) {
  // Negative ids are ignored; a null text is stored as an empty string.
  if (id >= 0) Shared().multiLanguage[id] = text ? text : L"";
}

const wchar_t* CWindowManagerUI::GetMultiLanguageString(int id) { return Shared().GetMultiLanguageString(id); }

const std::vector<CWindowManagerUI*>& CWindowManagerUI::GetManagers() { return Shared().managers; }

// Also drops the process-wide pictures, which CSkinResources::Reset leaves alone.
void CWindowManagerUI::ResetSharedResources() {
  Shared().Reset();
  CImageCache::Shared().RemoveAll();
}

// ---------------------------------------------------------------------------------------------
// Window, root and names

CWindowManagerUI::CWindowManagerUI() {
  // Sizing the native window from the "size" attribute is done only while no root is attached; the
  // skin size is converted to pixels at the window's scale.
  attributes_.onInitSize = [this](UISize size) {
    if (!root_) native::ResizeClient(window_, scale_.Px(size));
  };
}

// Queued notifications are dropped before the queued controls are deleted, then the root goes, and
// last the manager leaves the shared list so TranslateWindowMessage no longer reaches it.
CWindowManagerUI::~CWindowManagerUI() {
  notifications_.ClearNotifications();
  notifications_.DeleteQueuedControls();
  if (root_) root_->Delete();
  root_ = nullptr;
  auto& managers = Shared().managers;
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

// Clears the window's tables but keeps root_; the find check keeps a single entry in the shared
// list when Init runs again.
void CWindowManagerUI::Init(NativeWindow window, const wchar_t* resourceName) {
  names_.clear();
  timers_.RemoveAll();
  fonts_.Clear();
  defaultAttributes_.clear();
  attributes_.ClearCustom();
  images_.RemoveAll();
  RemoveAllOptionGroups();
  resourceName_ = resourceName ? resourceName : L"";
  auto& managers = Shared().managers;
  if (std::find(managers.begin(), managers.end(), this) == managers.end()) managers.push_back(this);
  window_ = window;
}

void CWindowManagerUI::SetScale(const UIScale& scale) {
  // An equal scale returns early, so fonts and pictures are not rebuilt for nothing.
  if (scale == scale_) return;
  scale_ = scale;
  fonts_.SetScale(scale_);
  // Draw records look their pictures up again once the cache lets them go.
  images_.RemoveAll();
  if (root_) {
    root_->ScaleChanged();
    root_->MarkForLayout();
  }
  // Setting the flag and invalidating makes the next paint's UpdateLayout lay out the whole tree
  // at the new scale.
  updateNeeded_ = true;
  Invalidate();
}

bool CWindowManagerUI::AttachRoot(CControlUI* root) {
  if (!root) return false;
  // Focus, both routers and the tooltip are reset first, so none of them keeps a pointer into the
  // old tree.
  SetFocus(nullptr, false);
  keyboardRouter_.Reset();
  mouseRouter_.Reset();
  tooltip_.Hide(window_);
  // For a replaced root, pending notifications and earlier queued controls are dealt with before
  // the old root is itself queued; it is deleted at the next delivery or in the destructor.
  if (root_) {
    notifications_.ClearNotifications();
    notifications_.DeleteQueuedControls();
    names_.clear();
    painter_.Reset();
    nativeWindows_.clear();
    QueueForDeletion(root_);
  }
  root_ = root;
  // The new tree gets its own "windowinit" after its first layout.
  firstLayout_ = true;
  updateNeeded_ = true;
  focus_.Reset();
  // Before the controls initialise: the edits ask whether their window is layered.
  if (attributes_.layered && !painter_.IsLayered()) {
    // Combines both opacities, computed in 64 bits: opacity 255 with layeredOpacity 128 gives
    // 255*128/255 = 128; opacity 200 with layeredOpacity 300 clamps to 255 and gives 200.
    const int64_t opacity = int64_t{attributes_.opacity} * std::clamp(attributes_.layeredOpacity, 0, 255) / 255;
    painter_.StartLayered(attributes_.layeredImage, static_cast<uint8_t>(opacity));
  }
  InitControls(root, nullptr);
  Invalidate();
  return true;
}

void CWindowManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return;
  // With no parent given, the control keeps the parent it already has; the name walk then covers
  // the whole subtree.
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  control->FindControl(RegisterName, &names_, 0);
}

// Null newName does nothing. If another control owns newName nothing changes and the old entry
// stays; an empty newName only removes the old entry, and only when it points to this control.
void CWindowManagerUI::RenameControl(CControlUI* control, const wchar_t* oldName, const wchar_t* newName) {
  if (!control || !newName) return;
  auto holder = names_.find(newName);
  if (holder != names_.end() && holder->second != control) return;
  if (oldName && *oldName) {
    auto old = names_.find(oldName);
    if (old != names_.end() && old->second == control) names_.erase(old);
  }
  if (*newName) names_[newName] = control;
}

// Exact, case-sensitive lookup; a null name gives null.
CControlUI* CWindowManagerUI::FindControl(const wchar_t* name) const {
  CControlUI* const* found = FindIn(names_, name);
  return found ? *found : nullptr;
}

CControlUI* CWindowManagerUI::FindControl(UIPoint point) const {
  // Null without a root.
  return root_ ? root_->FindControl(FromPoint, &point, kFindVisible | kFindHitTest | kFindTopFirst) : nullptr;
}

CControlUI* CWindowManagerUI::FindChildByName(CControlUI* parent, const wchar_t* name) const {
  if (!parent || !name) return nullptr;
  // The cast is only for the void* callback data; FromNameNoCase reads it as const.
  return parent->FindControl(FromNameNoCase, const_cast<wchar_t*>(name), 0);
}

// Clears the control from every helper and table; root_ is only nulled, not deleted. Option groups
// lose the control but an emptied group stays, unlike RemoveOptionGroup.
void CWindowManagerUI::ForgetControl(CControlUI* control) {
  if (!control) return;
  focus_.Forget(control);
  mouseRouter_.Forget(control);
  keyboardRouter_.Forget(control);
  painter_.Forget(control);
  timers_.KillAll(control);
  if (root_ == control) root_ = nullptr;
  // Erased by value, so every name that points to the control goes.
  std::erase_if(names_, [control](const auto& entry) { return entry.second == control; });
  std::erase_if(nativeWindows_, [control](const auto& entry) { return entry.second == control; });
  notifications_.ForgetSender(control);
  for (auto& [name, group] : optionGroups_) std::erase(group, control);
}

void CWindowManagerUI::QueueForDeletion(CControlUI* control) {
  if (!control) return;
  // Every control in the subtree is forgotten before the subtree is detached, and only then queued
  // for deletion.
  control->FindControl(ForgetEach, this, 0);
  control->SetManager(nullptr, nullptr, false);
  notifications_.QueueForDeletion(control);
}

// ---------------------------------------------------------------------------------------------
// Notifications

bool CWindowManagerUI::AddNotifier(INotifyUI* notifier) { return AddOnce(notifiers_, notifier); }

// True when the notifier was present.
bool CWindowManagerUI::RemoveNotifier(INotifyUI* notifier) { return std::erase(notifiers_, notifier) > 0; }

void CWindowManagerUI::SendNotification(CControlUI* control, const wchar_t* type, uintptr_t wParam, uintptr_t lParam,
                                        bool async, bool allowRepeat) {
  UINotify msg;
  msg.type = type;
  msg.sender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotification(msg, async, allowRepeat);
}

void CWindowManagerUI::SendNotification(UINotify& msg, bool async, bool allowRepeat) {
  // Stamped when sent: a queued notification goes through here again at delivery, so it carries
  // the delivery tick and mouse position, not those of the original send.
  msg.timestamp = native::TickCount();
  msg.mouse = mouse_;
  // The nearest control from the sender upward with a virtual window names it; none leaves it
  // empty.
  if (usesVirtualWindows_) {
    msg.virtualWindow.Empty();
    for (CControlUI* c = msg.sender; c; c = c->GetParent()) {
      if (!c->GetVirtualWindow().IsEmpty()) {
        msg.virtualWindow = c->GetVirtualWindow();
        break;
      }
    }
  }
  if (!async) {
    // The sender hears its own notification first, then each notifier in the order they were
    // added.
    if (msg.sender) msg.sender->OnNotify(&msg);
    // A notifier may remove itself while it is called: walk a copy.
    const std::vector<INotifyUI*> notifiers(notifiers_);
    for (INotifyUI* notifier : notifiers) notifier->Notify(msg);
    return;
  }
  // A wake-up is posted only when Enqueue accepts the message, and the queue is told one is
  // pending only when the post succeeded.
  if (notifications_.Enqueue(msg, allowRepeat) && native::PostNotifyWakeUp(window_)) notifications_.WakeUpPosted();
}

void CWindowManagerUI::DeliverQueuedNotifications() {
  // Loops until TakeFront has nothing left, delivering each through the synchronous path; controls
  // queued for deletion stay alive until every notification has run.
  notifications_.WakeUpDone();
  UINotify msg;
  while (notifications_.TakeFront(msg)) SendNotification(msg, false, false);
  notifications_.DeleteQueuedControls();
}

// ---------------------------------------------------------------------------------------------
// Invalidation and layout

void CWindowManagerUI::Invalidate(UIRect rect) {
  // Clamps to the client origin and to non-negative size: (-5,-5,10,3) becomes (0,0,10,3), and
  // (20,0,10,5) becomes an empty rectangle with right 20.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::max(rect.right, rect.left);
  rect.bottom = std::max(rect.bottom, rect.top);
  // A layered window gathers the dirty area in the painter instead of asking the system to
  // repaint.
  if (painter_.IsLayered())
    painter_.InvalidateLayered(rect);
  else
    native::InvalidateRect(window_, rect);
}

void CWindowManagerUI::Invalidate() {
  if (painter_.IsLayered())
    painter_.InvalidateLayered(native::GetClientRect(window_));
  else
    native::InvalidateWindow(window_);
}

void CWindowManagerUI::UpdateLayout(const UIRect& client) {
  if (!root_) return;
  // A pending focus move runs even when no layout is pending.
  if (focus_.IsFocusNeeded()) MoveFocusToNext(true);
  if (!updateNeeded_) return;
  // Cleared before the empty-client check, so a layout request met with an empty client is dropped
  // until something marks it again.
  updateNeeded_ = false;
  if (client.IsEmpty()) return;
  // A root that needs layout lays out the whole tree; otherwise only the marked controls do, a
  // floating one from its rectangle relative to its parent.
  if (root_->IsUpdateNeeded()) {
    root_->SetPos(client, true);
  } else {
    std::vector<CControlUI*> found;
    root_->FindControl(CollectNeedingLayout, &found, kFindVisible | kFindMeFirst | kFindUpdateTest);
    for (CControlUI* control : found)
      control->SetPos(control->IsFloat() ? control->GetParentRelativeRect() : control->GetPos(), true);
  }
  // Sent once per root, synchronously, and only after a layout with a non-empty client.
  if (firstLayout_) {
    firstLayout_ = false;
    SendNotification(root_, kNotifyWindowInit, 0, 0, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Resources

void CWindowManagerUI::AddDefaultAttributeList(const wchar_t* elementName, const wchar_t* list, bool shared) {
  // Null or empty element names and null lists are ignored; a second list for the same element
  // replaces the first.
  if (!elementName || !*elementName || !list) return;
  (shared ? Shared().defaultAttributes : defaultAttributes_)[elementName] = list;
}

const wchar_t* CWindowManagerUI::GetDefaultAttributeList(const wchar_t* elementName) const {
  if (const std::wstring* list = FindIn(defaultAttributes_, elementName)) return list->c_str();
  if (const std::wstring* list = FindIn(Shared().defaultAttributes, elementName)) return list->c_str();
  return nullptr;
}

const UIFontInfo* CWindowManagerUI::AddFont(int id, const wchar_t* face, int32_t size, bool bold, bool underline,
                                            bool italic, bool shared) {
  return (shared ? Shared().fonts : fonts_).Add(id, face, size, bold, underline, italic);
}

const UIFontInfo* CWindowManagerUI::SetDefaultFont(const wchar_t* face, int32_t size, bool bold, bool underline,
                                                   bool italic, bool shared) {
  return (shared ? Shared().fonts : fonts_).SetDefault(face, size, bold, underline, italic);
}

// The process-wide fonts are made at the base scale; a window at another takes a copy at its own.
const UIFontInfo* CWindowManagerUI::GetDefaultFontInfo() const {
  if (const UIFontInfo* font = fonts_.GetDefault()) return font;
  const UIFontInfo* shared = Shared().fonts.GetDefault();
  // At the base scale the process-wide font is returned as is; at another scale a copy becomes the
  // window's default, so later calls find it in fonts_.
  if (!shared || scale_.IsBase()) return shared;
  return fonts_.SetDefault(shared->face, shared->size, shared->bold, shared->underline, shared->italic);
}

// Order: the window's font of that id, then the process-wide one (copied under the same id at a
// non-base scale), then the default font.
const UIFontInfo* CWindowManagerUI::GetFontInfo(int id) const {
  if (const UIFontInfo* font = fonts_.Find(id)) return font;
  if (const UIFontInfo* shared = Shared().fonts.Find(id)) {
    if (scale_.IsBase()) return shared;
    return fonts_.Add(id, shared->face, shared->size, shared->bold, shared->underline, shared->italic);
  }
  return GetDefaultFontInfo();
}

UITextMetrics CWindowManagerUI::GetFontMetrics(int id) {
  // The cast lets the metrics be cached in the font entry, so each font is measured at most once,
  // at its first request.
  auto* font = const_cast<UIFontInfo*>(GetFontInfo(id));
  if (!font) return UITextMetrics{};
  if (!font->metrics.measured) native::MeasureFont(window_, font->handle, font->metrics);
  return font->metrics;
}

NativeFont CWindowManagerUI::GetFont(int id) const {
  const UIFontInfo* font = GetFontInfo(id);
  return font ? font->handle : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pictures, and the fonts the markup makes

UIImagePtr CWindowManagerUI::AddImage(const wchar_t* name, const wchar_t* type, UIColor mask, bool useAdjustment,
                                      bool shared) {
  // Process-wide pictures are loaded without the window's scale; the window's own at scale_.
  if (shared) return CImageCache::Shared().Add(name, type, mask, useAdjustment, GetColorAdjustment());
  return images_.Add(name, type, mask, useAdjustment, GetColorAdjustment(), scale_);
}

UIImagePtr CWindowManagerUI::GetImage(const wchar_t* name) const {
  if (UIImagePtr image = images_.Find(name)) return image;
  // The process-wide pictures are loaded at the base scale: a window at another loads its own.
  return scale_.IsBase() ? CImageCache::Shared().Find(name) : nullptr;
}

// Adds only to the window's cache; at a non-base scale GetImage skips the process-wide pictures,
// so the window loads its own copy.
UIImagePtr CWindowManagerUI::LookupImage(const wchar_t* name, const wchar_t* type, UIColor mask, bool useAdjustment) {
  if (UIImagePtr image = GetImage(name)) return image;
  return AddImage(name, type, mask, useAdjustment, false);
}

bool CWindowManagerUI::RemoveImage(const wchar_t* name, bool shared) {
  return (shared ? CImageCache::Shared() : images_).Remove(name);
}

void CWindowManagerUI::RemoveAllImages() { images_.RemoveAll(); }

void CWindowManagerUI::SetColorAdjustment(const UIColorAdjustment& adjustment) {
  Shared().colorAdjustment = adjustment;
}

const UIColorAdjustment& CWindowManagerUI::GetColorAdjustment() { return Shared().colorAdjustment; }

// Both caches are readjusted, but only this window is invalidated.
void CWindowManagerUI::ReloadImages() {
  images_.Readjust(GetColorAdjustment());
  CImageCache::Shared().Readjust(GetColorAdjustment());
  Invalidate();
}

int CWindowManagerUI::FindOrAddFont(const wchar_t* face, int32_t size, bool bold, bool underline, bool italic) {
  // A null face is compared as an empty one; the face ignores case, the other fields must be
  // equal.
  const auto matches = [&](const UIFontInfo& font) {
    return font.face.CompareNoCase(face ? face : L"") == 0 && font.size == size && font.bold == bold &&
           font.underline == underline && font.italic == italic;
  };
  int found = -1;
  // One past the largest id in either table, so a new id clashes with neither: window ids {0,3}
  // and process-wide ids {1,7} give 8. Kept in 64 bits so id + 1 cannot overflow before Saturate
  // turns it back into an int.
  int64_t newId = 0;
  fonts_.ForEach([&](int id, const UIFontInfo& font) {
    newId = std::max<int64_t>(newId, int64_t{id} + 1);
    if (found < 0 && matches(font)) found = id;
  });
  Shared().fonts.ForEach([&](int id, const UIFontInfo& font) {
    newId = std::max<int64_t>(newId, int64_t{id} + 1);
    // A process-wide font counts only where the window has no font of that id.
    if (found < 0 && !fonts_.Find(id) && matches(font)) found = id;
  });
  // A window font wins over a process-wide one; the first match in each table's walk is kept.
  if (found >= 0) return found;
  AddFont(Saturate(newId), face, size, bold, underline, italic);
  return Saturate(newId);
}

bool CWindowManagerUI::AddOptionGroup(const wchar_t* group, CControlUI* control) {
  // Rejects a null or empty group name, a null control and a repeated member; a group is created
  // by its first member.
  if (!group || !*group || !control) return false;
  std::vector<CControlUI*>& members = optionGroups_[group];
  if (std::find(members.begin(), members.end(), control) != members.end()) return false;
  members.push_back(control);
  return true;
}

const std::vector<CControlUI*>* CWindowManagerUI::GetOptionGroup(const wchar_t* group) const {
  return FindIn(optionGroups_, group);
}

void CWindowManagerUI::RemoveOptionGroup(const wchar_t* group, CControlUI* control) {
  if (!group) return;
  auto it = optionGroups_.find(group);
  if (it == optionGroups_.end()) return;
  // A group left empty is removed; an unknown group is ignored.
  std::erase(it->second, control);
  if (it->second.empty()) optionGroups_.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Timers, native child windows and filters

bool CWindowManagerUI::SetTimer(CControlUI* control, uint32_t id, uint32_t ms) {
  // Only controls owned by this manager can have timers.
  return control && control->GetManager() == this && timers_.Set(control, window_, id, ms);
}

bool CWindowManagerUI::AddNativeWindow(CControlUI* control, NativeWindow child) {
  // Each child window maps to one control; a child already registered is refused.
  if (!control || !child || GetNativeWindowControl(child)) return false;
  nativeWindows_.emplace_back(child, control);
  return true;
}

bool CWindowManagerUI::RemoveNativeWindow(NativeWindow child) {
  return std::erase_if(nativeWindows_, [child](const auto& entry) { return entry.first == child; }) > 0;
}

CControlUI* CWindowManagerUI::GetNativeWindowControl(NativeWindow child) const {
  for (const auto& [window, control] : nativeWindows_)
    if (window == child) return control;
  return nullptr;
}

void CWindowManagerUI::NativeWindowFocused(NativeWindow child) {
  // Called for kill-focus with the window that receives the focus; an unregistered window changes
  // nothing.
  if (CControlUI* control = GetNativeWindowControl(child)) SetFocus(control, false);
}

bool CWindowManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddOnce(preMessageFilters_, filter); }

bool CWindowManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return AddOnce(messageFilters_, filter); }

// ---------------------------------------------------------------------------------------------
// Message routing

bool CWindowManagerUI::TranslateWindowMessage(const UIMessage& msg) {
  // Walks a copy, so a manager added or removed while a filter runs does not disturb the loop.
  const std::vector<CWindowManagerUI*> managers(GetManagers());
  // A top-level window's message goes to the first manager of that window, whose answer decides
  // whether it is consumed.
  if (!native::IsChildStyle(msg.window)) {
    for (CWindowManagerUI* manager : managers) {
      intptr_t result = 0;
      if (manager->window_ == msg.window) return manager->PreFilterMessage(msg.message, msg.wParam, msg.lParam, result);
    }
    return false;
  }
  // A child window's message goes to the managers of its ancestors, the last registered first;
  // what they answer does not consume it.
  for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
    CWindowManagerUI* manager = *it;
    // Each manager is offered the message at most once, when its window is any ancestor of the
    // child.
    for (NativeWindow ancestor = native::GetParentWindow(msg.window); ancestor;
         ancestor = native::GetParentWindow(ancestor)) {
      if (ancestor != manager->window_) continue;
      intptr_t result = 0;
      manager->PreFilterMessage(msg.message, msg.wParam, msg.lParam, result);
      break;
    }
  }
  return false;
}

bool CWindowManagerUI::PreFilterMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  // Pre-message filters come first; when none handles it, the keyboard router decides.
  if (RunFilters(preMessageFilters_, message, wParam, lParam, result)) return true;
  return keyboardRouter_.PreFilter(message, wParam, lParam);
}

bool CWindowManagerUI::FilterMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  // Nothing is handled before Init has given the manager a window.
  if (!window_) return false;
  // The filters see the mouse position the message brings.
  switch (message) {
    // These two carry screen coordinates and are converted to client ones; the others already
    // carry client coordinates.
    case kMsgContextMenu:
    case kMsgMouseWheel:
      mouse_ = native::ScreenToClient(window_, PointFromLParam(lParam));
      break;
    case kMsgMouseMove:
    case kMsgLButtonDown:
    case kMsgLButtonUp:
    case kMsgLButtonDblClk:
      mouse_ = PointFromLParam(lParam);
      break;
    default:
      break;
  }
  if (RunFilters(messageFilters_, message, wParam, lParam, result)) return true;

  switch (message) {
    case kMsgNotifyWakeUp:
      DeliverQueuedNotifications();
      result = 0;
      return true;
    case kMsgClose:
      OnCloseRequest();
      // Returns false so the window's own close handling still runs.
      return false;
    case kMsgEraseBackground:
      // Answering 1 reports the background as erased.
      result = 1;
      return true;
    case kMsgPaint:
      painter_.Paint();
      result = 0;
      return true;
    case kMsgSize:
      OnWindowSize(wParam, lParam);
      result = 0;
      return true;
    case kMsgGetMinMaxInfo: {
      auto* info = reinterpret_cast<UIMinMaxInfo*>(lParam);
      const UIWindowAttributes& a = attributes_;
      // Only positive values replace the system's limits; the message is still passed on.
      if (info && a.minInfo.cx > 0) info->minTrackSize.x = a.minInfo.cx;
      if (info && a.minInfo.cy > 0) info->minTrackSize.y = a.minInfo.cy;
      if (info && a.maxInfo.cx > 0) info->maxTrackSize.x = a.maxInfo.cx;
      if (info && a.maxInfo.cy > 0) info->maxTrackSize.y = a.maxInfo.cy;
      return false;
    }
    case kMsgTimer: {
      // The layered refresh timer is the manager's own; any other id is mapped by the timer table
      // to a control and that control's own id.
      if (wParam == kLayeredRefreshTimer && painter_.IsLayered()) {
        painter_.RefreshLayered();
        result = 0;
        return true;
      }
      uint32_t id = 0;
      CControlUI* control = timers_.Find(window_, wParam, id);
      // Unknown timers are left to the window.
      if (!control) return false;
      UIEvent event = MakeInputEvent(kEventTimer, control, mouse_, id, static_cast<uintptr_t>(lParam));
      control->Event(event);
      result = 0;
      return true;
    }
    case kMsgKillFocus:
      // The keyboard focus went to a control's own child window.
      NativeWindowFocused(reinterpret_cast<NativeWindow>(wParam));
      return false;
    case kMsgNotify:
    case kMsgCommand:
    case kMsgCtlColorEdit:
    case kMsgCtlColorStatic:
      return Reflect(message, wParam, lParam, result);
    case kMsgMouseActivate:
      // A no-activate window answers the click without being activated.
      if (!attributes_.noActivate) return false;
      result = kMouseActivateNoActivate;
      return true;
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgChar:
      return RouteKey(message, wParam, lParam);
    default:
      // Every other message is offered to the mouse router.
      return RouteMouse(message, wParam, lParam, result);
  }
}

bool CWindowManagerUI::RouteMouse(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  // Mouse messages are never consumed, except a cursor set below, so the window's default handling
  // still sees them.
  if (!root_) return false;
  switch (message) {
    case kMsgMouseMove:
      mouseRouter_.MouseMove(mouse_);
      return false;
    case kMsgLButtonDown:
      mouseRouter_.ButtonDown(mouse_, wParam);
      return false;
    case kMsgLButtonUp:
      mouseRouter_.ButtonUp(mouse_, wParam);
      return false;
    case kMsgLButtonDblClk:
      mouseRouter_.DoubleClick(mouse_, wParam);
      return false;
    case kMsgRButtonDown:
      mouse_ = PointFromLParam(lParam);
      mouseRouter_.RightButtonDown(mouse_, wParam);
      return false;
    case kMsgContextMenu:
      mouseRouter_.ContextMenu(mouse_);
      return false;
    case kMsgMouseWheel:
      // The wheel delta is the signed high word: wParam 0xFF880000 gives 0xFF88, that is -120.
      mouseRouter_.Wheel(mouse_, static_cast<int16_t>((wParam >> 16) & 0xFFFF));
      return false;
    case kMsgMouseHover:
      mouse_ = PointFromLParam(lParam);
      mouseRouter_.Hover(mouse_);
      return false;
    case kMsgMouseLeave:
      mouseRouter_.Leave();
      return false;
    case kMsgSetCursor:
      // Only the client area: the borders keep the system's cursors.
      if ((lParam & 0xFFFF) != kHitClient || !mouseRouter_.SetCursor()) return false;
      result = 1;
      return true;
    default:
      return false;
  }
}

bool CWindowManagerUI::RouteKey(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kMsgKeyDown)
    keyboardRouter_.KeyDown(wParam, lParam);
  else if (message == kMsgKeyUp)
    keyboardRouter_.KeyUp(wParam, lParam);
  else
    keyboardRouter_.Char(wParam, lParam);
  // Key messages are never consumed here.
  return false;
}

bool CWindowManagerUI::Reflect(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  // The window concerned: the notify header's first field, or the lParam of the others. Commands
  // from menus and accelerators name no window and are not reflected.
  NativeWindow child = nullptr;
  if (message == kMsgNotify)
    child = lParam ? *reinterpret_cast<NativeWindow*>(lParam) : nullptr;
  else
    child = reinterpret_cast<NativeWindow>(lParam);
  // Only a real child of this window is reflected; its answer to the offset message becomes the
  // result.
  if (!child || !native::IsChildWindow(window_, child)) return false;
  result = native::SendWindowMessage(child, message + kReflectedMessageOffset, wParam, lParam);
  return true;
}

void CWindowManagerUI::OnWindowSize(uintptr_t wParam, intptr_t lParam) {
  // The focused control learns of the new size before the root is marked for layout.
  if (CControlUI* focus = GetFocus()) {
    UIEvent event = MakeInputEvent(kEventWindowSize, focus, mouse_, wParam, static_cast<uintptr_t>(lParam));
    focus->Event(event);
  }
  if (root_) root_->MarkForLayout();
}

void CWindowManagerUI::OnCloseRequest() {
  // Ends the mouse routing, clears the focus without focusing the window, hands an active window's
  // focus to its owner or parent, and destroys the tooltip.
  mouseRouter_.Close();
  SetFocus(nullptr, false);
  if (native::IsActive(window_)) native::FocusOwnerOrParent(window_);
  tooltip_.Destroy();
}

}  // namespace SkinUI
