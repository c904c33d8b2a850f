#pragma once

#include <QString>
#include <exception>
#include <functional>

// What the data layer lets the user know without showing anything itself: that it is waiting on
// the server (opening a list, running an action, reconnecting), and the outcome of a write whose
// answer was lost on the way back. The toolkit layer fills the hooks; without them nothing shows.
namespace feedback {

void setBusyHooks(std::function<void()> begin, std::function<void()> end);

// Marks a wait on the server. Scopes nest: the hooks run when the outermost scope of a thread
// begins and ends, so the pointer is set once per wait however many statements the wait holds.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// A message for the user that is not an error (the action goes on after it).
void setNoticeHook(std::function<void(const QString&)> notice);
void notice(const QString& text);

// A failure no handler is there to catch: a list read in the background that failed after its
// open returned. Shown the way a handler's error is.
void setLateFailureHook(std::function<void(std::exception_ptr)> hook);
void lateFailure(std::exception_ptr failure);

}  // namespace feedback
