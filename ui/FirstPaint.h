#pragma once

#include <functional>

class QWidget;

// Runs `then` once the window has been painted for the first time, queued so that the paint
// itself completes first. For work that should not keep a window off the screen.
void afterFirstPaint(QWidget* window, std::function<void()> then);
