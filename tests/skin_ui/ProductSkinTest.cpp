// The product's skins as the program meets them: read from the skin archive the build embeds,
// parsed by the toolkit's XML parser, built by its dialog builder and laid out at the window's
// size with the toolkit's real controls.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "base/ResourceArchive.h"
#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/core/UIScale.h"
#include "skin_ui/core/ValueSyntax.h"
#include "skin_ui/core/XmlDocument.h"
#include "skin_ui/host/DialogBuilder.h"
#include "skin_ui/window/ContainerUI.h"
#include "skin_ui/window/WindowManagerUI.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace SkinUI;
using Attributes = std::map<std::wstring, std::wstring>;
using Size = std::pair<int32_t, int32_t>;

// Width and height of a rectangle as one pair, so sizes compare and print as one value.
Size SizeOf(const UIRect& r) { return {r.Width(), r.Height()}; }

std::string Narrow(const std::wstring& text) { return encoding::WideToUtf8(text); }

// Absolute path of a file in the source tree, built from the NEXVALE_SOURCE_DIR the build defines.
std::wstring SourcePath(const std::string& relative) {
  return encoding::Utf8ToWide(std::string(NEXVALE_SOURCE_DIR) + "/" + relative);
}

// The archive the build embeds, set up once as the process's in-memory skin archive.
void UseEmbeddedSkinArchive() {
  // A function-local static runs the lambda only on the first call, so the archive is read and
  // handed to SetSkinArchiveMemory once per process. Later calls only repeat the check of that
  // first result. The ASSERT returns from this function alone, so callers carry on after a
  // failure.
  static const bool loaded = [] {
    const std::string bytes = testsupport::ReadFileBytes(encoding::Utf8ToWide(NEXVALE_SKIN_ARCHIVE));
    return SetSkinArchiveMemory(bytes.data(), bytes.size());
  }();
  ASSERT_TRUE(loaded) << NEXVALE_SKIN_ARCHIVE;
}

// ---------------------------------------------------------------------------------------------
// The leaf elements of the skins; every one is a control of the toolkit, so the builder's
// callback only records what it was asked for (nothing, when the skins are right).

const wchar_t* const kLeafElements[] = {L"Label",    L"Text", L"Button",   L"Option",
                                        L"CheckBox", L"Edit", L"RichEdit", L"Progress"};

// Builder callback for elements the toolkit does not make itself. It notes the element name and
// returns nullptr, so an empty list after building means every element was one of the toolkit's
// own.
class UnknownElements : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const wchar_t* element) override {
    unknown.push_back(element);
    return nullptr;
  }
  std::vector<std::wstring> unknown;
};

// ---------------------------------------------------------------------------------------------
// The markup of one skin file and the files it includes, as plain tables.

struct MarkupElement {
  std::wstring tag;
  // The file the element was read from, which for included markup is the included file.
  std::wstring file;
  Attributes attributes;
  // Answers nullptr when the attribute is absent; the pointer stays valid only while the element's
  // map is unchanged.
  const wchar_t* Get(const wchar_t* name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : found->second.c_str();
  }
};

// One Font element of the window's file; the size becomes 12 when the markup gives none.
struct FontSpec {
  std::wstring face;
  int size = 0;
  bool bold = false;
  bool isDefault = false;
  // Gives "face,size,bold" or "face,size,normal", e.g. "Segoe UI,12,normal", the form the
  // measured-widths table carries in its font column.
  std::wstring Describe() const { return face + L"," + std::to_wstring(size) + (bold ? L",bold" : L",normal"); }
};

// Flattens one skin file and every file it includes into plain tables: the window's attributes and
// fonts from the top file, and every control element in document order. The tables only hold
// meaning once Load succeeds; on failure, error holds the file and the parser's message.
class Markup {
 public:
  bool Load(const std::wstring& file) { return Read(file, true); }

  // Finds the first element carrying that name; later elements with the same name are only noted
  // in duplicateNames.
  const MarkupElement* Find(const std::wstring& name) const {
    const auto found = named_.find(name);
    return found == named_.end() ? nullptr : &elements[found->second];
  }
  const std::map<std::wstring, size_t>& named() const { return named_; }
  // The element's font attribute picks a font by id. When the attribute is absent or names no
  // font, the default font with the lowest id answers, and with no default an empty FontSpec.
  FontSpec FontOf(const MarkupElement& element) const {
    const wchar_t* index = element.Get(L"font");
    const auto found = index ? fonts.find(ParseNumber(index)) : fonts.end();
    if (found != fonts.end()) return found->second;
    for (const auto& [id, font] : fonts)
      if (font.isDefault) return font;
    return FontSpec{};
  }

  Attributes window;
  std::map<int, FontSpec> fonts;
  // Counts the Font elements with default="true"; a later font with the same id replaces the spec
  // but still counts here.
  int defaultFonts = 0;
  // Included files that declare fonts; their fonts are not read, only the file is noted.
  std::vector<std::wstring> filesWithFontsBelowTheRoot;
  std::vector<MarkupElement> elements;  // every control element, in document order
  // Names met again after their first element, one entry per repeat.
  std::vector<std::wstring> duplicateNames;
  std::wstring error;

 private:
  // Copies every attribute of the node; a name given twice keeps the later value.
  static Attributes AttributesOf(const CXmlNode& node) {
    Attributes attributes;
    for (int i = 0; i < node.GetAttributeCount(); ++i) attributes[node.GetAttributeName(i)] = node.GetAttributeValue(i);
    return attributes;
  }

  // Parses one file. Only the top file (top == true) sets the window attributes and reads fonts;
  // included files merely report their Font elements. A font without an id is stored under −1, and
  // bold and default count only for the exact text "true". The elements are walked only after the
  // fonts are read.
  bool Read(const std::wstring& file, bool top) {
    CXmlDocument document;
    if (!document.LoadFromFile(file.c_str())) {
      error = file + L": " + document.GetLastErrorMessage();
      return false;
    }
    const CXmlNode root = document.GetRoot();
    if (top) window = AttributesOf(root);
    for (CXmlNode child = root.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
      if (wcscmp(child.GetName(), L"Font") != 0) continue;
      if (!top) {
        filesWithFontsBelowTheRoot.push_back(file);
        continue;
      }
      const Attributes a = AttributesOf(child);
      FontSpec font{a.count(L"name") ? a.at(L"name") : L"", a.count(L"size") ? ParseNumber(a.at(L"size").c_str()) : 12,
                    a.count(L"bold") && a.at(L"bold") == L"true", a.count(L"default") && a.at(L"default") == L"true"};
      defaultFonts += font.isDefault;
      fonts[a.count(L"id") ? ParseNumber(a.at(L"id").c_str()) : -1] = font;
    }
    return Walk(root, file);
  }

  // Visits the children of parent depth first, parents before their children. Font, Default, Image
  // and MultiLanguage are skipped as they are not controls. An Include is read in place as a
  // non-top file, so its elements fall between their neighbours in document order. Any failing
  // include stops the whole walk with false.
  bool Walk(const CXmlNode& parent, const std::wstring& file) {
    for (CXmlNode node = parent.GetFirstChild(); node.IsValid(); node = node.GetNextSibling()) {
      const std::wstring tag = node.GetName();
      if (tag == L"Font" || tag == L"Default" || tag == L"Image" || tag == L"MultiLanguage") continue;
      if (tag == L"Include") {
        const wchar_t* source = node.GetAttributeValue(L"source");
        if (!source || !Read(source, false)) return false;
        continue;
      }
      MarkupElement element{tag, file, AttributesOf(node)};
      const wchar_t* name = element.Get(L"name");
      elements.push_back(element);
      // The element is stored first so that its index is size − 1. An unnamed or empty-named
      // element goes into no index, and a name already indexed keeps its first element.
      if (name && *name && !named_.emplace(name, elements.size() - 1).second) duplicateNames.push_back(name);
      if (!Walk(node, file)) return false;
    }
    return true;
  }

  // Maps a name to the index in elements of the first element with that name.
  std::map<std::wstring, size_t> named_;
};

// ---------------------------------------------------------------------------------------------
// The windows, their states and what the code expects of them.

struct SkinState {
  const char* label;
  int page;                              // the page of "switch" shown; -1 for windows without pages
  std::vector<const wchar_t*> shown;     // hidden parts the code (or a later skin) shows
  int extraHeight;                       // the open customise panel grows the window
  std::vector<const wchar_t*> tabOrder;  // what Tab visits, from the first stop on
};

struct WindowSkin {
  const wchar_t* file;  // the left-to-right file without ".xml"; its twin adds "_rtl"
  Size size;
  UIRect caption;
  std::vector<const wchar_t*> addressed;  // names the code looks up
  std::vector<const wchar_t*> absent;     // names the code handles when present, left out
  std::vector<SkinState> states;
};

// The Tab order of the main window's home page with nothing extra shown; the first main state uses
// it as is.
const std::vector<const wchar_t*> kHomeTabs = {L"btn_install", L"chk_agree", L"btn_lisence", L"chk_fold"};

// Order matters: the parameterised suites run over indices 0..2. The main window (0) and the stop
// dialog (2) are also taken by index below, as are main's states 0 (home page) and 3 (progress
// page). Only the caption's bottom edge is read, as the height of the band that drags the window.
const WindowSkin kWindows[] = {
    {L"main",
     {650, 360},
     {0, 0, 0, 290},
     {L"switch",        L"bottomLayout",   L"minbtn",       L"closebtn",  L"btn_install", L"btn_start",
      L"control_tip",   L"lineLayout",     L"customLayout", L"chk_agree", L"btn_lisence", L"chk_fold",
      L"label_path",    L"edit_path",      L"btn_browse",   L"label_tip", L"banner",      L"progress_download",
      L"label_install", L"label_progress", L"btn_stop"},
     {L"btn_hide", L"text_install", L"buttonLayout"},
     {{"home page", 0, {}, 0, kHomeTabs},
      {"home page, customise panel open",
       0,
       {L"bottomLayout"},
       75,
       {L"btn_install", L"chk_agree", L"btn_lisence", L"chk_fold", L"edit_path", L"btn_browse"}},
      {"home page, every hidden part shown",
       0,
       {L"bottomLayout", L"label_tip", L"btn_start", L"control_tip"},
       75,
       {L"btn_install", L"btn_start", L"chk_agree", L"btn_lisence", L"chk_fold", L"edit_path", L"btn_browse"}},
      {"progress page", 1, {}, 0, {L"btn_stop"}}}},
    {L"WinMessageBox",
     {400, 180},
     {0, 0, 0, 27},
     {L"btn_close_msb", L"label_title", L"edit_path_msb", L"btn_browse_msb", L"btn_install_msb"},
     {L"label_path_msb"},
     {{"as built", -1, {}, 0, {L"btn_install_msb", L"edit_path_msb", L"btn_browse_msb"}}}},
    {L"WinStopInstallBox",
     {278, 131},
     {0, 0, 0, 27},
     {L"stop_lab_context", L"btn_stop_ok", L"btn_stop_no"},
     {L"closebtn", L"minbtn"},
     // The question is a read-only rich edit: never a Tab stop.
     {{"as built", -1, {}, 0, {L"btn_stop_ok", L"btn_stop_no"}}}},
};

// "main" gives "main.xml", or "main_rtl.xml" for the right-to-left twin.
std::wstring FileOf(const WindowSkin& window, bool rightToLeft) {
  return std::wstring(window.file) + (rightToLeft ? L"_rtl" : L"") + L".xml";
}

// ---------------------------------------------------------------------------------------------
// One skin built in one state at a display scale (the skin's own 96 DPI unless told).

class BuiltSkin {
 public:
  // The steps run in an order that matters. The archive and the scale are set before the builder
  // creates controls. The markup is then read again from the same file for the tests' own tables,
  // and the window attributes are passed on. Next the page is selected and the hidden parts shown.
  // Only then is the tree laid out, at the initial size plus the state's extra height scaled (75
  // px at 96 DPI for the open panel). Any failure returns early with built_ left false.
  BuiltSkin(const std::wstring& file, const SkinState* state, UIScale scale = UIScale()) : file_(file) {
    UseEmbeddedSkinArchive();
    manager_.Init(nullptr);
    manager_.SetScale(scale);
    root_ = builder_.Create(file.c_str(), nullptr, &unknownElements_, &manager_);
    if (!root_) return;
    manager_.AttachRoot(root_);
    if (!markup_.Load(file)) return;
    // The window host would pass these to the manager; without a window the test does.
    for (const auto& [name, value] : markup_.window) manager_.SetWindowAttribute(name.c_str(), value.c_str());
    int extraHeight = 0;
    if (state) {
      if (state->page >= 0) {
        auto* pages = static_cast<CTabLayoutUI*>(Find(L"switch")->GetInterface(L"TabLayout"));
        pages->SelectItem(state->page, false);
      }
      // Parts are shown before the layout so that they take room in it.
      for (const wchar_t* name : state->shown) Find(name)->SetVisible(true);
      extraHeight = state->extraHeight;
    }
    const UISize size = manager_.GetInitSize();
    manager_.UpdateLayout(UIRect{0, 0, size.cx, size.cy + scale.Px(extraHeight)});
    built_ = true;
  }

  bool built() const { return built_; }
  // Joins the builder's last error and the markup reader's, whichever of them failed.
  std::string Problem() const { return Narrow(file_ + L": " + builder_.GetLastErrorMessage() + L" " + markup_.error); }
  const Markup& markup() const { return markup_; }
  const std::vector<std::wstring>& unknownElements() const { return unknownElements_.unknown; }
  CWindowManagerUI& manager() { return manager_; }

  // The control by name; a failed lookup is a test failure and answers a dummy.
  CControlUI* Find(const std::wstring& name) {
    // A missing name fails the test but answers the member missing_, so callers can chain calls on
    // the result without checking for null.
    CControlUI* control = manager_.FindControl(name.c_str());
    if (control) return control;
    ADD_FAILURE() << Narrow(file_) << " has no control " << Narrow(name);
    return &missing_;
  }
  UIRect Pos(const std::wstring& name) { return Find(name)->GetPos(); }
  // The control's rectangle less its text padding, the padding's sides scaled each on its own.
  UIRect TextRect(const std::wstring& name) {
    UIRect rect = Pos(name);
    const MarkupElement* element = markup_.Find(name);
    const UIRect padding = element && element->Get(L"textpadding")
                               ? manager_.GetScale().Px(ParseRect(element->Get(L"textpadding")))
                               : UIRect{};
    return UIRect{rect.left + padding.left, rect.top + padding.top, rect.right - padding.right,
                  rect.bottom - padding.bottom};
  }

  // The controls Tab visits, from the first stop until it wraps.
  std::vector<std::wstring> TabOrder() {
    std::vector<std::wstring> order;
    // Focus is cleared first so the first forward move lands on the first stop. The walk ends when
    // focus returns to the first control or no control takes it, and 64 moves bound it should the
    // cycle never come back to the first.
    manager_.SetFocus(nullptr, false);
    CControlUI* first = nullptr;
    for (int i = 0; i < 64; ++i) {
      manager_.MoveFocusToNext(true);
      CControlUI* focus = manager_.GetFocus();
      if (!focus || focus == first) break;
      if (!first) first = focus;
      order.push_back(focus->GetName().GetData());
    }
    return order;
  }

  // Every visible control of the tree, parents before children.
  std::vector<CControlUI*> VisibleControls() {
    std::vector<CControlUI*> found;
    // The callback always answers nullptr, so the search never stops early and every control that
    // passes kFindVisible is pushed; kFindMeFirst puts parents before their children.
    root_->FindControl(
        [](CControlUI* control, void* data) -> CControlUI* {
          static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
          return nullptr;
        },
        &found, kFindVisible | kFindMeFirst);
    return found;
  }

 private:
  std::wstring file_;
  CWindowManagerUI manager_;
  CDialogBuilder builder_;
  UnknownElements unknownElements_;
  Markup markup_;
  CControlUI* root_ = nullptr;
  // What Find answers for a name no control carries; its rectangle is a default one.
  CControlUI missing_;
  bool built_ = false;
};

// True when control is ancestor itself or lies anywhere below it; a null control gives false.
bool IsInside(CControlUI* control, CControlUI* ancestor) {
  for (CControlUI* c = control; c; c = c->GetParent())
    if (c == ancestor) return true;
  return false;
}

std::vector<std::wstring> Names(const std::vector<const wchar_t*>& names) { return {names.begin(), names.end()}; }

// "left,top,right,bottom" with no spaces, the form mirrored attribute values are compared in.
std::wstring RectText(const UIRect& r) {
  return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," +
         std::to_wstring(r.bottom);
}

std::string Describe(const UIRect& r) { return "(" + Narrow(RectText(r)) + ")"; }

// ---------------------------------------------------------------------------------------------
// Every window in both directions.

class ProductSkinTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  const WindowSkin& window() const { return kWindows[std::get<0>(GetParam())]; }
  bool rightToLeft() const { return std::get<1>(GetParam()); }
  std::wstring file() const { return FileOf(window(), rightToLeft()); }
};

// The built skin must match its table: initial size, caption, no element foreign to the toolkit,
// no name used twice, and every named element built. Every addressed name must also be present and
// every absent name left out. gtest builds the message after << only when the expectation fails,
// so the [0] lookups run only on lists that are not empty.
TEST_P(ProductSkinTest, BuildsWithItsSizeCaptionAndNames) {
  BuiltSkin skin(file(), nullptr);
  ASSERT_TRUE(skin.built()) << skin.Problem();
  EXPECT_TRUE(skin.unknownElements().empty()) << "not a control: " << Narrow(skin.unknownElements()[0]);
  EXPECT_EQ(Size(skin.manager().GetInitSize().cx, skin.manager().GetInitSize().cy), window().size);
  EXPECT_EQ(skin.manager().GetCaptionRect(), window().caption);
  EXPECT_TRUE(skin.markup().duplicateNames.empty()) << "named twice: " << Narrow(skin.markup().duplicateNames[0]);
  for (const auto& [name, index] : skin.markup().named())
    EXPECT_NE(skin.manager().FindControl(name.c_str()), nullptr) << Narrow(name) << " was not built";
  for (const wchar_t* name : window().addressed) EXPECT_NE(skin.markup().Find(name), nullptr) << Narrow(name);
  for (const wchar_t* name : window().absent)
    EXPECT_EQ(skin.markup().Find(name), nullptr) << Narrow(name) << " must stay out of the shipped skin";
  EXPECT_TRUE(skin.markup().filesWithFontsBelowTheRoot.empty()) << "fonts belong to the window's own file";
}

TEST_P(ProductSkinTest, EveryLeafHasAFixedSize) {
  BuiltSkin skin(file(), nullptr);
  ASSERT_TRUE(skin.built()) << skin.Problem();
  for (const MarkupElement& element : skin.markup().elements) {
    if (element.tag == L"RichEdit") continue;  // measures like a plain control
    bool leaf = false;
    for (const wchar_t* name : kLeafElements) leaf = leaf || element.tag == name;
    if (!leaf) continue;
    // A leaf passes when pos is set together with float="true", or when both width and height are
    // set; container elements are not checked.
    const bool placed = element.Get(L"pos") && element.Get(L"float") && wcscmp(element.Get(L"float"), L"true") == 0;
    const bool sized = element.Get(L"width") && element.Get(L"height");
    EXPECT_TRUE(placed || sized) << Narrow(element.tag) << " "
                                 << Narrow(element.Get(L"name") ? element.Get(L"name") : L"") << " in "
                                 << Narrow(element.file) << " takes its size from its text";
  }
}

TEST_P(ProductSkinTest, TabOrderAndCaptionBandInEveryState) {
  // Each state gets a fresh build, since switching pages and showing parts change both the Tab
  // order and the layout.
  for (const SkinState& state : window().states) {
    SCOPED_TRACE(state.label);
    BuiltSkin skin(file(), &state);
    ASSERT_TRUE(skin.built()) << skin.Problem();
    EXPECT_EQ(skin.TabOrder(), Names(state.tabOrder));
    // A press in the caption band drags the window unless it lands on a Button, Option or Text,
    // so every other control that takes input sits below the band.
    const int32_t band = window().caption.bottom;
    for (CControlUI* control : skin.VisibleControls()) {
      if (!(control->GetControlTraits() & kControlTraitTabStop)) continue;
      const std::wstring kind = control->GetClass();
      if (kind == L"Button" || kind == L"Option" || kind == L"Text") continue;
      EXPECT_GE(control->GetPos().top, band) << Narrow(control->GetName().GetData()) << " at "
                                             << Describe(control->GetPos()) << " is inside the caption band";
    }
  }
}

// Ids run 0..n−1 without gaps: a map holds each id once, so a first key of 0 and a last key of
// size − 1 leave no room for a hole. Exactly one font is the default, each face suits the
// direction, and the font the manager built for each id must carry the markup's face and size.
// Last, every font attribute of an element must name a declared id.
TEST_P(ProductSkinTest, FontsStartAtZeroWithOneDefaultAndTheDirectionsFace) {
  BuiltSkin skin(file(), nullptr);
  ASSERT_TRUE(skin.built()) << skin.Problem();
  const Markup& markup = skin.markup();
  ASSERT_FALSE(markup.fonts.empty());
  EXPECT_EQ(markup.fonts.begin()->first, 0);
  EXPECT_EQ(markup.fonts.rbegin()->first, static_cast<int>(markup.fonts.size()) - 1) << "ids without gaps";
  EXPECT_EQ(markup.defaultFonts, 1);
  for (const auto& [id, font] : markup.fonts) {
    EXPECT_EQ(font.face, rightToLeft() ? L"Tahoma" : L"Segoe UI") << id;
    EXPECT_LE(font.face.size(), 31u);
    EXPECT_GT(font.size, 0);
    const UIFontInfo* made = skin.manager().GetFontInfo(id);
    ASSERT_NE(made, nullptr) << id;
    EXPECT_EQ(made->face.GetData(), font.face);
    EXPECT_EQ(made->size, font.size);
  }
  for (const MarkupElement& element : markup.elements) {
    const wchar_t* index = element.Get(L"font");
    if (index) {
      EXPECT_EQ(markup.fonts.count(ParseNumber(index)), 1u) << Narrow(index);
    }
  }
}

// Six instances, windows 0..2 in both directions, each named after its file, e.g. "main_rtl".
INSTANTIATE_TEST_SUITE_P(Skins, ProductSkinTest, ::testing::Combine(::testing::Range(0, 3), ::testing::Bool()),
                         [](const auto& info) {
                           return Narrow(kWindows[std::get<0>(info.param)].file) +
                                  (std::get<1>(info.param) ? "_rtl" : "");
                         });

// ---------------------------------------------------------------------------------------------
// What the code and the look ask of single windows.

class ProductSkinDirectionTest : public ::testing::TestWithParam<bool> {};

TEST_P(ProductSkinDirectionTest, MainWindowPagesPanelAndCaptionButtons) {
  const WindowSkin& main = kWindows[0];
  // Built in the home-page state. The progress-page state is built separately to see the banner
  // fill the whole 650 × 290 page, whose height is the main caption's 290.
  BuiltSkin skin(FileOf(main, GetParam()), &main.states[0]);
  ASSERT_TRUE(skin.built()) << skin.Problem();
  auto* pages = static_cast<CTabLayoutUI*>(skin.Find(L"switch")->GetInterface(L"TabLayout"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->GetCount(), 2);
  EXPECT_EQ(pages->GetCurSel(), 0);
  EXPECT_TRUE(IsInside(skin.Find(L"btn_install"), pages->GetItemAt(0)));
  EXPECT_TRUE(IsInside(skin.Find(L"chk_fold"), pages->GetItemAt(0)));
  EXPECT_TRUE(IsInside(skin.Find(L"banner"), pages->GetItemAt(1)));
  EXPECT_TRUE(IsInside(skin.Find(L"btn_stop"), pages->GetItemAt(1)));
  BuiltSkin progress(FileOf(main, GetParam()), &main.states[3]);
  EXPECT_EQ(progress.Pos(L"banner"), (UIRect{0, 0, 650, 290}));

  // The customise panel is a hidden vertical layout 75 pixels high under the same parent as the
  // pages; 75 is also the height the open-panel states add to the window.
  CControlUI* panel = skin.Find(L"bottomLayout");
  EXPECT_STREQ(panel->GetClass(), L"VerticalLayout");
  EXPECT_EQ(panel->GetFixedHeight(), 75);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(panel->GetParent(), pages->GetParent()) << "the panel sits below the pages";
  for (const wchar_t* name : {L"label_path", L"edit_path", L"btn_browse", L"label_tip"})
    EXPECT_TRUE(IsInside(skin.Find(name), panel)) << Narrow(name);
  EXPECT_FALSE(skin.Find(L"label_tip")->IsVisible());
  const MarkupElement* path = skin.markup().Find(L"edit_path");
  EXPECT_STREQ(path->Get(L"bordersize"), L"1");
  EXPECT_STREQ(path->Get(L"borderround"), L"2,2");
  EXPECT_STREQ(path->Get(L"focusbordercolor"), L"#FF4858EC");
  EXPECT_STREQ(path->Get(L"readonly"), L"true");

  // Hidden, btn_start is not laid out, hence its empty rectangle. It shares btn_install's pos
  // text, so it appears in the install button's place.
  EXPECT_FALSE(skin.Find(L"btn_start")->IsVisible());
  EXPECT_EQ(skin.Pos(L"btn_start"), UIRect{}) << "hidden until the end";
  EXPECT_EQ(skin.markup().Find(L"btn_start")->attributes.at(L"pos"),
            skin.markup().Find(L"btn_install")->attributes.at(L"pos"));
  EXPECT_FALSE(skin.Find(L"control_tip")->IsVisible());
  const UIRect tip = ParseRect(skin.markup().Find(L"control_tip")->Get(L"pos"));
  EXPECT_EQ(SizeOf(tip), Size(520, 36));

  // Minimise and close: one strip over both pages, never a Tab stop.
  for (const wchar_t* name : {L"minbtn", L"closebtn"}) {
    EXPECT_FALSE(IsInside(skin.Find(name), pages)) << Narrow(name);
    EXPECT_FALSE(skin.Find(name)->IsKeyboardEnabled()) << Narrow(name);
    EXPECT_EQ(skin.Pos(name).top, 0);
  }
  auto* root = static_cast<CContainerUI*>(pages->GetParent()->GetInterface(L"Container"));
  ASSERT_NE(root, nullptr);
  // Item index is drawing order: the parent of the caption buttons comes after the pages, so it is
  // painted over them.
  EXPECT_LT(root->GetItemIndex(pages), root->GetItemIndex(skin.Find(L"minbtn")->GetParent()))
      << "the strip is drawn over the pages";
  const UIRect minimise = skin.Pos(L"minbtn");
  const UIRect close = skin.Pos(L"closebtn");
  // Left to right, close ends at the right edge 650 with minimise just before it; right to left,
  // close starts at 0 with minimise just after it.
  if (GetParam()) {
    EXPECT_EQ(close.left, 0) << "close sits in the outer corner";
    EXPECT_EQ(close.right, minimise.left);
  } else {
    EXPECT_EQ(close.right, 650) << "close sits in the outer corner";
    EXPECT_EQ(minimise.right, close.left);
  }
}

TEST_P(ProductSkinDirectionTest, StopDialogRowsAndButtons) {
  const WindowSkin& stop = kWindows[2];
  BuiltSkin skin(FileOf(stop, GetParam()), &stop.states[0]);
  ASSERT_TRUE(skin.built()) << skin.Problem();
  // The root's one-pixel inset puts the title band at 1..277 in a window 278 wide and the buttons'
  // row at 278 − 2 = 276 wide. The two 74 × 26 buttons sit 16 px apart, and right to left the ok
  // button is the one on the right.
  EXPECT_STREQ(skin.markup().Find(L"root")->Get(L"inset"), L"1,1,1,1");
  EXPECT_EQ(skin.Pos(L"titleLayout"), (UIRect{1, 1, 277, 27}));
  EXPECT_EQ(skin.Pos(L"titleLayout").bottom, stop.caption.bottom) << "the caption is the title band";
  EXPECT_EQ(skin.Pos(L"buttonsLayout").Width(), 276);
  const UIRect yes = skin.Pos(L"btn_stop_ok");
  const UIRect no = skin.Pos(L"btn_stop_no");
  EXPECT_EQ(SizeOf(yes), Size(74, 26));
  EXPECT_EQ(SizeOf(no), Size(74, 26));
  EXPECT_EQ(GetParam() ? yes.left - no.right : no.left - yes.right, 16);
  CControlUI* question = skin.Find(L"stop_lab_context");
  EXPECT_STREQ(question->GetClass(), L"RichEdit");
  EXPECT_STREQ(skin.markup().Find(L"stop_lab_context")->Get(L"readonly"), L"true");
  EXPECT_STREQ(skin.markup().Find(L"stop_lab_context")->Get(L"align"), L"center");
  // The row between the title and the 24-pixel gap.
  EXPECT_EQ(question->GetPos().top, 27);
  EXPECT_EQ(skin.Pos(L"buttonsLayout").top - question->GetPos().bottom, 24);
}

INSTANTIATE_TEST_SUITE_P(Directions, ProductSkinDirectionTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "RightToLeft" : "LeftToRight"); });

// ---------------------------------------------------------------------------------------------
// The right-to-left twins.

// The horizontal text alignment an element draws with: its own, or its class's default.
std::wstring AlignOf(const MarkupElement& element) {
  // The markup's own align wins; otherwise Button, Option and CheckBox centre and every other
  // element aligns left.
  if (const wchar_t* align = element.Get(L"align")) return align;
  const std::wstring& tag = element.tag;
  const bool centred = tag == L"Button" || tag == L"Option" || tag == L"CheckBox";
  return centred ? L"center" : L"left";
}

std::wstring MirroredAlign(const std::wstring& align) {
  // Swaps left and right and keeps any other value, such as "center", as it is.
  return align == L"left" ? L"right" : align == L"right" ? L"left" : align;
}

// Image descriptions: "file='...' dest='...'" items, or a bare file name.
struct ImageDescription {
  std::wstring file;
  std::map<std::wstring, std::wstring> items;
};

// Reads key='value' pairs in turn. Each key runs from the first non-space after the previous quote
// up to "='", and its value up to the next quote, with no escaping. "file='img/a.png'
// corner='4,4,4,4'" gives the items file and corner, with file = img/a.png. A bare "img/a.png" has
// no pairs, so file stays the whole text.
ImageDescription ScanDescription(const std::wstring& text) {
  ImageDescription description{text, {}};
  size_t at = 0;
  while (true) {
    const size_t equals = text.find(L"='", at);
    if (equals == std::wstring::npos) break;
    const size_t close = text.find(L'\'', equals + 2);
    if (close == std::wstring::npos) break;
    const size_t keyStart = text.find_first_not_of(L' ', at);
    description.items[text.substr(keyStart, equals - keyStart)] = text.substr(equals + 2, close - equals - 2);
    at = close + 1;
  }
  if (description.items.count(L"file")) description.file = description.items.at(L"file");
  return description;
}

const wchar_t* const kImageAttributes[] = {
    L"bkimage",       L"foreimage",     L"normalimage",      L"hotimage",     L"pushedimage",     L"focusedimage",
    L"disabledimage", L"selectedimage", L"selectedhotimage", L"hotforeimage", L"pushedforeimage", L"fivestatusimage"};

// Only these attributes are read as picture descriptions, by a plain search of kImageAttributes.
bool IsImageAttribute(const std::wstring& name) {
  for (const wchar_t* image : kImageAttributes)
    if (name == image) return true;
  return false;
}

// The element's own width, from its position or its fixed width.
int32_t WidthOf(const MarkupElement& element) {
  // pos wins over width; an element with neither counts as 0 wide.
  if (const wchar_t* pos = element.Get(L"pos")) return ParseRect(pos).Width();
  return element.Get(L"width") ? ParseNumber(element.Get(L"width")) : 0;
}

// The twin's attribute value as the left-to-right one mirrors into.
bool IsInsets(const std::wstring& name) { return name == L"padding" || name == L"inset" || name == L"textpadding"; }

// The value the left-to-right element's attribute should take in the twin. Insets swap sides:
// "4,2,8,2" → "8,2,4,2". A progress value becomes max + min − value, so 30 in 0..100 gives 70. A
// picture's dest flips within the element's own width, so 10..30 in a 100-wide element gives
// 70..90, written over the first dest text. Other values must match unchanged.
std::wstring MirroredValue(const MarkupElement& ltr, const std::wstring& name, const std::wstring& value) {
  if (IsInsets(name)) {
    const UIRect r = ParseRect(value.c_str());
    return RectText(UIRect{r.right, r.top, r.left, r.bottom});
  }
  if (ltr.tag == L"Progress" && name == L"value") {
    const int32_t max = ltr.Get(L"max") ? ParseNumber(ltr.Get(L"max")) : 100;
    const int32_t min = ltr.Get(L"min") ? ParseNumber(ltr.Get(L"min")) : 0;
    return std::to_wstring(max + min - ParseNumber(value.c_str()));
  }
  if (IsImageAttribute(name) && value.find(L"dest='") != std::wstring::npos) {
    const ImageDescription d = ScanDescription(value);
    const UIRect dest = ParseRect(d.items.at(L"dest").c_str());
    const int32_t width = WidthOf(ltr);
    const std::wstring mirrored = RectText(UIRect{width - dest.right, dest.top, width - dest.left, dest.bottom});
    std::wstring result = value;
    const size_t at = result.find(L"dest='") + 6;
    return result.replace(at, result.find(L'\'', at) - at, mirrored);
  }
  return value;
}

// Insets are printed again through ParseRect so that texts which parse alike compare equal.
std::wstring Normalised(const std::wstring& name, const std::wstring& value) {
  return IsInsets(name) ? RectText(ParseRect(value.c_str())) : value;
}

class ProductSkinMirrorTest : public ::testing::TestWithParam<int> {
 protected:
  const WindowSkin& window() const { return kWindows[GetParam()]; }
};

// Both twins are built in each state. Any named control laid out there must sit mirrored within
// the window width, with 2 px of slack across and none up and down; at width 650 a control at
// 620..650 must come out at 0..30. The names and laidOut sets gather across states, so each name
// needs to be laid out in one state only.
TEST_P(ProductSkinMirrorTest, NamedRectanglesMirrorTheirTwins) {
  std::set<std::wstring> names, laidOut;
  for (const SkinState& state : window().states) {
    SCOPED_TRACE(state.label);
    BuiltSkin ltr(FileOf(window(), false), &state);
    BuiltSkin rtl(FileOf(window(), true), &state);
    ASSERT_TRUE(ltr.built() && rtl.built()) << ltr.Problem() << rtl.Problem();
    std::set<std::wstring> ltrNames, rtlNames;
    for (const auto& [name, index] : ltr.markup().named()) ltrNames.insert(name);
    for (const auto& [name, index] : rtl.markup().named()) rtlNames.insert(name);
    EXPECT_EQ(ltrNames, rtlNames) << "the twins carry the same names";
    const int32_t width = window().size.first;
    names.insert(ltrNames.begin(), ltrNames.end());
    for (const std::wstring& name : ltrNames) {
      if (!rtlNames.count(name)) continue;
      const UIRect a = ltr.Pos(name);
      const UIRect b = rtl.Pos(name);
      if (a.IsEmpty() && b.IsEmpty()) continue;  // not laid out in this state
      laidOut.insert(name);
      const bool mirrored = std::abs(b.left - (width - a.right)) <= 2 && std::abs(b.right - (width - a.left)) <= 2 &&
                            a.top == b.top && a.bottom == b.bottom;
      EXPECT_TRUE(mirrored) << Narrow(name) << ": " << Describe(a) << " mirrors into " << Describe(b);
    }
  }
  for (const std::wstring& name : names) EXPECT_EQ(laidOut.count(name), 1u) << Narrow(name) << " is never laid out";
}

// Compares the two markups. Window attributes must be equal, and each font id alike apart from its
// face. For each named element the tag must match, text alignment must mirror where the element
// draws text, and every other attribute must be set in both twins with the mirrored value.
// Progress bars compare bkimage with the other twin's foreimage and the reverse.
TEST_P(ProductSkinMirrorTest, TwinsDifferOnlyByDirectionFaceAndSwappedProgressPictures) {
  BuiltSkin ltr(FileOf(window(), false), nullptr);
  BuiltSkin rtl(FileOf(window(), true), nullptr);
  ASSERT_TRUE(ltr.built() && rtl.built()) << ltr.Problem() << rtl.Problem();
  EXPECT_EQ(ltr.markup().window, rtl.markup().window);
  ASSERT_EQ(ltr.markup().fonts.size(), rtl.markup().fonts.size());
  for (const auto& [id, font] : ltr.markup().fonts) {
    const FontSpec& twin = rtl.markup().fonts.at(id);
    EXPECT_EQ(std::make_tuple(font.size, font.bold, font.isDefault),
              std::make_tuple(twin.size, twin.bold, twin.isDefault))
        << id;
  }
  for (const auto& [name, index] : ltr.markup().named()) {
    SCOPED_TRACE(Narrow(name));
    const MarkupElement& a = ltr.markup().elements[index];
    const MarkupElement* b = rtl.markup().Find(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a.tag, b->tag);
    // std::count gives 0 or 1 here and acts as a bool: a leaf that draws text, Progress excepted.
    const bool drawsText =
        a.tag != L"Progress" && std::count(std::begin(kLeafElements), std::end(kLeafElements), a.tag);
    if (drawsText) {
      EXPECT_EQ(MirroredAlign(AlignOf(a)), AlignOf(*b)) << "text alignment mirrors";
    }
    // The union of both twins' keys, so an attribute set in only one twin reaches the ASSERT below
    // and fails it.
    std::set<std::wstring> attributes;
    for (const auto& [key, value] : a.attributes) attributes.insert(key);
    for (const auto& [key, value] : b->attributes) attributes.insert(key);
    for (const std::wstring& key : attributes) {
      if (key == L"pos" || key == L"align") continue;  // compared as rectangles and above
      std::wstring source = key;
      if (a.tag == L"Progress" && key == L"bkimage") source = L"foreimage";
      if (a.tag == L"Progress" && key == L"foreimage") source = L"bkimage";
      const wchar_t* ltrValue = a.Get(source.c_str());
      const wchar_t* rtlValue = b->Get(key.c_str());
      ASSERT_TRUE(ltrValue && rtlValue) << Narrow(key) << " is set in one twin only";
      EXPECT_EQ(Normalised(key, MirroredValue(a, key, ltrValue)), Normalised(key, rtlValue)) << Narrow(key);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ProductSkinMirrorTest, ::testing::Range(0, 3),
                         [](const auto& info) { return Narrow(kWindows[info.param].file); });

// ---------------------------------------------------------------------------------------------
// Pictures.

// A picture of the skin archive as the toolkit's decoder reads it, RGBA by rows; 0 x 0 (and a
// failure) when it is missing or does not decode.
struct Decoded {
  // Pixels row by row, each uint32_t holding the four RGBA bytes as the decoder wrote them.
  Size size{0, 0};
  std::vector<uint32_t> pixels;
  // Row-major index y · width + x, with no bounds check.
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * size.first + x]; }
};

// Reads the file through the skin archive, checks the eight-byte PNG signature and decodes with
// four channels requested, whatever the file stores. The decoder's buffer is copied and then
// freed. A failed read or decode is recorded as a test failure, and a failed decode returns a 0 ×
// 0 picture.
Decoded Decode(const std::wstring& file) {
  std::string bytes;
  std::wstring error;
  EXPECT_TRUE(ReadSkinFile(file.c_str(), bytes, error)) << Narrow(file) << ": " << Narrow(error);
  EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << Narrow(file) << " is not a PNG";
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (pixels == nullptr) {
    ADD_FAILURE() << Narrow(file) << ": " << stbi_failure_reason();
    return {};
  }
  Decoded picture{{w, h}, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  std::memcpy(picture.pixels.data(), pixels, picture.pixels.size() * 4);
  stbi_image_free(pixels);
  return picture;
}

// Where the part of a nine-grid picture that the toolkit stretches is not the same all along:
// the columns between the left and right insets, the rows between the top and bottom ones (each
// where the insets keep some of the picture out of the stretch). Empty when the corners lie
// inside the insets.
std::string StretchedPartThatVaries(const Decoded& picture, const UIRect& insets) {
  // Compares each column from left + 1 up to w − right − 1 with column left, row by row, then each
  // row from top + 1 with row top. With insets 4 and 4 in a picture 20 wide, columns 5..15 must
  // all equal column 4. An axis whose insets add up to 0 is not checked. The first difference is
  // named, e.g. "column 7", and no difference gives "".
  const auto [w, h] = picture.size;
  if (insets.left + insets.right > 0)
    for (int32_t x = insets.left + 1; x < w - insets.right; ++x)
      for (int32_t y = 0; y < h; ++y)
        if (picture.At(x, y) != picture.At(insets.left, y)) return "column " + std::to_string(x);
  if (insets.top + insets.bottom > 0)
    for (int32_t y = insets.top + 1; y < h - insets.bottom; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (picture.At(x, y) != picture.At(x, insets.top)) return "row " + std::to_string(y);
  return "";
}

// Gathers, from every skin in both directions, each picture drawn and how it is drawn. With corner
// insets the picture is stretched, and its insets must leave at least one middle column (left +
// right < w) and fit its height. With a dest the picture is drawn at its own size inside the
// element's width. Otherwise the element itself must have exactly the picture's size.
TEST(ProductSkinPicturesTest, EveryPictureIsInTheArchiveDecodesAndIsDrawnAtItsOwnSizeAndTwiceIt) {
  std::set<std::wstring> used;
  std::map<std::wstring, Size> sizes;      // of the pictures the skins draw, by archive name
  std::map<std::wstring, UIRect> corners;  // of those the skins stretch by nine-grid insets
  std::set<std::wstring> pictures;         // the archive's
  for (const WindowSkin& window : kWindows) {
    for (bool rightToLeft : {false, true}) {
      BuiltSkin skin(FileOf(window, rightToLeft), nullptr);
      ASSERT_TRUE(skin.built()) << skin.Problem();
      for (const MarkupElement& element : skin.markup().elements) {
        for (const auto& [attribute, value] : element.attributes) {
          if (!IsImageAttribute(attribute)) continue;
          const ImageDescription description = ScanDescription(value);
          SCOPED_TRACE(Narrow(element.file + L" " + attribute + L"=" + value));
          std::wstring file = description.file;
          // Backslashes become slashes for comparing with archive names, while Decode keeps the
          // name as written.
          for (wchar_t& c : file) c = c == L'\\' ? L'/' : c;
          used.insert(file);
          // The assignment stores the size under the normalised name and also yields it for w and
          // h.
          const auto [w, h] = sizes[file] = Decode(description.file).size;
          ASSERT_GT(w, 0);
          // Stretched pictures keep their corners whole; the others are drawn pixel for pixel.
          if (description.items.count(L"corner")) {
            const UIRect corner = corners[file] = ParseRect(description.items.at(L"corner").c_str());
            EXPECT_LT(corner.left + corner.right, w);
            EXPECT_LE(corner.top + corner.bottom, h);
          } else if (description.items.count(L"dest")) {
            const UIRect dest = ParseRect(description.items.at(L"dest").c_str());
            EXPECT_EQ(SizeOf(dest), Size(w, h));
            EXPECT_LE(dest.right, WidthOf(element));
          } else {
            const int32_t height = element.Get(L"pos")
                                       ? ParseRect(element.Get(L"pos")).Height()
                                       : ParseNumber(element.Get(L"height") ? element.Get(L"height") : L"");
            EXPECT_EQ(Size(WidthOf(element), height), Size(w, h)) << "drawn at its own size";
          }
        }
      }
    }
  }
  // Every picture the archive carries is drawn by some skin.
  const std::string bytes = testsupport::ReadFileBytes(encoding::Utf8ToWide(NEXVALE_SKIN_ARCHIVE));
  ArchiveHandle archive = OpenArchive(bytes.data(), static_cast<uint32_t>(bytes.size()), kArchiveSourceMemory);
  ASSERT_NE(archive, nullptr);
  ArchiveEntry count;
  // DescribeEntry with index −1 reports the number of entries in its index field.
  ASSERT_EQ(DescribeEntry(archive, -1, &count), kArchiveOk);
  for (int i = 0; i < count.index; ++i) {
    ArchiveEntry entry;
    ASSERT_EQ(DescribeEntry(archive, i, &entry), kArchiveOk);
    const std::wstring name = entry.name;
    // Only entries under img/ that are not folders count as pictures.
    if (name.rfind(L"img/", 0) == 0 && name.back() != L'/') pictures.insert(name);
  }
  CloseArchive(archive);
  // Every picture has its 2x twin "<stem>@2x.png" for displays scaled to 150 % and more, exactly
  // twice its width and height, and every packed picture is drawn by some skin, a 2x picture
  // through its 1x picture. The toolkit doubles the skins' insets for the 2x picture, so its
  // corners must lie inside the doubled insets as the 1x corners lie inside the insets.
  const std::wstring k2x = L"@2x.png";
  // The default banner stands for the feed's banners, which come at one size and are enlarged
  // smoothly; it has no twin (scripts/make_skin_images.py says why).
  const std::set<std::wstring> withoutTwin = {L"img/default.png"};
  for (const std::wstring& name : pictures) {
    SCOPED_TRACE(Narrow(name));
    const bool twice = name.size() > k2x.size() && name.compare(name.size() - k2x.size(), k2x.size(), k2x) == 0;
    const std::wstring single = twice ? name.substr(0, name.size() - k2x.size()) + L".png" : name;
    EXPECT_EQ(used.count(single), 1u) << "packed but no skin draws it";
    EXPECT_EQ(pictures.count(single), 1u) << "a 2x picture without its 1x picture";
  }
  for (const std::wstring& single : used) {
    SCOPED_TRACE(Narrow(single));
    // A drawn picture's twin name replaces the four-character extension with "@2x.png".
    const std::wstring twin = single.substr(0, single.size() - 4) + k2x;
    if (withoutTwin.count(single) != 0) {
      EXPECT_EQ(pictures.count(twin), 0u) << "a 2x picture of a picture drawn at one size";
      continue;
    }
    if (pictures.count(twin) == 0) {
      ADD_FAILURE() << "no 2x picture";
      continue;
    }
    const Decoded twice = Decode(twin);
    EXPECT_EQ(twice.size, Size(2 * sizes.at(single).first, 2 * sizes.at(single).second));
    // The nine-grid check runs only for stretched pictures whose twin is exactly twice the size,
    // so the doubled insets are measured against a picture of the expected bounds.
    if (corners.count(single) == 0 || twice.size != Size(2 * sizes.at(single).first, 2 * sizes.at(single).second))
      continue;
    const UIRect insets = corners.at(single);
    EXPECT_EQ(StretchedPartThatVaries(Decode(single), insets), "") << "at 1x";
    const UIRect doubled{2 * insets.left, 2 * insets.top, 2 * insets.right, 2 * insets.bottom};
    EXPECT_EQ(StretchedPartThatVaries(twice, doubled), "") << "at 2x, insets doubled";
  }
}

// ---------------------------------------------------------------------------------------------
// Text fit: every text the code sets, and every text a skin carries, in every language.

std::vector<std::vector<std::wstring>> ReadTable(const std::string& relative) {
  // Tab-separated rows of a table in the source tree, skipping empty lines and '#' comments;
  // checking the cell count is left to the caller.
  std::vector<std::vector<std::wstring>> rows;
  std::istringstream lines(testsupport::ReadFileBytes(SourcePath(relative)));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::wstring> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(encoding::Utf8ToWide(cell));
    rows.push_back(cells);
  }
  return rows;
}

// The room "A-B-..." of a wrapped text: A less B less ..., each scaled and rounded on its own.
int32_t WrapRoom(const std::wstring& lengths, const UIScale& scale) {
  // "300-20-10" at a scale gives Px(300) − Px(20) − Px(10), each rounded by Px before subtracting,
  // which can differ from scaling 270 at once. The loop ends once at passes the end after the last
  // part.
  int32_t room = 0;
  for (size_t at = 0; at <= lengths.size();) {
    const size_t end = std::min(lengths.find(L'-', at), lengths.size());
    const int32_t length = scale.Px(ParseNumber(lengths.substr(at, end - at).c_str()));
    room += at == 0 ? length : -length;
    at = end + 1;
  }
  return room;
}

// The text a binding shows: {KEY} filled from the language, the message line shortened.
std::wstring Shown(const LanguageManager& texts, const std::wstring& how, const std::wstring& pattern) {
  // Each "{STR_...}" is replaced by the language's text for the key inside the braces, and text
  // outside braces is kept. For short24, a text over 24 characters keeps its first 24 and gains
  // "...".
  std::wstring text;
  for (size_t at = 0; at < pattern.size();) {
    const size_t open = pattern.find(L"{STR_", at);
    if (open == std::wstring::npos) {
      text += pattern.substr(at);
      break;
    }
    const size_t close = pattern.find(L'}', open);
    text += pattern.substr(at, open - at) + texts.GetLangText(pattern.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  if (how == L"short24" && text.size() > 24) text = text.substr(0, 24) + L"...";
  return text;
}

// The display scales users run: 100, 125, 150 and 200 %. Fonts, controls and paddings are scaled
// apart, each rounded on its own, so a text that fits at one scale may not at another.
const uint32_t kTextFitDpis[] = {96, 120, 144, 192};

// Builds the table of texts each window shows in each of the 14 languages: first the bound texts
// of skin_texts.tsv, then each named element's text attribute, which replaces a binding under the
// same control name. Every row of the measured table must then name a scale users run, match the
// current text and fit the room the skin lays out at that scale. Finally every text must be
// measured at all four scales, with line heights growing with the scale.
TEST(ProductSkinTextFitTest, EveryTextFitsInEveryLanguageAndTheMeasuresAreCurrent) {
  // (window, language, control) -> the text as the program shows it now.
  std::map<std::tuple<std::wstring, std::wstring, std::wstring>, std::wstring> expected;
  const std::wstring config = SourcePath("resources/config/");
  const ini::SectionTable languages = ini::ReadSection(config + L"language.ini", L"Language");
  ASSERT_EQ(languages.size(), 14u);
  const auto bindings = ReadTable("tests/skin_ui/skin_texts.tsv");
  for (const auto& [id, language] : languages) {
    LanguageManager texts;
    texts.Init(config, id);
    ASSERT_EQ(texts.GetLanguage(), language);
    for (const WindowSkin& window : kWindows) {
      for (const auto& row : bindings)
        if (row.at(0) == window.file) expected[{window.file, language, row.at(1)}] = Shown(texts, row.at(2), row.at(3));
      // The skin's direction follows the language's own right-to-left flag.
      BuiltSkin skin(FileOf(window, texts.IsRightToLeft()), nullptr);
      for (const auto& [name, index] : skin.markup().named())
        if (const wchar_t* text = skin.markup().elements[index].Get(L"text"))
          expected[{window.file, language, name}] = text;
    }
  }

  const auto measures = ReadTable("tests/skin_ui/skin_text_widths.tsv");
  std::set<std::tuple<uint32_t, std::wstring, std::wstring, std::wstring>> measured;
  // (window, language, control) -> DPI -> the height of one of its lines
  std::map<std::tuple<std::wstring, std::wstring, std::wstring>, std::map<uint32_t, int32_t>> lineHeights;
  // (file, DPI) -> the skin built at that scale in each of its states
  std::map<std::pair<std::wstring, uint32_t>, std::vector<std::unique_ptr<BuiltSkin>>> built;
  for (const auto& row : measures) {
    // The columns are DPI, window, language, control, font, needed width, line count, height and
    // text.
    ASSERT_EQ(row.size(), 9u);
    const uint32_t dpi = static_cast<uint32_t>(ParseNumber(row[0].c_str()));
    const std::wstring& window = row[1];
    const std::wstring& language = row[2];
    const std::wstring& control = row[3];
    // "name#state": a further text the control shows in that state.
    const std::wstring element = control.substr(0, control.find(L'#'));
    const std::string where = std::to_string(dpi) + " DPI " + Narrow(language + L" " + window + L" " + control);
    ASSERT_EQ(std::count(std::begin(kTextFitDpis), std::end(kTextFitDpis), dpi), 1)
        << where << ": not a scale users run";
    measured.insert({dpi, window, language, control});
    const auto text = expected.find({window, language, control});
    ASSERT_NE(text, expected.end()) << where << " is measured but shows no text";
    // The row's text must equal what the program shows now; a changed text makes the measure
    // stale.
    ASSERT_EQ(row[8], text->second) << where << ": the text changed; run scripts/measure_skin_texts.py";

    // The skin in the first state that lays the control out.
    const WindowSkin* skinWindow = nullptr;
    for (const WindowSkin& w : kWindows) skinWindow = window == w.file ? &w : skinWindow;
    ASSERT_NE(skinWindow, nullptr);
    // Only rows for Arabic are checked against the right-to-left twin here.
    const std::wstring file = FileOf(*skinWindow, language == L"Arabic");
    const UIScale scale(dpi);
    // Each file is built once per DPI, in every state, and kept for later rows.
    auto& states = built[{file, dpi}];
    if (states.empty())
      for (const SkinState& state : skinWindow->states)
        states.push_back(std::make_unique<BuiltSkin>(file, &state, scale));
    BuiltSkin* skin = nullptr;
    for (auto& s : states)
      if (!skin && s->manager().FindControl(element.c_str()) && !s->Pos(element).IsEmpty()) skin = s.get();
    ASSERT_NE(skin, nullptr) << where << " is never laid out";

    const MarkupElement* markup = skin->markup().Find(element);
    const FontSpec font = skin->markup().FontOf(*markup);
    EXPECT_EQ(row[4], font.Describe()) << where << ": measured in another font";
    const UIRect room = skin->TextRect(element);
    const int32_t need = ParseNumber(row[5].c_str());
    const int32_t height = ParseNumber(row[7].c_str());
    // A line is taller than the font's size; a shorter one was measured at another scale.
    const int32_t lines = ParseNumber(row[6].c_str());
    // A text of n lines is at least n times the scaled font size high; anything less was measured
    // at another scale.
    EXPECT_GE(height, lines * scale.Px(font.size)) << where << ": measured at another scale";
    // height / lines is the integer line height, kept per DPI for the check after the loop.
    if (lines > 0) lineHeights[{window, language, control}][dpi] = height / lines;
    EXPECT_LE(need, room.Width()) << where << " needs " << need << " px, has " << room.Width() << ": "
                                  << Narrow(row[8]);
    EXPECT_LE(height, room.Height()) << where << " needs " << height << " px high, has " << room.Height();
    // For a wrapped binding, the room's width must equal the widths after "wrap=", scaled, so the
    // text was wrapped at the width the skin gives it.
    for (const auto& binding : bindings) {
      if (binding[0] == window && binding[1] == control && binding[2].rfind(L"wrap=", 0) == 0) {
        EXPECT_EQ(WrapRoom(binding[2].substr(5), scale), room.Width()) << where << " was wrapped at another width";
      }
    }
  }
  for (const auto& [key, text] : expected) {
    const auto& [window, language, control] = key;
    for (const uint32_t dpi : kTextFitDpis)
      EXPECT_EQ(measured.count({dpi, window, language, control}), 1u)
          << dpi << " DPI " << Narrow(language + L" " + window + L" " + control)
          << " is not measured; run scripts/measure_skin_texts.py";
    // The font grows with the scale, and its lines with it: equal lines are one scale's font.
    std::map<uint32_t, int32_t>& heights = lineHeights[key];
    // Between consecutive scales, a line at the larger DPI must be strictly taller than at the
    // smaller one, for texts measured at both.
    for (size_t i = 1; i < std::size(kTextFitDpis); ++i) {
      const uint32_t smaller = kTextFitDpis[i - 1], larger = kTextFitDpis[i];
      if (heights.count(smaller) && heights.count(larger))
        EXPECT_LT(heights[smaller], heights[larger])
            << Narrow(language + L" " + window + L" " + control) << ": a line is as high at " << larger << " DPI as at "
            << smaller << "; measured at another scale";
    }
  }
}

}  // namespace
