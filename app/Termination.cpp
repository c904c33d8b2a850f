#include "app/Termination.h"

#include <QCoreApplication>

namespace termination {

namespace {
bool g_requested = false;
std::function<void()> g_handler;
}  // namespace

void terminate() {
    g_requested = true;
    if (g_handler) {
        g_handler();
        return;
    }
    // exit() leaves all running event loops of the thread, so a modal box waiting for an answer
    // returns at once and the main loop ends after it.
    QCoreApplication::exit(0);
}

bool requested() { return g_requested; }

void setHandler(std::function<void()> handler) { g_handler = std::move(handler); }

void reset() { g_requested = false; }

}  // namespace termination
