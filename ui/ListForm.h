#pragma once

#include <QLineEdit>
#include <QPushButton>

#include "ui/DbGrid.h"
#include "ui/FormBase.h"
#include "ui/ListBehaviours.h"

namespace odbc {
class Connection;
}

// A list window: the search box, the grid over one dataset and the buttons "Добавить",
// "Изменить", "Удалить" and "Выход". The exit button closes the window and nothing else; Esc
// presses it. A window builds its columns and connects its own handlers to the buttons.
class ListForm : public FormBase {
    Q_OBJECT
public:
    // Journals of documents are looked through by their columns and have no search box.
    enum class Search { Box, None };

    // `db` is the connection the window's deletes and other writes run on.
    explicit ListForm(odbc::Connection& db, QWidget* parent = nullptr, Search search = Search::Box);

    Dataset* listDataset() const { return m_grid->dataset(); }

    // Opened by another window to pick a record: the caller's number in Tag, no adding or
    // deleting, "Выбрать" as the default button, an empty search box. The window hands the
    // choice back through what the caller registered for its number.
    void pickFor(int callerTag);
    // Opened for ordinary work (the main menu): puts back whatever picking changed.
    void openForWork();

protected:
    void setListDataset(Dataset* dataset) { m_grid->setDataset(dataset); }
    // Lays out the standard controls; call from the constructor once the columns are set.
    void buildLayout();
    // Search and arrows of the box over the list dataset (the filter text gets the typed text
    // with its quotes doubled). Only for a list with a search box.
    void installSearch(std::function<QString(const QString&)> filterText,
                       behaviours::SearchKeys keys);

    odbc::Connection& db() const { return m_db; }
    // Null in a list without a search box.
    QLineEdit* searchEdit() const { return m_searchEdit; }
    DbGrid* grid() const { return m_grid; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* exitButton() const { return m_exitButton; }

private:
    odbc::Connection& m_db;
    QLineEdit* m_searchEdit = nullptr;  // "Edit1"
    DbGrid* m_grid;                     // "DBGrid1"
    QPushButton* m_addButton;           // "Button1": "Добавить"
    QPushButton* m_editButton;    // "Button2": "Изменить"; "Выбрать" when picking
    QPushButton* m_deleteButton;  // "Button3": "Удалить"
    QPushButton* m_exitButton;    // "ButtonExit": "Выход"
    bool m_picking = false;
    QPushButton* m_workDefault = nullptr;  // the default button of ordinary work
};
