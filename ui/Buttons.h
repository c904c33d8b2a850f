#pragma once

#include <QString>

class QPushButton;
class QWidget;

// A push button under its designator (`name`, e.g. "Button3") that Enter does not press by
// itself: windows choose their one default button explicitly.
QPushButton* namedButton(const char* name, const QString& caption, QWidget* parent);
