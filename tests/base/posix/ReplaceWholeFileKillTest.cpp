// A process killed while it replaces a file leaves the old content or the new one whole: a
// child rewrites a file of 256 KiB over and over with alternating contents, and is killed at
// random moments. A rewrite in place leaves a file cut short.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "base/FileOps.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(FileOps, AProcessKilledWhileReplacingAFileLeavesOneWholeContent) {
  testsupport::TempFolder folder(L"replace-kill");
  const std::wstring path = folder.path() + L"state.cfg";
  const std::string first(256 << 10, 'a');
  const std::string second((256 << 10) - 4096, 'b');  // a torn rewrite is shorter than either
  ASSERT_FALSE(fileops::ReplaceWholeFile(path, first));

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  for (int kill = 0; kill < 12; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int round = 0;; ++round) fileops::ReplaceWholeFile(path, round % 2 ? first : second);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string left = testsupport::ReadFileBytes(path);
    EXPECT_TRUE(left == first || left == second) << "kill " << kill << " left " << left.size() << " bytes";
  }
}

}  // namespace
