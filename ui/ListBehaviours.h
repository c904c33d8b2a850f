#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>

class Dataset;
class DbGrid;
namespace odbc {
class Connection;
}
class DbLookupCombo;
class FormBase;
class QLineEdit;

// The behaviours every list and edit window of the client shares, written once. A window
// installs the ones its screen has; the list and edit bases (ListForm, EditForm) install the
// common ones themselves.
namespace behaviours {

// Incremental search: every change of the search box filters the list on the client. The
// window gives the filter text for the typed text, already with its quotes doubled, so that a
// quote typed by the user neither breaks the list nor widens the filter. An empty box shows
// the whole list.
void installIncrementalSearch(QLineEdit* edit, std::function<Dataset*()> dataset,
                              std::function<QString(const QString& escapedText)> filterText);

// Up and Down in the search box move through the list. ConsumeAll: any other key that does
// not type (Left, Right, Home, End, Delete) does nothing there either.
enum class SearchKeys { ArrowsOnly, ConsumeAll };
void installSearchArrows(QLineEdit* edit, std::function<Dataset*()> dataset, SearchKeys keys);

// The mouse wheel anywhere over an edit window steps the lookup box that has the focus.
void installWheelStepping(FormBase* window, QList<DbLookupCombo*> boxes);

// A click on a sortable column title: the column's descending order, or its ascending one when
// the current order has a DESC anywhere. Other titles do nothing.
struct TitleSort {
    QString descending;
    QString ascending;
};
void installTitleSort(DbGrid* grid, QMap<QString, TitleSort> sortable);

// Close and open again, then stand on the same record number (the same place in the list, not
// the same row) when the list is not empty.
void reopenAt(Dataset& dataset, int recNo);
void reopenKeepingPlace(Dataset& dataset);

// Asks the delete question ("Удаление", Yes/No) and on Yes deletes the current record of the
// list from the table together with the extra statements, all in one transaction, and reopens
// the list at the same place. False when the user said No or the list was empty.
bool deleteCurrent(odbc::Connection& db, Dataset& list, const QString& table,
                   const QString& question = QStringLiteral("Удалить строку?"),
                   const QStringList& extraStatements = {});

// Runs built statements on the connection in one transaction.
void execute(odbc::Connection& db, const QString& statements);

// The common check of the edit windows: shows "Все поля должны быть заполнены!" and returns
// false when any of the texts is empty after trimming.
bool allFilled(const QStringList& texts);

}  // namespace behaviours
