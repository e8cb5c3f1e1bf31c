#pragma once
// Whether a download is waiting for the network: nothing has arrived for kNetworkWaitSeconds
// while the transfer runs. The download itself keeps retrying; this only tells the person
// watching it why the bar stands still, and when bytes flow again, how long it waited.

#include <chrono>
#include <cstdint>

// How long without a byte counts as waiting.
inline constexpr int kNetworkWaitSeconds = 10;

class NetworkWait {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Change { kNone, kBegan, kEnded };

  // `bytes` is the transfer's count at `now`; the first call starts the watch.
  Change Observe(std::int64_t bytes, Clock::time_point now);
  bool waiting() const { return waiting_; }
  // From the last byte before the wait to the first after it; valid after kEnded.
  std::chrono::seconds waited() const { return waited_; }

 private:
  bool started_ = false;
  bool waiting_ = false;
  std::int64_t bytes_ = 0;
  Clock::time_point lastArrival_{};
  std::chrono::seconds waited_{0};
};
