// Whole-file reads and writes, renames, copies, removal and folder creation through the system
// calls of each build.

#include <gtest/gtest.h>

#include "base/FileOps.h"
#include "base/PathText.h"
#include "tests/support/TestFiles.h"

namespace {

using fileops::CopyReplacing;
using fileops::CreateFolders;
using fileops::Exists;
using fileops::ReadFileStart;
using fileops::ReadStep;
using fileops::ReadWholeFile;
using fileops::RemoveFile;
using fileops::RenameReplacing;
using fileops::ReplaceWholeFile;
using fileops::WriteWholeFile;
using fileops::platform::IsFolder;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// A Failure tests true when the operation failed, so ASSERT_FALSE here means success. The path
// mixes separators, a doubled slash and a trailing one.
TEST(FileOps, CreateFoldersMakesEveryMissingFolderAndStopsAtAFileInTheWay) {
  TempFolder folder(L"folders \u00e9");
  // The build's separator and '/', a doubled one and a trailing one, as path texts may hold them.
  ASSERT_FALSE(CreateFolders(folder.path() + L"a" + pathtext::kSeparator + L"b//c/"));
  EXPECT_TRUE(IsFolder(folder.path() + L"a/b/c"));
  EXPECT_FALSE(CreateFolders(folder.path() + L"a/b/c")) << "an existing folder is success";

  WriteFileBytes(folder.path() + L"file", "kept");
  // A regular file on the path stops creation below it and at its own name. The later read shows
  // its content is untouched.
  const fileops::Failure below = CreateFolders(folder.path() + L"file/sub/deeper");
  EXPECT_TRUE(below) << "a file where a folder belongs";
  const fileops::Failure itself = CreateFolders(folder.path() + L"file");
  EXPECT_TRUE(itself);
  EXPECT_EQ(ReadFileBytes(folder.path() + L"file"), "kept");
  // An empty path is reported as a failure.
  EXPECT_TRUE(CreateFolders(L""));
}

TEST(FileOps, WriteWholeFileReplacesTheContentOrSaysWhyNot) {
  TempFolder folder(L"write");
  const std::wstring path = folder.path() + L"data.bin";
  WriteFileBytes(path, "an older and longer content");
  // An embedded zero, CR/LF and 0xFF check that bytes are written untranslated. The new content is
  // shorter than the old, so the read-back shows the file was truncated.
  const std::string bytes("new\0\r\n\xff", 7);
  ASSERT_FALSE(WriteWholeFile(path, bytes));
  EXPECT_EQ(ReadFileBytes(path), bytes);
  ASSERT_FALSE(WriteWholeFile(path, ""));
  EXPECT_EQ(ReadFileBytes(path), "");

  // A missing parent folder is a failure with explanatory text; WriteWholeFile creates no folders.
  const fileops::Failure missingFolder = WriteWholeFile(folder.path() + L"missing/data.bin", "x");
  EXPECT_FALSE(missingFolder.text.empty());
  ASSERT_FALSE(CreateFolders(folder.path() + L"taken"));
  EXPECT_TRUE(WriteWholeFile(folder.path() + L"taken", "x")) << "a folder is not overwritten";
  EXPECT_TRUE(IsFolder(folder.path() + L"taken"));
}

// The new content arrives whole under the name, and nothing is left beside it either way.
TEST(FileOps, ReplaceWholeFileLeavesTheNewFileOrTheOldOne) {
  TempFolder folder(L"replace");
  const std::wstring path = folder.path() + L"data.ini";
  WriteFileBytes(path, "an older and longer content");
  // Replacing goes through a temporary file beside the target; a missing parent folder or a folder
  // target fails.
  ASSERT_FALSE(ReplaceWholeFile(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
  ASSERT_FALSE(CreateFolders(folder.path() + L"taken"));
  EXPECT_TRUE(ReplaceWholeFile(folder.path() + L"taken", "x")) << "a folder is not replaced";
  EXPECT_TRUE(ReplaceWholeFile(folder.path() + L"missing/data.ini", "x"));
  // The temporary name is the path plus "." plus the process id plus ".part", e.g.
  // "data.ini.1234.part" for process 1234.
  const std::wstring part = L"." + std::to_wstring(fileops::platform::ProcessId()) + L".part";
  // No temporary file is left, whether the replace succeeded or a folder target refused it.
  EXPECT_FALSE(testsupport::PathExists(path + part));
  EXPECT_FALSE(testsupport::PathExists(folder.path() + L"taken" + part));
}

TEST(FileOps, RenameReplacesAnExistingTargetAndReportsAMissingSource) {
  TempFolder folder(L"rename");
  WriteFileBytes(folder.path() + L"from", "new");
  WriteFileBytes(folder.path() + L"to", "old and longer");
  // The longer existing target is replaced whole, and the source name no longer exists.
  ASSERT_FALSE(RenameReplacing(folder.path() + L"from", folder.path() + L"to"));
  EXPECT_EQ(ReadFileBytes(folder.path() + L"to"), "new");
  EXPECT_FALSE(testsupport::PathExists(folder.path() + L"from"));

  // The source is already gone, so this rename fails and creates nothing at the new name.
  EXPECT_TRUE(RenameReplacing(folder.path() + L"from", folder.path() + L"elsewhere"));
  EXPECT_FALSE(testsupport::PathExists(folder.path() + L"elsewhere"));
}

TEST(FileOps, ReadWholeFileReturnsEveryByteOrTheStepThatFailed) {
  TempFolder folder(L"read \u00e9");
  const std::wstring path = folder.path() + L"data \u00e9.bin";
  // More than one read of the portable build's and larger than a small buffer would take.
  std::string content("\0\r\n\xff\x1a", 5);
  while (content.size() < 300000) content += content;
  WriteFileBytes(path, content);
  // "stale" shows the output is replaced rather than appended to.
  std::string bytes = "stale";
  ASSERT_FALSE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, content);
  ASSERT_FALSE(ReadWholeFile(path, bytes, content.size())) << "a limit equal to the size is met";
  EXPECT_EQ(bytes, content);

  // A limit one byte below the size fails as kTooLarge with code 0 and empties the bytes, so a
  // caller never keeps a partial read.
  const fileops::ReadFailure large = ReadWholeFile(path, bytes, content.size() - 1);
  ASSERT_TRUE(large);
  EXPECT_EQ(large.step, ReadStep::kTooLarge);
  EXPECT_EQ(large.code, 0) << "not the system's failure";
  EXPECT_TRUE(bytes.empty());

  // A missing file fails at the open step and carries the system's nonzero code.
  const fileops::ReadFailure missing = ReadWholeFile(folder.path() + L"missing", bytes);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing.step, ReadStep::kOpen);
  EXPECT_NE(missing.code, 0) << missing.text;
  ASSERT_FALSE(CreateFolders(folder.path() + L"folder"));
  // Opening a folder for reading is reported as a failure.
  EXPECT_TRUE(ReadWholeFile(folder.path() + L"folder", bytes)) << "a folder is not a file";

  // An empty file reads as success with no bytes.
  WriteFileBytes(path, "");
  ASSERT_FALSE(ReadWholeFile(path, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(FileOps, ReadFileStartStopsAtTheCountOrTheEnd) {
  TempFolder folder(L"start");
  const std::wstring path = folder.path() + L"progress";
  WriteFileBytes(path, "0123456789abc");
  std::string bytes;
  // At most the count is read. A count past the end returns the whole file, and a missing file
  // fails and leaves bytes empty.
  ASSERT_FALSE(ReadFileStart(path, 10, bytes));
  EXPECT_EQ(bytes, "0123456789");
  ASSERT_FALSE(ReadFileStart(path, 100, bytes));
  EXPECT_EQ(bytes, "0123456789abc");
  EXPECT_TRUE(ReadFileStart(folder.path() + L"missing", 10, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(FileOps, CopyRemoveAndExistsReportWhatTheSystemDid) {
  TempFolder folder(L"copy");
  const std::wstring source = folder.path() + L"source";
  // The copy is longer than the old target, and the source must keep its content afterwards.
  const std::string content(200000, '\x5a');
  WriteFileBytes(source, content);
  WriteFileBytes(folder.path() + L"target", "old and longer than nothing");
  ASSERT_FALSE(CopyReplacing(source, folder.path() + L"target"));
  EXPECT_EQ(ReadFileBytes(folder.path() + L"target"), content);
  EXPECT_EQ(ReadFileBytes(source), content);
  // Copying from a missing source fails and creates no target.
  EXPECT_TRUE(CopyReplacing(folder.path() + L"missing", folder.path() + L"other"));
  EXPECT_FALSE(Exists(folder.path() + L"other"));

  EXPECT_TRUE(Exists(source));
  ASSERT_FALSE(RemoveFile(source));
  EXPECT_FALSE(Exists(source));
  EXPECT_FALSE(RemoveFile(source)) << "a file already gone is what was wanted";
  // Removing a file inside a missing folder also counts as success.
  EXPECT_FALSE(RemoveFile(folder.path() + L"no folder/file"));
  ASSERT_FALSE(CreateFolders(folder.path() + L"folder"));
  EXPECT_TRUE(Exists(folder.path() + L"folder"));
  // Exists is true for the folder, but RemoveFile refuses it with a nonzero system code and leaves
  // it in place.
  const fileops::Failure folderRemoval = RemoveFile(folder.path() + L"folder");
  EXPECT_TRUE(folderRemoval) << "a folder is not removed as a file";
  EXPECT_NE(folderRemoval.code, 0);
  EXPECT_TRUE(IsFolder(folder.path() + L"folder"));
}

}  // namespace
