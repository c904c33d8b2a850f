#pragma once

#include <functional>

// Ends the program from anywhere: every event loop, modal ones included, is left and nothing
// further is shown. Tests put their own handler in place to see that it happened.
namespace termination {

void terminate();
bool requested();
void setHandler(std::function<void()> handler);  // empty: the real one
void reset();                                    // tests: forget an earlier request

}  // namespace termination
