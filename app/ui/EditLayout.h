#pragma once

#include <initializer_list>

class QPushButton;
class QWidget;

// The layout of an edit window: its fields (usually one group box) above a row of buttons that
// stand at the right-hand end.
void layoutEditWindow(QWidget* window, QWidget* fields, std::initializer_list<QPushButton*> buttons);
