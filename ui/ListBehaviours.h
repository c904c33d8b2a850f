#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>

#include "plant/Outcome.h"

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

// The delete question ("Удаление", Yes/No) and, on Yes, `remove` (the delete action) for the
// key of the list's current record; the list then reopens at the same place and a refusal is
// shown. False when the list was empty, the user said No or the action refused.
bool deleteCurrent(Dataset& list, const std::function<Outcome(qint64 id)>& remove,
                   const QString& question = QStringLiteral("Удалить строку?"));

// The common check of the edit windows: shows "Все поля должны быть заполнены!" and returns
// false when any of the texts is empty after trimming.
bool allFilled(const QStringList& texts);

}  // namespace behaviours
