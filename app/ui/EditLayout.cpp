/*
 * Stacks the fields above a button row. The stretch added first pushes the buttons to the right,
 * in the order given.
 */
#include "app/ui/EditLayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void layoutEditWindow(QWidget* window, QWidget* fields, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(fields);
    layout->addLayout(row);
}
