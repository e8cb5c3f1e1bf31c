/*
 * Holds a window's pending notifications in a deque taken from the front. A flag lets the caller
 * post one wake-up message per batch. It also keeps a list of controls to delete later, each
 * listed once.
 */
#include "skin_ui/window/NotificationQueue.h"

#include <algorithm>

#include "skin_ui/window/ControlUI.h"

namespace SkinUI {

bool UINotificationQueue::Enqueue(const UINotify& msg, bool allowRepeat) {
  auto same = [&msg](const UINotify& queued) { return queued.sender == msg.sender && queued.type == msg.type; };
  auto found = allowRepeat ? queue_.end() : std::find_if(queue_.begin(), queue_.end(), same);
  if (found != queue_.end())
    *found = msg;
  else
    queue_.push_back(msg);
  // Returns true only while no wake-up is pending. The caller then posts one and calls
  // WakeUpPosted, so later calls return false until WakeUpDone.
  return !wakeUpPosted_;
}

bool UINotificationQueue::TakeFront(UINotify& msg) {
  if (queue_.empty()) return false;
  msg = queue_.front();
  queue_.pop_front();
  return true;
}

void UINotificationQueue::ForgetSender(const CControlUI* control) {
  for (UINotify& msg : queue_)
    if (msg.sender == control) msg.sender = nullptr;
}

void UINotificationQueue::QueueForDeletion(CControlUI* control) {
  if (std::find(delayedCleanup_.begin(), delayedCleanup_.end(), control) == delayedCleanup_.end())
    delayedCleanup_.push_back(control);
}

void UINotificationQueue::DeleteQueuedControls() {
  while (!delayedCleanup_.empty()) {
    CControlUI* control = delayedCleanup_.front();
    // The control is taken off the list before Delete, so controls queued during the deletion are
    // picked up by the same loop.
    delayedCleanup_.erase(delayedCleanup_.begin());
    control->Delete();
  }
}

}  // namespace SkinUI
