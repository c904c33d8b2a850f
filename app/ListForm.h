#pragma once

#include <QLineEdit>
#include <QPushButton>

#include "app/ListBehaviours.h"
#include "app/ui/DbGrid.h"
#include "app/ui/FormBase.h"

// A list window: the search box, the grid over one dataset and the buttons "Добавить",
// "Изменить", "Удалить" and "Выход". The exit button closes the window and nothing else; Esc
// presses it. A window builds its columns and connects its own handlers to the buttons.
class ListForm : public FormBase {
    Q_OBJECT
public:
    explicit ListForm(QWidget* parent = nullptr);

    QLineEdit* Edit1;      // search
    DbGrid* DBGrid1;
    QPushButton* Button1;  // "Добавить"
    QPushButton* Button2;  // "Изменить"; "Выбрать" in pick mode
    QPushButton* Button3;  // "Удалить"
    QPushButton* ButtonExit;  // "Выход"

    void setListDataset(Dataset* dataset) { DBGrid1->setDataset(dataset); }
    Dataset* listDataset() const { return DBGrid1->dataset(); }

    // The usual preparation by a caller that picks a record here: the caller's number in Tag,
    // no adding or deleting, "Выбрать" as the default button, an empty search box.
    void enterPickMode(int callerTag);
    // What the main menu does before showing the list for ordinary work.
    void enterNormalMode();

protected:
    // Lays out the standard controls; call from the constructor once the columns are set.
    void buildLayout();
    // Search and arrows of the box over the list dataset (the filter text gets the typed text
    // with its quotes doubled).
    void installSearch(std::function<QString(const QString&)> filterText,
                       behaviours::SearchKeys keys);
};
