/*
 * Makes a push button whose object name is the given designator and which is never auto-default.
 */
#include "ui/Buttons.h"

#include <QPushButton>

QPushButton* namedButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
