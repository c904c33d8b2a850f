#pragma once

#include <QString>
#include <functional>

// Nothing may wait for the user while the plant's connection has a transaction open: its row
// locks would stop every other workstation for as long as the user thinks, and a refusal inside
// it would spoil the rest of the action. A modal window or a message box asks here first.
namespace userwait {

// True when no transaction is open. Otherwise reports the violation (a critical log line in the
// program; tests install a handler that fails the test) and returns false.
bool mayWait(const QString& what);

// Tests: called with a description of each violation. An empty function removes it.
void setViolationHandler(std::function<void(const QString&)> handler);

}  // namespace userwait
