// The window as a screen reader lists it: roles, names, values, states and order of a setup
// page's controls, and the default actions, which must do what a click does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin_ui/access/AccessTree.h"
#include "skin_ui/controls/OptionUI.h"
#include "skin_ui/host/DialogBuilder.h"
#include "skin_ui/window/ContainerUI.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "tests/skin_ui/SkinTestSupport.h"

namespace {

using namespace SkinUI;

// A first page as the setup shows it: title, picture-only minimise and close buttons, the
// Install button, the agreement check box with its coloured label, a text with links, a panel
// not shown yet, a disabled button, a button in a disabled row and a float label placed outside
// the window.
constexpr wchar_t kFirstPage[] =
    L"<Window size=\"400,300\"><VerticalLayout name=\"page\">"
    L" <HorizontalLayout height=\"32\">"
    L"  <Label name=\"title\" text=\" Example  Setup \"/>"
    L"  <Button name=\"min\" width=\"40\" keyboard=\"false\" tooltip=\"Minimise\"/>"
    L"  <Button name=\"close\" width=\"40\" keyboard=\"false\" accessname=\"%{7}\" tooltip=\"Quit\"/>"
    L" </HorizontalLayout>"
    L" <VerticalLayout name=\"options\" height=\"60\" visible=\"false\">"
    L"  <Button name=\"browse\" text=\"Browse\"/>"
    L" </VerticalLayout>"
    L" <Button name=\"install\" height=\"40\" text=\"Install\"/>"
    L" <HorizontalLayout height=\"20\">"
    L"  <CheckBox name=\"agree\" width=\"20\" accessname=\"Agree\"/>"
    L"  <Label name=\"licence\" showhtml=\"true\" text=\"I agree to the {c #FF2080F0}Licence{/c}{n}terms\"/>"
    L" </HorizontalLayout>"
    L" <Text name=\"links\" height=\"40\" showhtml=\"true\""
    L"  text=\"Read the {a https://example.com/terms}terms{/a} and {a privacy}{b}privacy{/b} notice{/a}.\"/>"
    L" <Button name=\"later\" height=\"30\" text=\"Later\" enabled=\"false\"/>"
    L" <HorizontalLayout height=\"30\" enabled=\"false\"><Button name=\"inert\" text=\"Retry\"/></HorizontalLayout>"
    L" <HorizontalLayout height=\"30\">"
    L"  <Label name=\"away\" float=\"true\" pos=\"500,0,560,20\" text=\"Away\"/>"
    L" </HorizontalLayout>"
    L" <Label name=\"empty\" height=\"10\"/>"
    L"</VerticalLayout></Window>";

// Builds a skin into a window manager that has no window, lays it out to a given client rectangle
// and records notifications. TearDown resets the shared resources because SetMultiLanguageString
// changes state that every manager in the process sees.
class AccessTreeTest : public ::testing::Test {
 protected:
  void TearDown() override { CWindowManagerUI::ResetSharedResources(); }

  // Init comes before Create because the builder creates controls for this manager. Layout follows
  // AttachRoot so every control has a position, and the notifier is registered last.
  void Build(const wchar_t* skin, UIRect client) {
    manager_.Init(nullptr);
    CControlUI* root = builder_.Create(skin, nullptr, nullptr, &manager_);
    ASSERT_NE(root, nullptr) << builder_.GetLastErrorMessage();
    manager_.AttachRoot(root);
    manager_.UpdateLayout(client);
    manager_.AddNotifier(&notifier_);
  }
  CControlUI* Find(const wchar_t* name) {
    CControlUI* control = manager_.FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // A link of -1 selects the node of the control itself; 0, 1 and so on select the node of that
  // link inside it.
  const AccessNode* NodeOf(const std::vector<AccessNode>& nodes, const wchar_t* name, int link = -1) {
    for (const AccessNode& node : nodes)
      if (node.control && node.control->GetName() == name && node.link == link) return &node;
    ADD_FAILURE() << "no object for " << std::wstring(name) << " link " << link;
    return nullptr;
  }

  CWindowManagerUI manager_;
  CDialogBuilder builder_;
  skintest::RecordingNotifier notifier_;
};

// String 7 resolves the close button's "%{7}" name, overriding its tooltip. The minimise button
// has no text, so its tooltip names it. The title's spaces are trimmed and collapsed, and markup
// is stripped, with {n} read as a space. The hidden panel, the float label placed outside the
// window and the text-less label give no node. Controls with keyboard off and disabled controls
// are not focusable, and a button in a disabled row is unavailable too.
TEST_F(AccessTreeTest, FirstPageReadsInTabOrderWithNamesAndStates) {
  CWindowManagerUI::SetMultiLanguageString(7, L"Close");
  Build(kFirstPage, UIRect{0, 0, 400, 300});
  manager_.SetFocus(Find(L"install"), false);
  const std::vector<AccessNode> nodes = BuildAccessTree(manager_);

  struct Row {
    const wchar_t* control;
    int link;
    AccessRole role;
    const wchar_t* name;
    const wchar_t* value;
    uint32_t states;
  };
  const Row expected[] = {
      {L"title", -1, AccessRole::kStaticText, L"Example Setup", L"", kAccessReadOnly},
      {L"min", -1, AccessRole::kPushButton, L"Minimise", L"", 0},
      {L"close", -1, AccessRole::kPushButton, L"Close", L"", 0},
      {L"install", -1, AccessRole::kPushButton, L"Install", L"", kAccessFocused | kAccessFocusable},
      {L"agree", -1, AccessRole::kCheckButton, L"Agree", L"", kAccessFocusable},
      {L"licence", -1, AccessRole::kStaticText, L"I agree to the Licence terms", L"", kAccessReadOnly},
      {L"links", -1, AccessRole::kStaticText, L"Read the terms and privacy notice.", L"", kAccessReadOnly},
      {L"links", 0, AccessRole::kLink, L"terms", L"https://example.com/terms", 0},
      {L"links", 1, AccessRole::kLink, L"privacy notice", L"privacy", 0},
      {L"later", -1, AccessRole::kPushButton, L"Later", L"", kAccessUnavailable},
      {L"inert", -1, AccessRole::kPushButton, L"Retry", L"", kAccessUnavailable},
  };
  ASSERT_EQ(nodes.size(), std::size(expected));
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Row& row = expected[i];
    const AccessNode& node = nodes[i];
    SCOPED_TRACE(testing::Message() << "object " << i << " " << std::wstring(row.control));
    ASSERT_NE(node.control, nullptr);
    EXPECT_EQ(std::wstring(node.control->GetName()), row.control);
    EXPECT_EQ(node.link, row.link);
    EXPECT_EQ(node.role, row.role);
    EXPECT_EQ(std::wstring(node.name), row.name);
    EXPECT_EQ(std::wstring(node.value), row.value);
    EXPECT_EQ(node.states, row.states);
    // Before the first paint a link is found where its text is.
    EXPECT_EQ(node.location, node.control->GetPos());
    EXPECT_FALSE(node.location.IsEmpty());
  }

  // The focusable objects come exactly as Tab visits the controls, round and round.
  std::vector<CControlUI*> focusable;
  for (const AccessNode& node : nodes)
    if (node.states & kAccessFocusable) focusable.push_back(node.control);
  std::vector<CControlUI*> tabbed;
  for (size_t i = 0; i < focusable.size(); ++i) {
    manager_.MoveFocusToNext(true);
    tabbed.push_back(manager_.GetFocus());
  }
  EXPECT_EQ(tabbed[0], Find(L"agree"));  // from Install on
  std::rotate(tabbed.begin(), tabbed.end() - 1, tabbed.end());
  EXPECT_EQ(tabbed, focusable);
}

// A bar's value is (value − min) / (max − min) as a percentage, rounded half up and clamped to
// 0–100. Examples: 1 of 200 is 0.5, which gives 1; 2 of 3 gives 67; 15 in 10–20 gives 50; 150
// clamps to 100; -60 below -50 gives 0; min equal to max gives 0. An edit takes its name from its
// tooltip or accessname. A password shows one asterisk per character, and a read-only edit stays
// focusable.
TEST_F(AccessTreeTest, BarsAndEditsSayTheirValues) {
  Build(
      L"<Window><VerticalLayout>"
      L" <Progress name=\"p0\" height=\"10\" min=\"0\" max=\"100\" value=\"45\" tooltip=\"Progress\"/>"
      L" <Progress name=\"p1\" height=\"10\" min=\"0\" max=\"100\" value=\"150\"/>"
      L" <Progress name=\"p2\" height=\"10\" min=\"0\" max=\"200\" value=\"1\"/>"
      L" <Progress name=\"p3\" height=\"10\" min=\"10\" max=\"20\" value=\"15\"/>"
      L" <Progress name=\"p4\" height=\"10\" min=\"0\" max=\"3\" value=\"2\"/>"
      L" <Progress name=\"p5\" height=\"10\" min=\"5\" max=\"5\" value=\"5\"/>"
      L" <Progress name=\"p6\" height=\"10\" min=\"-50\" max=\"50\" value=\"-60\"/>"
      L" <Edit name=\"path\" height=\"20\" text=\"C:\\Apps\\Example\" tooltip=\"Installation path\"/>"
      L" <Edit name=\"word\" height=\"20\" text=\"secret\" password=\"true\" accessname=\"Password\" "
      L"readonly=\"true\"/>"
      L"</VerticalLayout></Window>",
      UIRect{0, 0, 200, 200});
  const std::vector<AccessNode> nodes = BuildAccessTree(manager_);
  struct Row {
    const wchar_t* control;
    AccessRole role;
    const wchar_t* name;
    const wchar_t* value;
    uint32_t states;
  };
  const Row expected[] = {
      {L"p0", AccessRole::kProgressBar, L"Progress", L"45 %", 0},
      {L"p1", AccessRole::kProgressBar, L"", L"100 %", 0},
      {L"p2", AccessRole::kProgressBar, L"", L"1 %", 0},  // a half rounds up
      {L"p3", AccessRole::kProgressBar, L"", L"50 %", 0},
      {L"p4", AccessRole::kProgressBar, L"", L"67 %", 0},
      {L"p5", AccessRole::kProgressBar, L"", L"0 %", 0},
      {L"p6", AccessRole::kProgressBar, L"", L"0 %", 0},
      {L"path", AccessRole::kEditableText, L"Installation path", L"C:\\Apps\\Example", kAccessFocusable},
      {L"word", AccessRole::kEditableText, L"Password", L"******", kAccessFocusable | kAccessReadOnly},
  };
  ASSERT_EQ(nodes.size(), std::size(expected));
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << std::wstring(expected[i].control));
    EXPECT_EQ(std::wstring(nodes[i].control->GetName()), expected[i].control);
    EXPECT_EQ(nodes[i].role, expected[i].role);
    EXPECT_EQ(std::wstring(nodes[i].name), expected[i].name);
    EXPECT_EQ(std::wstring(nodes[i].value), expected[i].value);
    EXPECT_EQ(nodes[i].states, expected[i].states);
  }
}

// Each step checks the announced action name and whether DoDefaultAction did something. It also
// compares the notifications it caused, leaving out focus changes, with what a click sends. A link
// sends "link" with its index as wParam. The disabled button reports false and sends nothing, and
// the plain label has no action at all.
TEST_F(AccessTreeTest, DefaultActionsDoWhatAClickDoes) {
  Build(
      L"<Window><VerticalLayout>"
      L" <Button name=\"install\" height=\"20\" text=\"Install\"/>"
      L" <CheckBox name=\"agree\" height=\"20\" text=\"Agree\"/>"
      L" <Option name=\"typical\" height=\"20\" text=\"Typical\" group=\"kind\" selected=\"true\"/>"
      L" <Option name=\"custom\" height=\"20\" text=\"Custom\" group=\"kind\"/>"
      L" <Text name=\"links\" height=\"20\" showhtml=\"true\" text=\"{a one}One{/a} {a two}Two{/a}\"/>"
      L" <Button name=\"later\" height=\"20\" text=\"Later\" enabled=\"false\"/>"
      L" <Label name=\"note\" height=\"20\" text=\"Note\"/>"
      L"</VerticalLayout></Window>",
      UIRect{0, 0, 200, 200});
  const std::vector<AccessNode> nodes = BuildAccessTree(manager_);
  struct Step {
    const wchar_t* control;
    int link;
    const wchar_t* action;  // announced before the action
    bool done;
    std::vector<std::wstring> heard;  // sender:type:wParam
  };
  const Step steps[] = {
      {L"install", -1, L"Press", true, {L"install:click:0"}},
      {L"agree", -1, L"Check", true, {L"agree:click:0", L"agree:selectchanged:0"}},
      // The group's other option is deselected without a word of its own, as by a click.
      {L"custom", -1, L"Select", true, {L"custom:click:0", L"custom:selectchanged:0"}},
      {L"links", 1, L"Jump", true, {L"links:link:1"}},
      {L"links", 0, L"Jump", true, {L"links:link:0"}},
      {L"later", -1, L"Press", false, {}},
      {L"note", -1, L"", false, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << std::wstring(step.control) << " " << step.link);
    const AccessNode* node = NodeOf(nodes, step.control, step.link);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::wstring(DefaultActionName(*node)), step.action);
    notifier_.seen.clear();
    EXPECT_EQ(DoDefaultAction(manager_, *node), step.done);
    std::vector<std::wstring> heard;
    for (const skintest::Seen& seen : notifier_.seen)
      if (seen.type != kNotifySetFocus && seen.type != kNotifyKillFocus)
        heard.push_back(std::wstring(seen.sender->GetName()) + L":" + seen.type + L":" + std::to_wstring(seen.wParam));
    EXPECT_EQ(heard, step.heard);
  }
  // The check box is checked now and says so; pressed again it unchecks.
  const std::vector<AccessNode> after = BuildAccessTree(manager_);
  const AccessNode* agree = NodeOf(after, L"agree");
  ASSERT_NE(agree, nullptr);
  EXPECT_TRUE(agree->states & kAccessChecked);
  EXPECT_EQ(std::wstring(DefaultActionName(*agree)), L"Uncheck");
  EXPECT_TRUE(DoDefaultAction(manager_, *agree));
  EXPECT_FALSE(static_cast<COptionUI*>(Find(L"agree"))->IsSelected());
  EXPECT_TRUE(static_cast<COptionUI*>(Find(L"custom"))->IsSelected());
  EXPECT_FALSE(static_cast<COptionUI*>(Find(L"typical"))->IsSelected());

  // An object of an earlier list whose control has left the window does nothing.
  CControlUI* install = Find(L"install");
  const AccessNode* stale = NodeOf(after, L"install");
  ASSERT_NE(stale, nullptr);
  static_cast<CContainerUI*>(manager_.GetRoot())->Remove(install);
  notifier_.seen.clear();
  EXPECT_FALSE(DoDefaultAction(manager_, *stale));
  EXPECT_TRUE(notifier_.seen.empty());
}

}  // namespace
