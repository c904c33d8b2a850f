/*
 * Builds the controls shared by list windows. Subclasses add their columns, then call buildLayout
 * and installSearch; the pick and normal modes switch which buttons show.
 */
#include "app/ListForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ListForm::ListForm(QWidget* parent) : FormBase(parent) {
    Edit1 = new QLineEdit(this);
    DBGrid1 = new DbGrid(this);
    Button1 = new QPushButton(QStringLiteral("Добавить"), this);
    Button2 = new QPushButton(QStringLiteral("Изменить"), this);
    Button3 = new QPushButton(QStringLiteral("Удалить"), this);
    ButtonExit = new QPushButton(QStringLiteral("Выход"), this);
    // With auto-default off, Enter in the search box presses no button; only pick mode makes
    // Button2 the default.
    for (QPushButton* b : {Button1, Button2, Button3, ButtonExit}) b->setAutoDefault(false);
    connect(ButtonExit, &QPushButton::clicked, this, &QDialog::reject);
}

void ListForm::buildLayout() {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ButtonExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
}

void ListForm::installSearch(std::function<QString(const QString&)> filterText,
                             behaviours::SearchKeys keys) {
    // The lambdas read the grid's dataset at each use, so a dataset set later through
    // setListDataset is picked up.
    behaviours::installIncrementalSearch(Edit1, [this] { return listDataset(); }, std::move(filterText));
    behaviours::installSearchArrows(Edit1, [this] { return listDataset(); }, keys);
}

void ListForm::enterPickMode(int callerTag) {
    Tag = callerTag;
    Button1->hide();
    Button3->hide();
    Button2->setText(QStringLiteral("Выбрать"));
    Button2->setDefault(true);
    Edit1->show();
    Edit1->clear();
}

// Only Tag and the two hidden buttons are restored; Button2 keeps the caption and default flag
// that pick mode gave it.
void ListForm::enterNormalMode() {
    Tag = 0;
    Button1->show();
    Button3->show();
}
