/*
 * Exercises the skin XML reader CXmlDocument and its node view CXmlNode: the forms it tolerates
 * (comments, entities, an unclosed root at the end of text), the exact message and location it
 * reports for malformed text, its limits on attributes, nesting depth and file size, and how its
 * element table grows. Text reaches a document through the constructor, Load, LoadFromMem (UTF-8
 * or UTF-16 with a byte-order mark) or LoadFromFile, which looks in the resource folder or in a
 * registered ZIP skin archive. A failed load leaves GetRoot invalid and GetLastErrorMessage set.
 * The archive and resource path are set by free functions and persist between documents, so the
 * SkinFileTest fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Encoding.h"
#include "skin_ui/core/SkinArchive.h"
#include "skin_ui/core/XmlDocument.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ZipBuilder.h"

namespace {

using namespace SkinUI;
using testsupport::ZipBuilder;

// Turns a null pointer into a visible marker, so an absent value fails the comparison instead of
// building a std::wstring from null, which is undefined.
std::wstring Str(const wchar_t* text) { return text ? text : L"<null>"; }

TEST(XmlDocumentTest, CommentedOutLayoutIsSkippedWithItsAttributesAndChildren) {
  // The whole commented-out HorizontalLayout, with its nested Option and Label, must vanish; none
  // of its attributes may end up on a real node.
  CXmlDocument doc(
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      L"<Window size=\"540,246\">\n"
      L"  <!--<HorizontalLayout name=\"old\" height=\"20\">\n"
      L"    <Option name=\"dot1\" selected=\"true\"/><Label text=\"x\"></Label>\n"
      L"  </HorizontalLayout>-->\n"
      L"  <Control name=\"kept\"/>\n"
      L"</Window>");
  const CXmlNode root = doc.GetRoot();
  ASSERT_TRUE(root.IsValid()) << doc.GetLastErrorMessage();
  EXPECT_EQ(Str(root.GetName()), L"Window");
  // The first child is the Control, which shows that the commented block produced no element.
  const CXmlNode child = root.GetFirstChild();
  EXPECT_EQ(Str(child.GetName()), L"Control");
  EXPECT_EQ(Str(child.GetAttributeValue(L"name")), L"kept");
  EXPECT_FALSE(child.GetNextSibling().IsValid());
  // EXPECT_EQ on wchar_t pointers compares addresses, so the parent must resolve to the very
  // element the root names, not to a copy of its name.
  EXPECT_EQ(child.GetParent().GetName(), root.GetName());
}

TEST(XmlDocumentTest, CommentEndsAtTheFirstArrow) {
  // The comment ends at the first "->", so " b -->" is left over as ordinary text where a start
  // tag is expected.
  CXmlDocument doc(L"<Window><!-- a -> b --><Control/></Window>");
  EXPECT_FALSE(doc.GetRoot().IsValid());
  EXPECT_EQ(doc.GetLastErrorMessage(), L"Expected start tag");
  // The location is the rest of the input from the point where parsing stopped.
  EXPECT_EQ(doc.GetLastErrorLocation(), L"b --><Control/></Window>");
}

TEST(XmlDocumentTest, EntitiesWhitespaceAndAttributesAfterShortenedValues) {
  // Known entities are decoded; the unknown "&copy;" and the unterminated "&amp" at the end of a
  // value are kept as written. Decoding makes values shorter than their source, yet the attribute
  // after them must still be read.
  CXmlDocument doc(
      L"<Window>"
      L"<Button text=\"Install &gt;&gt;\" odd=\"R&amp;D &copy; &amp\" name=\"b\" />"
      L"<Text>  two  spaces &lt;b&gt;&quot;&apos;  </Text>"
      L"</Window>");
  const CXmlNode button = doc.GetRoot().GetFirstChild();
  ASSERT_TRUE(button.IsValid()) << doc.GetLastErrorMessage();
  EXPECT_EQ(button.GetAttributeCount(), 3);
  EXPECT_EQ(Str(button.GetAttributeValue(L"text")), L"Install >>");
  EXPECT_EQ(Str(button.GetAttributeValue(L"odd")), L"R&D &copy; &amp");
  EXPECT_EQ(Str(button.GetAttributeName(2)), L"name");
  EXPECT_EQ(Str(button.GetAttributeValue(2)), L"b");
  // An index past the last attribute gives an empty string, not null; Str would print "<null>" for
  // null.
  EXPECT_EQ(Str(button.GetAttributeValue(3)), L"");
  EXPECT_EQ(Str(button.GetValue()), L"");
  // Text content keeps its leading, trailing and doubled spaces.
  EXPECT_EQ(Str(button.GetNextSibling().GetValue()), L"  two  spaces <b>\"'  ");
}

TEST(XmlDocumentTest, SpaceAroundEqualsAndAttributeValueIntoABuffer) {
  // Spaces on either side of the equals sign are accepted.
  CXmlDocument doc(L"<Control borderround =  \"2,2\" name=\"abcdef\"/>");
  const CXmlNode node = doc.GetRoot();
  ASSERT_TRUE(node.IsValid()) << doc.GetLastErrorMessage();
  EXPECT_EQ(Str(node.GetAttributeValue(L"borderround")), L"2,2");
  // The buffer is pre-filled with 'x', so a missing terminator would show up in the string.
  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  // Reports success even when the value is cut to fit: "abcdef" becomes "abc" in a buffer of 4.
  EXPECT_TRUE(node.GetAttributeValue(L"name", buffer, 4));
  EXPECT_EQ(std::wstring(buffer), L"abc");  // three characters and the terminator
  // Attribute names are matched case-sensitively, so "Name" finds nothing.
  EXPECT_FALSE(node.GetAttributeValue(L"Name", buffer, 4));
  // A default-constructed node answers null to every query.
  EXPECT_EQ(CXmlNode().GetAttributeValue(0), nullptr);
  EXPECT_EQ(CXmlNode().GetName(), nullptr);
}

TEST(XmlDocumentTest, OnlySixtyFourAttributesOfAnElementAreSeen) {
  std::wstring text = L"<Control";
  // Builds attributes a1="1" through a65="65".
  for (int i = 1; i <= 65; ++i) text += L" a" + std::to_wstring(i) + L"=\"" + std::to_wstring(i) + L"\"";
  text += L"/>";
  CXmlDocument doc(text.c_str());
  const CXmlNode node = doc.GetRoot();
  ASSERT_TRUE(node.IsValid()) << doc.GetLastErrorMessage();
  // Only the first 64 are kept; the 65th is dropped without failing the load.
  EXPECT_EQ(node.GetAttributeCount(), 64);
  EXPECT_EQ(Str(node.GetAttributeValue(L"a64")), L"64");
  EXPECT_EQ(node.GetAttributeValue(L"a65"), nullptr);
}

TEST(XmlDocumentTest, UnclosedRootAtTheVeryEndLoads) {
  // The input stops inside an unclosed Label and an unclosed root; the load still succeeds, and
  // the Label's text runs to the end.
  CXmlDocument doc(L"<Window size=\"1,2\">\n  <Control name=\"a\"/>\n  <Label>open text");
  const CXmlNode root = doc.GetRoot();
  ASSERT_TRUE(root.IsValid()) << doc.GetLastErrorMessage();
  EXPECT_EQ(Str(root.GetAttributeValue(L"size")), L"1,2");
  // The second child of the root is the Label.
  EXPECT_EQ(Str(root.GetFirstChild().GetNextSibling().GetValue()), L"open text");
}

TEST(XmlDocumentTest, ErrorsLeaveNoDocument) {
  struct Case {
    const wchar_t* text;
    const wchar_t* message;
  } cases[] = {
      {L"<Window><A></B></Window>", L"Unmatched closing tag"},
      {L"<Window><A></A ></Window  >", nullptr},
      {L"<Window><A></Ab></Window>", L"Unmatched closing tag"},
      {L"<Window></Window x>", L"Unmatched closing tag"},
      {L"text<Window/>", L"Expected start tag"},
      {L"<Window><A><B/>", L"Expected start tag"},
      {L"<Window><A><B>text", L"Expected end-tag start"},
      {L"<Window", L"Error parsing element name"},
      {L"<Window a='1'/>", L"Expected attribute value"},
      {L"<Window a=\"1/>", L"Error while parsing attribute string"},
      {L"<Window a/>", L"Error while parsing attributes"},
      {L"<Window -a=\"1\"/>", L"Error while parsing attributes"},
      {L"<Window / >", L"Expected start-tag closing"},
      {L"<Window a=\"1\"", L"Expected start-tag closing"},
  };
  for (const Case& c : cases) {
    CXmlDocument doc(c.text);
    // A null message marks a case that must load: spaces before '>' in a closing tag are accepted.
    if (!c.message) {
      EXPECT_TRUE(doc.GetRoot().IsValid()) << Str(c.text) << ": " << doc.GetLastErrorMessage();
      continue;
    }
    EXPECT_FALSE(doc.GetRoot().IsValid()) << Str(c.text);
    EXPECT_EQ(doc.GetLastErrorMessage(), c.message) << Str(c.text);
  }
}

TEST(XmlDocumentTest, DeepNestingIsRefusedAndLongErrorLocationsAreCut) {
  std::wstring deep;
  // 1000 nested open tags reach the depth limit before the end of the text.
  for (int i = 0; i < 1000; ++i) deep += L"<A>";
  CXmlDocument doc(deep.c_str());
  EXPECT_FALSE(doc.GetRoot().IsValid());
  EXPECT_EQ(doc.GetLastErrorMessage(), L"Elements nested too deeply");
  // The reported location is cut to 49 characters, not the whole remaining input.
  EXPECT_EQ(doc.GetLastErrorLocation().size(), 49u);
}

TEST(XmlDocumentTest, ElementTableGrowsByHalfPlusFiveHundred) {
  std::wstring text = L"<Window>";
  // Together with the root this makes 601 elements, more than the initial 500 slots.
  for (int i = 0; i < 600; ++i) text += L"<C/>";
  text += L"</Window>";
  CXmlDocument doc(text.c_str());
  ASSERT_TRUE(doc.GetRoot().IsValid());
  // One growth step, 500 + 500/2 + 500 = 1250, is enough for 601 elements.
  EXPECT_EQ(doc.GetElementCapacity(), 500u + 250u + 500u);
}

TEST(XmlDocumentTest, MemoryEncodings) {
  // The UTF-8 byte-order mark is followed by é encoded as C3 A9.
  const std::string utf8 = "\xEF\xBB\xBF<Label text=\"\xC3\xA9t\xC3\xA9\"/>";
  // FF FE marks little-endian UTF-16.
  std::string le = "\xFF\xFE" + encoding::WideToUtf16Le(L"<Label text=\"\u00e9t\u00e9\"/>");
  std::string be = le;
  be[0] = '\xFE';
  be[1] = '\xFF';
  // Big-endian is made from the little-endian bytes by swapping the mark to FE FF and swapping
  // each code unit's two bytes.
  for (size_t i = 2; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
  struct Case {
    std::string bytes;
    int encoding;
  } cases[] = {{utf8, kXmlEncodingUtf8}, {le, kXmlEncodingUtf16}, {be, kXmlEncodingUtf16}};
  for (const Case& c : cases) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFromMem(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.encoding))
        << doc.GetLastErrorMessage();
    EXPECT_EQ(Str(doc.GetRoot().GetAttributeValue(L"text")), L"\u00e9t\u00e9");
  }
  CXmlDocument doc;
  const std::string noMark = le.substr(2);
  // UTF-16 bytes without a byte-order mark are refused.
  EXPECT_FALSE(doc.LoadFromMem(reinterpret_cast<const uint8_t*>(noMark.data()), noMark.size(), kXmlEncodingUtf16));
}

// Reads everything a node offers, recursively; returns the number of elements seen.
int WalkAll(const CXmlNode& node, int depth = 0) {
  int seen = 0;
  // Walks the sibling chain; children are reached through the recursion below.
  for (CXmlNode n = node; n.IsValid(); n = n.GetNextSibling()) {
    ++seen;
    EXPECT_NE(n.GetName(), nullptr);
    EXPECT_NE(n.GetValue(), nullptr);
    EXPECT_LE(n.GetAttributeCount(), CXmlNode::kMaxAttributes);
    for (int i = 0; i < n.GetAttributeCount(); ++i) {
      EXPECT_NE(std::wstring(n.GetAttributeName(i)), L"");
      // Each listed attribute name must also be found when it is looked up by name.
      EXPECT_EQ(n.GetAttributeValue(n.GetAttributeName(i)) != nullptr, true);
      (void)wcslen(n.GetAttributeValue(i));
    }
    // Recursion stops at depth 64, which limits how deep the walk itself goes.
    if (depth < 64) seen += WalkAll(n.GetFirstChild(), depth + 1);
  }
  return seen;
}

TEST(XmlDocumentTest, EveryTruncationAndMarkupCharacterInEveryPlaceIsHandled) {
  const std::wstring skin =
      L"<?xml version=\"1.0\"?><Window size=\"278,131\" caption=\"0,0,0,30\">"
      L"<!-- <Label text=\"old\"/> --><Font id=\"0\" name=\"Tahoma\" size=\"12\"/>"
      L"<VerticalLayout inset=\"1,1,1,1\"><Button text=\"Yes &gt;&gt;\" tooltip=\"a&amp;b\"/>"
      L"<Text>two &lt;lines&gt;</Text><Control/></VerticalLayout></Window>";
  // Characters that carry meaning in markup, written over each position of the skin.
  const wchar_t marks[] = {L'<', L'>', L'/', L'"', L'=', L'&', L' ', L'!', L'?', L'-'};
  int loaded = 0;
  // A failed load must leave no root and a non-empty message; a successful one is read in full by
  // WalkAll.
  auto check = [&loaded](const std::wstring& text) {
    CXmlDocument doc;
    const bool ok = doc.Load(text.c_str());
    if (!ok) {
      EXPECT_FALSE(doc.GetRoot().IsValid());
      EXPECT_FALSE(doc.GetLastErrorMessage().empty()) << text;
      return;
    }
    ++loaded;
    WalkAll(doc.GetRoot());
  };
  // Every prefix from the empty string up to the full skin, so each possible truncation point is
  // tried.
  for (size_t length = 0; length <= skin.size(); ++length) check(skin.substr(0, length));
  for (size_t i = 0; i < skin.size(); ++i) {
    for (wchar_t mark : marks) {
      std::wstring mutated = skin;
      // One character is replaced at a time, giving ten variants for each position.
      mutated[i] = mark;
      check(mutated);
    }
  }
  // The untouched skin and the many harmless changes load; the walk found no fault in them.
  EXPECT_GT(loaded, 100);
}

// Skin files read from disk or from the skin archive.
class SkinFileTest : public ::testing::Test {
 protected:
  // Clears the resource path and any archive a test registered, so later tests start without them.
  void TearDown() override { ResetSkinSource(); }
  testsupport::TempFolder folder_{L"skin"};
};

// A valid skin of exactly `size` bytes.
std::string SkinOfSize(size_t size) {
  // "<Window>" is 8 bytes and "</Window>" 9, so `size` must be at least 17 or the subtraction
  // wraps around.
  std::string text = "<Window>";
  const std::string tail = "</Window>";
  text.append(size - text.size() - tail.size(), ' ');
  return text + tail;
}

TEST_F(SkinFileTest, FourMebibytesLoadFromDiskAndArchiveOneByteMoreDoesNot) {
  const std::string exact = SkinOfSize(CXmlDocument::kMaxSkinFileSize);
  const std::string over = SkinOfSize(CXmlDocument::kMaxSkinFileSize + 1);
  testsupport::WriteFileBytes(folder_.path() + L"exact.xml", exact);
  testsupport::WriteFileBytes(folder_.path() + L"over.xml", over);
  testsupport::WriteFileBytes(folder_.path() + L"empty.xml", "");
  SetSkinResourcePath(folder_.path().c_str());

  // The second pass registers an archive that holds the same two files, so the size limit is
  // checked for archive entries as well as for disk files.
  for (int fromArchive = 0; fromArchive < 2; ++fromArchive) {
    if (fromArchive) {
      const std::string zip = ZipBuilder().File("exact.xml", exact).File("over.xml", over).Build();
      ASSERT_TRUE(SetSkinArchiveMemory(zip.data(), zip.size()));
    }
    CXmlDocument doc;
    EXPECT_TRUE(doc.LoadFromFile(L"exact.xml")) << doc.GetLastErrorMessage();
    EXPECT_FALSE(doc.LoadFromFile(L"over.xml"));
    EXPECT_EQ(doc.GetLastErrorMessage(), L"File too large");
    // A failed load also drops the root from the earlier successful load of exact.xml.
    EXPECT_FALSE(doc.GetRoot().IsValid());
  }
}

TEST_F(SkinFileTest, DiskErrors) {
  testsupport::WriteFileBytes(folder_.path() + L"empty.xml", "");
  SetSkinResourcePath(folder_.path().c_str());
  CXmlDocument doc;
  EXPECT_FALSE(doc.LoadFromFile(L"empty.xml"));
  EXPECT_EQ(doc.GetLastErrorMessage(), L"File is empty");
  EXPECT_FALSE(doc.LoadFromFile(L"missing.xml"));
  // A missing file gives a different message from an empty one.
  EXPECT_EQ(doc.GetLastErrorMessage(), L"Error opening file");
}

TEST_F(SkinFileTest, BackslashAndSlashPathsReachTheSameArchiveEntry) {
  // Holds a folder entry and an empty entry stored without compression next to a compressed file.
  const std::string zip = ZipBuilder()
                              .Folder("skin/")
                              .File("skin/home.xml", "<Window><Control name=\"home\"/></Window>")
                              .File("skin/empty.xml", "", ZipBuilder::Method::kStored)
                              .Build();
  ASSERT_TRUE(SetSkinArchiveMemory(zip.data(), zip.size()));
  // An archive given from memory is reported under the name "membuffer".
  EXPECT_EQ(GetSkinArchiveName(), L"membuffer");
  // A second archive does not replace the first one.
  const std::string other = ZipBuilder().File("other.xml", "<Window/>").Build();
  EXPECT_TRUE(SetSkinArchiveMemory(other.data(), other.size()));

  // Backslashes, forward slashes and differing letter case all reach the same entry.
  for (const wchar_t* name : {L"skin\\home.xml", L"skin/home.xml", L"SKIN\\Home.XML"}) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(name)) << Str(name) << ": " << doc.GetLastErrorMessage();
    EXPECT_EQ(Str(doc.GetRoot().GetFirstChild().GetAttributeValue(L"name")), L"home") << Str(name);
  }
  CXmlDocument doc;
  // other.xml is not found, which shows the first archive stayed in place.
  EXPECT_FALSE(doc.LoadFromFile(L"other.xml"));
  EXPECT_EQ(doc.GetLastErrorMessage(), L"Could not find ziped file");
  // An empty archive entry gives the same message as an empty file on disk.
  EXPECT_FALSE(doc.LoadFromFile(L"skin/empty.xml"));
  EXPECT_EQ(doc.GetLastErrorMessage(), L"File is empty");
}

TEST_F(SkinFileTest, ArchiveFileOnDiskCachedOrOpenedPerLookup) {
  const std::string zip = ZipBuilder().File("main.xml", "<Window/>").Build();
  testsupport::WriteFileBytes(folder_.path() + L"skin.zip", zip);
  SetSkinResourcePath(folder_.path().c_str());
  // The archive on disk must serve lookups both when cached and when reopened for each lookup.
  for (bool cached : {true, false}) {
    SetSkinArchiveCached(cached);
    ASSERT_TRUE(SetSkinArchiveFile(L"skin.zip"));
    CXmlDocument doc;
    EXPECT_TRUE(doc.LoadFromFile(L"main.xml")) << doc.GetLastErrorMessage();
  }
  SetSkinArchiveCached(false);
  ASSERT_TRUE(SetSkinArchiveFile(L"missing.zip"));  // not opened until a lookup
  CXmlDocument doc;
  EXPECT_FALSE(doc.LoadFromFile(L"main.xml"));
  // Registering the missing archive succeeded; the failure only surfaces when a file is looked up.
  EXPECT_EQ(doc.GetLastErrorMessage(), L"Error opening zip file");
}

}  // namespace
