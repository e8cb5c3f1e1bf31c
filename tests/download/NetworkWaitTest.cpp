// When a download counts as waiting for the network, and how long it waited: no clock but the
// one the test hands over.

#include <gtest/gtest.h>

#include "download/NetworkWait.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Change = NetworkWait::Change;

TEST(NetworkWait, BeginsAfterTheThresholdWithoutBytesAndEndsWithTheNextOnes) {
  const NetworkWait::Clock::time_point start{};
  struct Step {
    milliseconds at;
    std::int64_t bytes;
    Change change;
  };
  // Polls every 800 ms: bytes until 2.4 s, then nothing until 75.2 s.
  const Step steps[] = {
      {milliseconds(0), 0, Change::kNone},          // the watch starts, nothing yet
      {milliseconds(800), 4096, Change::kNone},     // bytes
      {milliseconds(2400), 9000, Change::kNone},    // the last bytes before the outage
      {milliseconds(12000), 9000, Change::kNone},   // 9.6 s without bytes
      {milliseconds(12400), 9000, Change::kBegan},  // 10 s
      {milliseconds(13200), 9000, Change::kNone},   // said once
      {milliseconds(75200), 9001, Change::kEnded},  // bytes again
      {milliseconds(76000), 9001, Change::kNone},
  };
  NetworkWait wait;
  for (const Step& step : steps) {
    EXPECT_EQ(wait.Observe(step.bytes, start + step.at), step.change) << step.at.count() << " ms";
    EXPECT_EQ(wait.waiting(),
              step.change == Change::kBegan || (step.at > milliseconds(12400) && step.at < milliseconds(75200)))
        << step.at.count() << " ms";
  }
  EXPECT_EQ(wait.waited(), seconds(72));  // from the last byte at 2.4 s to the first at 75.2 s

  // A transfer that never got a byte waits too: the probe of an unreachable server.
  NetworkWait silent;
  EXPECT_EQ(silent.Observe(0, start), Change::kNone);
  EXPECT_EQ(silent.Observe(0, start + seconds(10)), Change::kBegan);
}

}  // namespace
