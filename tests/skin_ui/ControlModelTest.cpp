/*
 * Tests the control layer with no window behind it: attribute strings parsed into control state,
 * float positions kept relative to a resizing parent, events bubbling up the tree, names
 * registered with a manager, focus and visibility, hit testing, message-map notification routing
 * and queued notifications. Most tests build a small tree of heap-allocated controls, hand its
 * root to a CWindowManagerUI through AttachRoot, and then drive the manager or a control directly.
 * Notifications are observed through a RecordingNotifier registered with AddNotifier before the
 * tree is attached. The expected values show the rules the code keeps: exact names, the first
 * custom attribute value winning, queued notifications merging.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin_ui/window/ContainerUI.h"
#include "skin_ui/window/ControlUI.h"
#include "skin_ui/window/NotifyPump.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "tests/skin_ui/SkinTestSupport.h"

namespace {

using namespace SkinUI;
using skintest::FocusableUI;
using skintest::RecordingNotifier;

// A single number sets all four widths. A comma list fills the rectangle's fields in order, and
// any field it leaves out stays 0: "1,2" gives {1, 2, 0, 0}.
TEST(ControlAttributesTest, BorderSizeForms) {
  struct Case {
    const wchar_t* value;
    UIRect widths;
  } cases[] = {
      {L"1", {1, 1, 1, 1}},       {L"2,2,2,2", {2, 2, 2, 2}},
      {L"0,1,2,3", {0, 1, 2, 3}}, {L"3 4", {3, 3, 3, 3}},  // no comma: one number for all four
      {L"1,2", {1, 2, 0, 0}},
  };
  // A fresh control for each case, so a width left over from an earlier case cannot pass for a
  // parsed one.
  for (const Case& c : cases) {
    CControlUI control;
    control.SetAttribute(L"bordersize", c.value);
    EXPECT_EQ(control.GetBorderSize(), c.widths) << c.value;
  }
}

// The alpha byte is read as written, so "#00CCCCCC" stays fully transparent. The '#' may be left
// out, and "bkcolor1" sets the same colour that GetBkColor returns.
TEST(ControlAttributesTest, ColoursKeepTheirAlpha) {
  CControlUI control;
  control.SetAttribute(L"bkcolor", L"#00CCCCCC");
  control.SetAttribute(L"bordercolor", L"#00CCCCCC");
  control.SetAttribute(L"bkcolor2", L"FF4858EC");
  control.SetAttribute(L"focusbordercolor", L"#FF112233");
  EXPECT_EQ(control.GetBkColor(), 0x00CCCCCCu);
  EXPECT_EQ(control.GetBorderColor(), 0x00CCCCCCu);
  EXPECT_EQ(control.GetBkColor2(), 0xFF4858ECu);
  EXPECT_EQ(control.GetFocusBorderColor(), 0xFF112233u);
  control.SetAttribute(L"bkcolor1", L"#FF000001");
  EXPECT_EQ(control.GetBkColor(), 0xFF000001u);
}

// The pairs are applied in table order, so the second "x-custom" arrives after the first. "ture"
// is not "true", so the control ends up disabled.
TEST(ControlAttributesTest, CommonTable) {
  CControlUI control;
  const wchar_t* attributes[][2] = {
      {L"pos", L"10,250,640,270"}, {L"padding", L"1,2,3,4"},  {L"minwidth", L"5"},   {L"maxheight", L"40"},
      {L"tooltip", L"one<n>two"},  {L"shortcut", L"Install"}, {L"enabled", L"ture"}, {L"mouse", L"false"},
      {L"menu", L"true"},          {L"tag", L"-1"},           {L"userdata", L"d"},   {L"name", L"n"},
      {L"text", L"Install &gt;"},  {L"borderround", L"8,6"},  {L"Width", L"77"},     {L"x-custom", L"a"},
      {L"x-custom", L"b"},         {L"empty", L""},           {L"float", L"false"},  {L"keyboard", L"TRUE"},
  };
  for (auto& a : attributes) control.SetAttribute(a[0], a[1]);
  // "pos" sets the float offset from the left and top, and the size from the differences: 640 − 10
  // = 630 wide and 270 − 250 = 20 high.
  EXPECT_EQ(control.GetFloatOffset().cx, 10);
  EXPECT_EQ(control.GetFloatOffset().cy, 250);
  EXPECT_EQ(control.GetFixedWidth(), 630);
  EXPECT_EQ(control.GetFixedHeight(), 20);
  EXPECT_EQ(control.GetPadding(), (UIRect{1, 2, 3, 4}));
  EXPECT_EQ(control.GetMinWidth(), 5);
  EXPECT_EQ(control.GetMaxHeight(), 40);
  // The "<n>" marker in a tooltip becomes a CR LF line break, while "&gt;" in the text is kept as
  // written.
  EXPECT_EQ(std::wstring(control.GetToolTip()), L"one\r\ntwo");
  EXPECT_EQ(control.GetShortcut(), L'I');
  EXPECT_FALSE(control.IsEnabled());
  EXPECT_FALSE(control.IsMouseEnabled());
  EXPECT_FALSE(control.IsKeyboardEnabled());  // only the lower-case "true" counts
  EXPECT_TRUE(control.IsMenuNotifyEnabled());
  // The tag "-1" wraps to the largest uintptr_t.
  EXPECT_EQ(control.GetTag(), static_cast<uintptr_t>(-1));
  EXPECT_EQ(std::wstring(control.GetText()), L"Install &gt;");
  EXPECT_EQ(control.GetBorderRound().cx, 8);
  EXPECT_FALSE(control.IsFloat());
  // Names are exact: "Width" is a custom attribute; the first custom value wins; empty values drop.
  EXPECT_EQ(std::wstring(control.GetCustomAttribute(L"Width")), L"77");
  EXPECT_EQ(std::wstring(control.GetCustomAttribute(L"x-custom")), L"a");
  EXPECT_EQ(control.GetCustomAttribute(L"empty"), nullptr);
  EXPECT_TRUE(control.RemoveCustomAttribute(L"x-custom"));
  EXPECT_EQ(control.GetCustomAttribute(L"x-custom"), nullptr);
}

// A negative width leaves the earlier 20 in place. A maximum set below the minimum is raised to it
// (30 becomes 50), and a negative maximum width reads back as 9999.
TEST(ControlAttributesTest, SizeSettersIgnoreNegativesAndMaximumNeverBelowMinimum) {
  CControlUI control;
  control.SetAttribute(L"width", L"20");
  control.SetAttribute(L"width", L"-5");
  EXPECT_EQ(control.GetFixedWidth(), 20);
  control.SetMinHeight(50);
  control.SetMaxHeight(30);
  EXPECT_EQ(control.GetMaxHeight(), 50);
  control.SetMaxWidth(-1);
  EXPECT_EQ(control.GetMaxWidth(), 9999);
}

// Parsing stops at the first pair that breaks the form. A comma or a second space after a value
// keeps only the width, while an unquoted value or an unclosed quote sets nothing.
TEST(ControlAttributesTest, AttributeListNeedsQuotedValuesSeparatedByOneSpace) {
  struct Case {
    const wchar_t* list;
    int32_t width;
    int32_t height;
  } cases[] = {
      {L"width=\"10\" height=\"20\"", 10, 20}, {L"width=\"10\",height=\"20\"", 10, 0},
      {L"width=10 height=\"20\"", 0, 0},       {L"width=\"10", 0, 0},
      {L"width=\"10\"  height=\"20\"", 10, 0},
  };
  for (const Case& c : cases) {
    CControlUI control;
    control.SetAttributeList(c.list);
    EXPECT_EQ(control.GetFixedWidth(), c.width) << c.list;
    EXPECT_EQ(control.GetFixedHeight(), c.height) << c.list;
  }
}

// The fractions place the child against the parent's size and the offset keeps the rest. With a
// parent 200 wide at x 100, a child at 110 gets cx = 110 − 0.5 × 200 = 10 and cy = 45 − 0.25 × 100
// = 20; its absolute left is 100 + 110 = 210.
TEST(ControlModelTest, FloatPositionKeepsWhatThePercentagesDoNotExplain) {
  CContainerUI parent;
  parent.SetPos(UIRect{100, 50, 300, 150});  // 200 × 100
  auto* child = new CControlUI;
  parent.Add(child);
  child->SetAttribute(L"float", L"0.5,0.25,0.5,0.25");
  EXPECT_TRUE(child->IsFloat());
  child->SetPos(UIRect{110, 45, 130, 65});  // relative to the parent's top-left
  EXPECT_EQ(child->GetPos(), (UIRect{210, 95, 230, 115}));
  EXPECT_EQ(child->GetFloatOffset().cx, 10);
  EXPECT_EQ(child->GetFloatOffset().cy, 20);
  EXPECT_EQ(child->GetFixedWidth(), 20);
  EXPECT_EQ(child->GetFixedHeight(), 20);
  // The parent resized: the child keeps its offsets from the moving fractions.
  parent.SetPos(UIRect{0, 0, 400, 200});
  EXPECT_EQ(child->GetPos(), (UIRect{210, 70, 230, 90}));
  EXPECT_EQ(child->GetParentRelativeRect(), (UIRect{210, 70, 230, 90}));
}

// Logs each event type it receives before passing the event to the normal container handling, so
// the test can see how far an event climbed.
class RecordingContainer : public CContainerUI {
 public:
  void HandleEvent(UIEvent& event) override {
    handled.push_back(event.type);
    CContainerUI::HandleEvent(event);
  }
  std::vector<int> handled;
};

// An event delegate returning false; the test below shows that this stops the event from bubbling
// on.
bool Refuse(void*) { return false; }

// An event the leaf does not handle reaches inner and then outer. kEventSetFocus is handled by the
// leaf itself and climbs no further.
TEST(ControlModelTest, UnhandledEventsBubbleToTheParentAndEventHandlersCanStopThem) {
  RecordingContainer outer;
  auto* inner = new RecordingContainer;
  auto* leaf = new CControlUI;
  outer.Add(inner);
  inner->Add(leaf);
  UIEvent event;
  event.type = kEventButtonDown;
  leaf->Event(event);
  EXPECT_EQ(inner->handled, std::vector<int>{kEventButtonDown});
  EXPECT_EQ(outer.handled, std::vector<int>{kEventButtonDown});

  event.type = kEventSetFocus;  // handled by the control itself
  leaf->Event(event);
  EXPECT_TRUE(leaf->IsFocused());
  EXPECT_EQ(outer.handled.size(), 1u);

  // While Refuse is attached, the key-down stops at the leaf. Once it is removed, the same event
  // bubbles again, and outer's count rises to 2.
  leaf->OnEvent += MakeDelegate(&Refuse);
  event.type = kEventKeyDown;
  leaf->Event(event);
  EXPECT_EQ(outer.handled.size(), 1u);
  leaf->OnEvent -= MakeDelegate(&Refuse);
  leaf->Event(event);
  EXPECT_EQ(outer.handled.size(), 2u);
}

// Timer and context-menu events come out as "timer" and "menu" notifications carrying the event's
// wParam and lParam. The menu event is dropped until SetMenuNotifyEnabled(true).
TEST(ControlModelTest, TimerAndMenuEventsBecomeNotifications) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  RecordingNotifier notifier;
  manager.AddNotifier(&notifier);
  auto* root = new CContainerUI;
  auto* control = new CControlUI;
  root->Add(control);
  manager.AttachRoot(root);
  UIEvent event;
  event.type = kEventTimer;
  event.wParam = 7;
  event.lParam = 9;
  control->Event(event);
  event.type = kEventContextMenu;
  control->Event(event);  // menu notifications are off
  control->SetMenuNotifyEnabled(true);
  control->Event(event);
  ASSERT_EQ(notifier.Types(), (std::vector<std::wstring>{L"timer", L"menu"}));
  EXPECT_EQ(notifier.seen[0].wParam, 7u);
  EXPECT_EQ(notifier.seen[1].lParam, 9u);
}

// With a duplicate name the manager's map points at the later control (second), and lookups
// through the map compare case exactly.
TEST(ControlModelTest, TwoControlsWithOneNameAndRenames) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  auto* root = new CVerticalLayoutUI;
  auto* first = new CControlUI;
  auto* second = new CControlUI;
  first->SetName(L"okbtn");
  second->SetName(L"okbtn");
  root->Add(first);
  root->Add(second);
  manager.AttachRoot(root);
  EXPECT_EQ(manager.FindControl(L"okbtn"), second);
  EXPECT_EQ(manager.FindControl(L"OKBTN"), nullptr);
  // FindChildByName walks the tree below root ignoring case and returns the first match in child
  // order.
  EXPECT_EQ(manager.FindChildByName(root, L"OKBTN"), first);  // the search below a control ignores case

  second->SetName(L"renamed");
  EXPECT_EQ(manager.FindControl(L"renamed"), second);
  EXPECT_EQ(manager.FindControl(L"okbtn"), nullptr);
  auto* third = new CControlUI;
  third->SetName(L"third");
  root->Add(third);  // added to an attached container: registered at once
  EXPECT_EQ(manager.FindControl(L"third"), third);
  // A rename to a name that is already taken neither moves the map entry nor drops the control's
  // old name from the map.
  third->SetName(L"renamed");  // held by another control: the map stays as it was
  EXPECT_EQ(manager.FindControl(L"renamed"), second);
  EXPECT_EQ(manager.FindControl(L"third"), third);
  root->Remove(second);
  // Remove only queues the deletion, so the name stays mapped until the queue is delivered.
  manager.DeliverQueuedNotifications();  // delayed destruction
  EXPECT_EQ(manager.FindControl(L"renamed"), nullptr);
}

// Hiding the box hides the leaf beneath it and takes the focus away from it with a "killfocus"
// notification. An invisible control is then refused the focus.
TEST(ControlModelTest, HidingPropagatesToChildrenAndDropsTheFocus) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  RecordingNotifier notifier;
  manager.AddNotifier(&notifier);
  auto* root = new CVerticalLayoutUI;
  auto* box = new CHorizontalLayoutUI;
  auto* leaf = new FocusableUI;
  root->Add(box);
  box->Add(leaf);
  manager.AttachRoot(root);
  leaf->SetFocus();
  EXPECT_EQ(manager.GetFocus(), leaf);
  box->SetVisible(false);
  EXPECT_FALSE(leaf->IsVisible());
  EXPECT_EQ(manager.GetFocus(), nullptr);
  EXPECT_EQ(notifier.Types(), (std::vector<std::wstring>{L"setfocus", L"killfocus"}));
  leaf->SetFocus();  // invisible: refused
  EXPECT_EQ(manager.GetFocus(), nullptr);
  box->SetVisible(true);
  EXPECT_TRUE(leaf->IsVisible());
}

// Children added later lie on top. A mouse-disabled control lets the point through to the one
// beneath, and a hidden one is skipped.
TEST(ControlModelTest, HitTestingFindsTheTopmostMouseEnabledControl) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  auto* root = new CContainerUI;
  auto* under = new CControlUI;
  auto* over = new CControlUI;
  root->Add(under);
  root->Add(over);
  manager.AttachRoot(root);
  manager.UpdateLayout(UIRect{0, 0, 100, 100});
  EXPECT_EQ(manager.FindControl(UIPoint{50, 50}), over);
  over->SetMouseEnabled(false);
  EXPECT_EQ(manager.FindControl(UIPoint{50, 50}), under);
  under->SetVisible(false);
  EXPECT_EQ(manager.FindControl(UIPoint{50, 50}), root);
  // With mouse children disabled the container answers for its whole area even over a visible
  // child, while a point outside the layout finds nothing.
  root->SetMouseChildEnabled(false);
  under->SetVisible(true);
  EXPECT_EQ(manager.FindControl(UIPoint{50, 50}), root);
  EXPECT_EQ(manager.FindControl(UIPoint{150, 50}), nullptr);
}

// Notification routing through message maps.
class BasePump : public CNotifyPump {
  // Declares the map that the UI_BEGIN_MESSAGE_MAP block below fills in for this class.
  UI_DECLARE_MESSAGE_MAP()
 public:
  // The order in which the handlers ran, checked against an expected list.
  std::vector<std::wstring> calls;
  void OnBaseSelect(UINotify&) { calls.push_back(L"base selectchanged"); }
  void OnBaseClick(UINotify&) { calls.push_back(L"base click"); }
};

// An empty sender name makes an entry match a notification of that type from any sender. This map
// is chained to CNotifyPump's.
UI_BEGIN_MESSAGE_MAP(BasePump, CNotifyPump)
UI_ON_NOTIFY(L"selectchanged", L"", &BasePump::OnBaseSelect)
UI_ON_NOTIFY(L"click", L"", &BasePump::OnBaseClick)
UI_END_MESSAGE_MAP()

class WindowPump : public BasePump {
  UI_DECLARE_MESSAGE_MAP()
 public:
  void OnAnyClick(UINotify&) { calls.push_back(L"any click"); }
  void OnLastAnyClick(UINotify&) { calls.push_back(L"last any click"); }
  void OnOk(UINotify& msg) { calls.push_back(L"ok " + std::wstring(msg.sender->GetName())); }
  void OnTab(uintptr_t wParam, uintptr_t lParam) {
    calls.push_back(L"tab " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam));
  }
};

// Per the test below, a click from "okbtn" runs only OnOk. A click from any other sender runs only
// OnLastAnyClick, the later of the two fallbacks, and BasePump's click entry is never reached. The
// PARAMS form passes wParam and lParam instead of the notification.
UI_BEGIN_MESSAGE_MAP(WindowPump, BasePump)
UI_ON_NOTIFY(L"click", L"", &WindowPump::OnAnyClick)
UI_ON_NOTIFY(L"click", L"okbtn", &WindowPump::OnOk)
UI_ON_NOTIFY(L"click", L"", &WindowPump::OnLastAnyClick)
UI_ON_NOTIFY_PARAMS(L"tabselect", L"", &WindowPump::OnTab)
UI_END_MESSAGE_MAP()

TEST(NotifyPumpTest, NamedEntriesWinOverTheFallbackAndBaseMapsFollow) {
  WindowPump pump;
  CControlUI ok, other;
  ok.SetName(L"okbtn");
  other.SetName(L"OKBTN");
  UINotify msg;
  msg.type = L"click";
  msg.sender = &ok;
  EXPECT_TRUE(pump.DispatchNotification(msg));
  msg.sender = &other;  // names compare exactly
  EXPECT_TRUE(pump.DispatchNotification(msg));
  msg.type = L"tabselect";
  msg.wParam = 1;
  msg.lParam = 0;
  // "tabselect" is only in WindowPump's map, but "selectchanged" is found through the chained
  // BasePump map. A type found in neither map makes DispatchNotification return false.
  EXPECT_TRUE(pump.DispatchNotification(msg));
  msg.type = L"selectchanged";
  EXPECT_TRUE(pump.DispatchNotification(msg));
  msg.type = L"textchanged";
  EXPECT_FALSE(pump.DispatchNotification(msg));
  EXPECT_EQ(pump.calls, (std::vector<std::wstring>{L"ok okbtn", L"last any click", L"tab 1 0", L"base selectchanged"}));
}

// A second virtual window under the same name is refused. The "virtualwnd" value "page" still
// reaches the window registered as "Page".
TEST(NotifyPumpTest, VirtualWindowsGetTheNotificationsOfTheirControls) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  WindowPump window, page;
  EXPECT_TRUE(window.AddVirtualWnd(L"Page", &page));
  EXPECT_FALSE(window.AddVirtualWnd(L"Page", &page));
  // Hands every notification from the manager to the window's pump, which passes the button's
  // click to the page and keeps the root's click for itself.
  struct Forward : INotifyUI {
    CNotifyPump* pump;
    void Notify(UINotify& msg) override { pump->DispatchNotification(msg); }
  } forward;
  forward.pump = &window;
  manager.AddNotifier(&forward);
  auto* root = new CVerticalLayoutUI;
  auto* box = new CHorizontalLayoutUI;
  auto* button = new CControlUI;
  root->Add(box);
  box->Add(button);
  manager.AttachRoot(root);
  box->SetAttribute(L"virtualwnd", L"page");
  EXPECT_TRUE(manager.UsesVirtualWindows());
  manager.SendNotification(button, L"click");
  manager.SendNotification(root, L"click");
  EXPECT_EQ(page.calls, std::vector<std::wstring>{L"last any click"});
  EXPECT_EQ(window.calls, std::vector<std::wstring>{L"last any click"});
}

// Passing true as the fifth argument queues the notification instead of sending it. A queued
// notification with the same sender and type replaces the parameters of the earlier one but keeps
// its place in the queue, unless the sixth argument allows repeats.
TEST(NotificationTest, AsynchronousNotificationsMergeUnlessRepeatsAreAllowed) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  RecordingNotifier notifier;
  manager.AddNotifier(&notifier);
  auto* root = new CVerticalLayoutUI;
  auto* a = new CControlUI;
  auto* b = new CControlUI;
  root->Add(a);
  root->Add(b);
  manager.AttachRoot(root);

  manager.SendNotification(a, L"timer", 1, 10, true);
  manager.SendNotification(b, L"timer", 2, 20, true);
  manager.SendNotification(a, L"timer", 3, 30, true);  // merged into the first
  manager.SendNotification(a, L"click", 4, 40, true);
  manager.SendNotification(a, L"click", 5, 50, true, true);  // repeats allowed
  // Four entries: a's timer (now 3, 30), b's timer, a's first click and the repeated click.
  EXPECT_EQ(manager.GetQueuedNotificationCount(), 4);
  EXPECT_TRUE(notifier.seen.empty());
  manager.DeliverQueuedNotifications();
  ASSERT_EQ(notifier.seen.size(), 4u);
  EXPECT_EQ(notifier.seen[0].sender, a);
  EXPECT_EQ(notifier.seen[0].wParam, 3u);
  EXPECT_EQ(notifier.seen[0].lParam, 30u);
  EXPECT_EQ(notifier.seen[1].sender, b);
  EXPECT_EQ(notifier.seen[2].wParam, 4u);
  EXPECT_EQ(notifier.seen[3].wParam, 5u);
  EXPECT_EQ(manager.GetQueuedNotificationCount(), 0);

  // A control that goes before delivery leaves its notification without a sender.
  manager.SendNotification(b, L"timer", 6, 0, true);
  // Removing b before delivery leaves the queued notification in place, but with its sender
  // cleared to nullptr.
  root->Remove(b);
  manager.DeliverQueuedNotifications();
  ASSERT_EQ(notifier.seen.size(), 5u);
  EXPECT_EQ(notifier.seen[4].sender, nullptr);
}

// Increments the lParam of the notification it is handed, so the notifier's copy shows whether
// this handler ran first.
bool CountCall(void* param) {
  ++static_cast<UINotify*>(param)->lParam;
  return true;
}

TEST(NotificationTest, SenderHandlersRunBeforeTheNotifiers) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  RecordingNotifier notifier;
  manager.AddNotifier(&notifier);
  auto* root = new CControlUI;
  root->OnNotify += MakeDelegate(&CountCall);
  manager.AttachRoot(root);
  manager.SendNotification(root, L"click", 0, 100);
  ASSERT_EQ(notifier.seen.size(), 1u);
  // 100 became 101, so the sender's OnNotify ran before the registered notifiers. A notifier can
  // be added only once, and after removal it receives nothing.
  EXPECT_EQ(notifier.seen[0].lParam, 101u);
  EXPECT_FALSE(manager.AddNotifier(&notifier));
  EXPECT_TRUE(manager.RemoveNotifier(&notifier));
  manager.SendNotification(root, L"click");
  EXPECT_EQ(notifier.seen.size(), 1u);
}

}  // namespace

namespace {

using namespace SkinUI;

// Builds a tree in which plain_ sits between first_ and middle_ inside a horizontal box, and only
// the three FocusableUI controls take the focus by Tab.
class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_.Init(nullptr);
    manager_.AddNotifier(&notifier_);
    auto* root = new CVerticalLayoutUI;
    auto* box = new CHorizontalLayoutUI;
    for (auto** stop : {&first_, &middle_, &last_}) *stop = new skintest::FocusableUI;
    plain_ = new CControlUI;
    root->Add(first_);
    root->Add(box);
    box->Add(plain_);
    box->Add(middle_);
    root->Add(last_);
    manager_.AttachRoot(root);
    manager_.UpdateLayout(UIRect{0, 0, 100, 100});  // the first layout leaves a focus move pending
    // Clears whatever focus the layout left behind, so each test starts with nothing focused.
    manager_.SetFocus(nullptr);
  }
  CWindowManagerUI manager_;
  skintest::RecordingNotifier notifier_;
  CControlUI* first_ = nullptr;
  CControlUI* middle_ = nullptr;
  CControlUI* last_ = nullptr;
  CControlUI* plain_ = nullptr;
};

// With nothing focused, either direction starts at first_. Forward from last_ wraps to first_, and
// backward from first_ wraps to last_.
TEST_F(FocusTest, TabOrderWrapsBothWaysAndStartsAtTheFirst) {
  manager_.MoveFocusToNext(false);
  EXPECT_EQ(manager_.GetFocus(), first_);
  manager_.SetFocus(nullptr);
  manager_.MoveFocusToNext(true);
  EXPECT_EQ(manager_.GetFocus(), first_);
  manager_.MoveFocusToNext(true);
  EXPECT_EQ(manager_.GetFocus(), middle_);
  manager_.MoveFocusToNext(true);
  EXPECT_EQ(manager_.GetFocus(), last_);
  manager_.MoveFocusToNext(true);
  EXPECT_EQ(manager_.GetFocus(), first_);
  manager_.MoveFocusToNext(false);
  EXPECT_EQ(manager_.GetFocus(), last_);
  // From a control that does not take the focus by Tab, the walk goes on from its place.
  manager_.SetFocus(plain_);
  manager_.MoveFocusToNext(true);
  EXPECT_EQ(manager_.GetFocus(), middle_);
  // Disabled controls are passed over.
  last_->SetEnabled(false);
  manager_.MoveFocusToNext(true);
  EXPECT_EQ(manager_.GetFocus(), first_);
}

// A control that belongs to another manager is refused, and the earlier focus is lost as well. A
// disabled control is refused too.
TEST_F(FocusTest, RefusedRequestsLeaveTheFocusEmptyAndMovesNotify) {
  CWindowManagerUI other;
  other.Init(nullptr);
  auto* foreign = new skintest::FocusableUI;
  other.AttachRoot(foreign);
  manager_.SetFocus(first_);
  notifier_.seen.clear();
  manager_.SetFocus(foreign);
  EXPECT_EQ(manager_.GetFocus(), nullptr);
  EXPECT_FALSE(first_->IsFocused());
  middle_->SetEnabled(false);
  middle_->SetFocus();
  EXPECT_EQ(manager_.GetFocus(), nullptr);
  last_->SetFocus();
  EXPECT_TRUE(last_->IsFocused());
  // The refused requests sent nothing: only first_'s "killfocus" and last_'s "setfocus" were
  // recorded.
  ASSERT_EQ(notifier_.Types(), (std::vector<std::wstring>{L"killfocus", L"setfocus"}));
  EXPECT_EQ(notifier_.seen[0].sender, first_);
  EXPECT_EQ(notifier_.seen[1].sender, last_);
  // A deleted control is forgotten by the manager.
  static_cast<CContainerUI*>(manager_.GetRoot())->SetDelayedDestroy(false);
  static_cast<CContainerUI*>(manager_.GetRoot())->Remove(last_);
  EXPECT_EQ(manager_.GetFocus(), nullptr);
}

// A control joins a group once, and a second add returns false. ForgetControl takes it out of
// every group, and removing the last member makes GetOptionGroup return nullptr.
TEST(OptionGroupTest, MembersJoinOnceAndLeaveWhenForgotten) {
  CWindowManagerUI manager;
  manager.Init(nullptr);
  auto* root = new CVerticalLayoutUI;
  auto* a = new CControlUI;
  auto* b = new CControlUI;
  root->Add(a);
  root->Add(b);
  manager.AttachRoot(root);
  EXPECT_TRUE(manager.AddOptionGroup(L"dots", a));
  EXPECT_TRUE(manager.AddOptionGroup(L"dots", b));
  EXPECT_FALSE(manager.AddOptionGroup(L"dots", a));
  ASSERT_NE(manager.GetOptionGroup(L"dots"), nullptr);
  EXPECT_EQ(manager.GetOptionGroup(L"dots")->size(), 2u);
  manager.ForgetControl(a);
  EXPECT_EQ(manager.GetOptionGroup(L"dots")->size(), 1u);
  manager.RemoveOptionGroup(L"dots", b);
  EXPECT_EQ(manager.GetOptionGroup(L"dots"), nullptr);
}

}  // namespace
