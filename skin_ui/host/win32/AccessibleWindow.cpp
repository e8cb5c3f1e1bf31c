/*
 * Exposes a skinned window to screen readers as one IAccessible object, whose simple children are
 * the entries of a flat list rebuilt from the window manager on each query. AccessibleWindowHolder
 * creates the object on the first client-object request, holds the status text the object reports
 * as the window's value, turns manager notifications into accessibility events, and cuts the
 * object off from the manager on Disconnect. Child ids are one-based positions in that list, with
 * CHILDID_SELF standing for the window. A default action a reader asks for is queued, then run
 * when the window handles the registered action message and calls PerformPendingActions.
 */
#include "skin_ui/host/win32/AccessibleWindow.h"

#include <string>
#include <vector>

#include "log/Logger.h"
#include "skin_ui/access/AccessTree.h"
#include "skin_ui/core/UIEvents.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "system/win32/AccessibilityFunctions.h"

namespace SkinUI {

namespace {

// Defined here, not taken from the import library: there the interface ids are addresses of
// import thunks, not the ids, and every query for them would fail.
constexpr GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Roles without a mapping of their own, static text among them, are reported as static text.
long RoleOf(AccessRole role) {
  switch (role) {
    case AccessRole::kPushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessRole::kCheckButton:
      return ROLE_SYSTEM_CHECKBUTTON;
    case AccessRole::kRadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case AccessRole::kLink:
      return ROLE_SYSTEM_LINK;
    case AccessRole::kProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case AccessRole::kEditableText:
      return ROLE_SYSTEM_TEXT;
    case AccessRole::kStaticText:
    default:
      return ROLE_SYSTEM_STATICTEXT;
  }
}

long StatesOf(const AccessNode& node) {
  long states = 0;
  if (node.states & kAccessFocused) states |= STATE_SYSTEM_FOCUSED;
  if (node.states & kAccessFocusable) states |= STATE_SYSTEM_FOCUSABLE;
  if (node.states & kAccessUnavailable) states |= STATE_SYSTEM_UNAVAILABLE;
  if (node.states & kAccessInvisible) states |= STATE_SYSTEM_INVISIBLE;
  if (node.states & kAccessChecked) states |= STATE_SYSTEM_CHECKED;
  if (node.states & kAccessReadOnly) states |= STATE_SYSTEM_READONLY;
  // Links are marked as linked by their role, whatever their state bits.
  if (node.role == AccessRole::kLink) states |= STATE_SYSTEM_LINKED;
  return states;
}

HRESULT Text(const CUIString& text, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // An empty text gives S_FALSE and a null string, meaning no value.
  if (text.IsEmpty()) return S_FALSE;
  *out = SysAllocString(text.GetData());
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Used for child ids, roles and state masks alike: the variant is cleared and then set to a 32-bit
// integer.
void ChildVariant(long child, VARIANT* out) {
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = child;
}

}  // namespace

class AccessibleWindow final : public IAccessible {
 public:
  // The reference count starts at 1, and the holder owns that reference.
  AccessibleWindow(HWND window, CWindowManagerUI& manager) : window_(window), manager_(&manager) {}

  // After this, every call that checks Live returns RPC_E_DISCONNECTED, so a reader still holding
  // the object no longer reaches the manager.
  void Disconnect() { manager_ = nullptr; }
  void SetStatus(const std::wstring& status) { status_ = status; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, kIidUnknown) || IsEqualGUID(iid, kIidDispatch) || IsEqualGUID(iid, kIidAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    // The object deletes itself on its last release.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: readers use the interface's own methods.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return count ? S_OK : E_POINTER;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!Live()) return RPC_E_DISCONNECTED;
    return system32::AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), kIidDispatch,
                                                reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    if (!Live()) return RPC_E_DISCONNECTED;
    *count = static_cast<long>(Nodes().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    // Every child is a simple element of this object: a reader asks this object about it.
    if (!child) return E_POINTER;
    *child = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Ask(child, name, [&](const AccessNode* node) {
      if (node) return Text(node->name, name);
      // The title is read into a 256-character buffer, so a longer title is cut short.
      wchar_t title[256] = {};
      GetWindowTextW(window_, title, 256);
      if (title[0]) return Text(CUIString(title), name);
      // A dialog without a title is named by the first words it shows, its title band's.
      for (const AccessNode& shown : Nodes())
        if (shown.role == AccessRole::kStaticText && !shown.name.IsEmpty()) return Text(shown.name, name);
      // With no title and no named static text, the window's name is empty and the call returns
      // S_FALSE.
      return Text(CUIString(), name);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Ask(child, value, [&](const AccessNode* node) {
      // The window's own value is the status text the holder last passed in.
      return node ? Text(node->value, value) : Text(CUIString(status_.c_str()), value);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return Ask(child, text, [&](const AccessNode*) { return Text({}, text); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    return Ask(child, role, [&](const AccessNode* node) {
      ChildVariant(node ? RoleOf(node->role) : ROLE_SYSTEM_CLIENT, role);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    return Ask(child, state, [&](const AccessNode* node) {
      // The window itself is always focusable; focused and invisible follow its native window.
      long states = node ? StatesOf(*node) : STATE_SYSTEM_FOCUSABLE;
      if (!node && GetFocus() == window_) states |= STATE_SYSTEM_FOCUSED;
      if (!node && !IsWindowVisible(window_)) states |= STATE_SYSTEM_INVISIBLE;
      ChildVariant(states, state);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Text({}, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return Text({}, shortcut); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    VariantInit(focus);
    if (!Live()) return RPC_E_DISCONNECTED;
    // Focus is reported only while this window is in the foreground or holds the keyboard focus;
    // otherwise the result is S_FALSE with an empty variant.
    if (GetForegroundWindow() != window_ && GetFocus() != window_) return S_FALSE;
    const std::vector<AccessNode> nodes = Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].states & kAccessFocused) {
        // The first focused entry wins, and its child id is its index plus one.
        ChildVariant(static_cast<long>(i + 1), focus);
        return S_OK;
      }
    }
    // With no focused entry, the window itself has the focus.
    ChildVariant(CHILDID_SELF, focus);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection) VariantInit(selection);
    return selection ? S_FALSE : E_POINTER;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Ask(child, action, [&](const AccessNode* node) {
      const wchar_t* name = node ? DefaultActionName(*node) : nullptr;
      return Text(CUIString(name ? name : L""), action);
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Ask(child, &flags, [&](const AccessNode* node) -> HRESULT {
      // Only SELFLAG_TAKEFOCUS is supported; any other selection request is answered with
      // DISP_E_MEMBERNOTFOUND.
      if (!(flags & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;
      if (!node) {
        SetFocus(window_);
        return S_OK;
      }
      // An entry that cannot take focus or is unavailable gives S_FALSE, and the focus stays where
      // it is.
      if (!(node->states & kAccessFocusable) || (node->states & kAccessUnavailable)) return S_FALSE;
      manager_->SetFocus(node->control);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    return Ask(child, left, [&](const AccessNode* node) {
      RECT rect{};
      if (node) {
        rect = RECT{node->location.left, node->location.top, node->location.right, node->location.bottom};
      } else {
        GetClientRect(window_, &rect);
      }
      // Both corners are mapped from client to screen coordinates, so node locations are taken to
      // be client coordinates.
      MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
      *left = rect.left;
      *top = rect.top;
      *width = rect.right - rect.left;
      *height = rect.bottom - rect.top;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    if (!Live()) return RPC_E_DISCONNECTED;
    // FIRSTCHILD and LASTCHILD work only from the window; NEXT and PREVIOUS work only from a child
    // and stop at the ends. With 3 entries, next from 3 or previous from 1 gives a target of 0,
    // which means no target.
    if (start.vt != VT_I4) return E_INVALIDARG;
    const long count = static_cast<long>(Nodes().size());
    long target = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        target = start.lVal == CHILDID_SELF && count > 0 ? 1 : 0;
        break;
      case NAVDIR_LASTCHILD:
        target = start.lVal == CHILDID_SELF && count > 0 ? count : 0;
        break;
      case NAVDIR_NEXT:
      case NAVDIR_DOWN:
        target = start.lVal > 0 && start.lVal < count ? start.lVal + 1 : 0;
        break;
      case NAVDIR_PREVIOUS:
      case NAVDIR_UP:
        target = start.lVal > 1 && start.lVal <= count ? start.lVal - 1 : 0;
        break;
      default:
        return E_NOTIMPL;
    }
    if (target == 0) return S_FALSE;
    ChildVariant(target, end);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    VariantInit(hit);
    if (!Live()) return RPC_E_DISCONNECTED;
    POINT at{x, y};
    ScreenToClient(window_, &at);
    RECT client{};
    GetClientRect(window_, &client);
    // A point outside the client area gives S_FALSE and no child.
    if (!PtInRect(&client, at)) return S_FALSE;
    const std::vector<AccessNode> nodes = Nodes();
    long found = CHILDID_SELF;
    // The last one that holds the point: a link lies over its text, which comes before it.
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].location.Contains(UIPoint{at.x, at.y})) found = static_cast<long>(i + 1);
    ChildVariant(found, hit);
    return S_OK;
  }
  // Done after the call returns, from the window's own queue: an action may run a modal dialog
  // (Stop asks its question), and a reader waiting in the call would hang until it is answered.
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    // This value exists only to satisfy Ask's null check.
    int unused = 0;
    return Ask(child, &unused, [&](const AccessNode* node) -> HRESULT {
      // A null node is the window itself, which has no default action.
      if (!node || (node->states & kAccessUnavailable)) return DISP_E_MEMBERNOTFOUND;
      const wchar_t* action = DefaultActionName(*node);
      if (!action || !*action) return DISP_E_MEMBERNOTFOUND;
      // The control and link are queued rather than the node or its id, because the list is
      // rebuilt by the time the message is handled.
      pending_.push_back(Pending{node->control, node->link});
      PostMessageW(window_, AccessibleWindowHolder::ActionMessage(), 0, 0);
      return S_OK;
    });
  }

  // The actions readers asked for, each on the object that stands for the same control (and
  // link) now, if the window still shows one.
  void PerformPending() {
    std::vector<Pending> pending;
    // The queue is swapped out first, so an action queued while another one runs waits for the
    // next message and does not alter the vector this loop walks.
    pending.swap(pending_);
    for (const Pending& asked : pending) {
      // If an earlier action has torn the window down, the remaining actions are dropped.
      if (!Live()) return;
      for (const AccessNode& node : Nodes()) {
        if (node.control != asked.control || node.link != asked.link) continue;
        // Entries are matched by control and link, not by child id, because ids may have shifted
        // since the request.
        if (!DoDefaultAction(*manager_, node))
          LOG_PRINT(kLog_Warn, "accessibility: a reader's action found its object unavailable");
        break;
      }
    }
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  bool Live() const { return manager_ != nullptr && IsWindow(window_); }
  // The list is rebuilt on every call, so child ids describe the tree at the time of the question;
  // callers needing several lookups keep one copy.
  std::vector<AccessNode> Nodes() const { return BuildAccessTree(*manager_); }

  // Answers a question about `child` (the window itself, or one of its objects) through
  // `answer`, which is given the object, or null for the window.
  template <class Out, class Answer>
  HRESULT Ask(const VARIANT& child, Out* out, Answer answer) {
    if (!out) return E_POINTER;
    if (!Live()) return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return answer(nullptr);
    const std::vector<AccessNode> nodes = Nodes();
    // Ids outside 1 to count are rejected: with 4 entries, id 5 or -2 gives E_INVALIDARG.
    if (child.lVal < 1 || static_cast<size_t>(child.lVal) > nodes.size()) return E_INVALIDARG;
    return answer(&nodes[static_cast<size_t>(child.lVal - 1)]);
  }

  struct Pending {
    CControlUI* control;
    int link;
  };

  HWND window_;
  CWindowManagerUI* manager_;
  std::wstring status_;
  std::vector<Pending> pending_;
  LONG references_ = 1;
};

namespace {

// The object's child id of `control` in the window's list now; 0 when a reader does not see it.
long ChildIdOf(CWindowManagerUI& manager, const CControlUI* control) {
  // Only the control's own entry counts; its link entries, which have link of 0 or more, are
  // skipped.
  const std::vector<AccessNode> nodes = BuildAccessTree(manager);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].control == control && nodes[i].link < 0) return static_cast<long>(i + 1);
  return 0;
}

// The minimum gap, in milliseconds, between value-change events; one timestamp covers all
// controls.
constexpr DWORD kValueEventGapMs = 250;

}  // namespace

LRESULT AccessibleWindowHolder::Answer(HWND window, CWindowManagerUI& manager, WPARAM flags, LPARAM objectId) {
  // Any other object id gets 0 from this method.
  if (static_cast<long>(objectId) != OBJID_CLIENT) return 0;
  if (!object_) {
    // The object is created on the first request with the current status, and every later request
    // hands out the same object.
    object_ = new AccessibleWindow(window, manager);
    object_->SetStatus(status_);
  }
  const LRESULT result = system32::LresultFromObject(kIidAccessible, flags, static_cast<IAccessible*>(object_));
  if (FAILED(static_cast<HRESULT>(result)))
    LOG_PRINT(kLog_Warn, "accessibility: the window's object cannot be handed to the reader (0x%08lx)",
              static_cast<unsigned long>(result));
  return result;
}

UINT AccessibleWindowHolder::ActionMessage() {
  // Registered once per process on first use; the window that posts the message and the code that
  // handles it share this id.
  static const UINT message = RegisterWindowMessageW(L"NexvaleSkinAccessibleAction");
  return message;
}

void AccessibleWindowHolder::PerformPendingActions() {
  if (object_) object_->PerformPending();
}

void AccessibleWindowHolder::Attach(HWND window, CWindowManagerUI& manager) {
  window_ = window;
  manager_ = &manager;
}

void AccessibleWindowHolder::SetStatus(const std::wstring& status) {
  // An unchanged status sends no event.
  if (status == status_) return;
  status_ = status;
  if (object_) object_->SetStatus(status_);
  // The event is sent whenever a window is attached, even before any reader has asked for the
  // object.
  if (window_) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
}

void AccessibleWindowHolder::Notify(UINotify& msg) {
  if (!window_ || !manager_) return;
  DWORD event = 0;
  if (msg.type == kNotifySetFocus) {
    event = EVENT_OBJECT_FOCUS;
  } else if (msg.type == kNotifySelectChanged) {
    event = EVENT_OBJECT_STATECHANGE;
  } else if (msg.type == kNotifyTabSelect) {
    // A tab switch changes which entries exist, so the whole window is announced as reordered
    // instead of naming one child.
    NotifyWinEvent(EVENT_OBJECT_REORDER, window_, OBJID_CLIENT, CHILDID_SELF);
    return;
  } else if (msg.type == kNotifyValueChanged) {
    // A download moves its bar many times a second; a reader needs a few of them.
    const DWORD now = GetTickCount();
    // Unsigned subtraction gives the right elapsed time across a GetTickCount wrap, and 0 means no
    // event sent yet. With the last event at 1000 ms, a change at 1200 is dropped and one at 1260
    // is sent.
    if (lastValueEvent_ != 0 && now - lastValueEvent_ < kValueEventGapMs) return;
    lastValueEvent_ = now;
    event = EVENT_OBJECT_VALUECHANGE;
  } else {
    return;
  }
  // A sender that readers do not see, for which ChildIdOf gives 0, produces no event.
  if (const long child = ChildIdOf(*manager_, msg.sender)) NotifyWinEvent(event, window_, OBJID_CLIENT, child);
}

void AccessibleWindowHolder::Disconnect() {
  // These are cleared first, so Notify and SetStatus stop sending events for the window.
  window_ = nullptr;
  manager_ = nullptr;
  if (!object_) return;
  object_->Disconnect();
  // Releases the holder's reference; a reader still holding its own reference keeps the object
  // alive, but disconnected.
  object_->Release();
  object_ = nullptr;
}

}  // namespace SkinUI
