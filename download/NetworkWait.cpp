/*
 * Compares each poll's byte count with the last one: a change, or the first call, restarts the
 * silence clock and ends any wait.
 */
#include "download/NetworkWait.h"

NetworkWait::Change NetworkWait::Observe(std::int64_t bytes, Clock::time_point now) {
  if (!started_ || bytes != bytes_) {
    const bool wasWaiting = waiting_;
    if (wasWaiting) waited_ = std::chrono::duration_cast<std::chrono::seconds>(now - lastArrival_);
    started_ = true;
    waiting_ = false;
    bytes_ = bytes;
    lastArrival_ = now;
    return wasWaiting ? Change::kEnded : Change::kNone;
  }
  // kBegan is returned once per wait; later silent polls give kNone.
  if (waiting_ || now - lastArrival_ < std::chrono::seconds(kNetworkWaitSeconds)) return Change::kNone;
  waiting_ = true;
  return Change::kBegan;
}
