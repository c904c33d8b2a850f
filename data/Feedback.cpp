/*
 * Holds the process-wide hooks that the toolkit layer installs, and the calls the data layer makes
 * through them. A hook left unset makes its call do nothing. BusyScope keeps a per-thread nesting
 * count: begin runs only when that thread's count rises from 0, and end only when it falls back to
 * 0.
 */
#include "data/Feedback.h"

namespace feedback {

namespace {

struct Hooks {
    std::function<void()> begin;
    std::function<void()> end;
    std::function<void(const QString&)> notice;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

// Per thread: a wait in the fetch thread never touches the pointer of the window thread.
thread_local int depth = 0;

}  // namespace

void setBusyHooks(std::function<void()> begin, std::function<void()> end) {
    hooks().begin = std::move(begin);
    hooks().end = std::move(end);
}

BusyScope::BusyScope() {
    // The count is raised even when no begin hook is set, so the nesting stays balanced for its
    // destructor.
    if (depth++ == 0 && hooks().begin) hooks().begin();
}

BusyScope::~BusyScope() {
    if (--depth == 0 && hooks().end) hooks().end();
}

void setNoticeHook(std::function<void(const QString&)> notice) {
    hooks().notice = std::move(notice);
}

void notice(const QString& text) {
    if (hooks().notice) hooks().notice(text);
}

namespace {
std::function<void(std::exception_ptr)>& lateFailureHook() {
    static std::function<void(std::exception_ptr)> hook;
    return hook;
}
}  // namespace

void setLateFailureHook(std::function<void(std::exception_ptr)> hook) {
    lateFailureHook() = std::move(hook);
}

void lateFailure(std::exception_ptr failure) {
    if (lateFailureHook()) lateFailureHook()(failure);
}

}  // namespace feedback
