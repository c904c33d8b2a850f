/*
 * Implements the shared behaviours as signal connections and event filters whose parent is the
 * watched widget or window, so they live exactly as long as it does. Each dataset is reached
 * through a getter called at every event, never stored, so a window may reopen or replace its list
 * and the behaviours act on the current one. Dataset calls made from handlers run through guard()
 * or guarded(), so a database error is shown instead of leaving the handler.
 */
#include "ui/ListBehaviours.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "data/Dataset.h"
#include "data/SqlParams.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/FormBase.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"

namespace behaviours {

namespace {

// Event filter objects live as children of what they watch.
class SearchArrows : public QObject {
public:
    SearchArrows(QLineEdit* edit, std::function<Dataset*()> dataset, SearchKeys keys)
        : QObject(edit), m_dataset(std::move(dataset)), m_keys(keys) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Read before the key is examined; a null or closed dataset makes Up and Down do nothing.
        Dataset* ds = m_dataset();
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            if (ds && ds->isOpen())
                guarded([&] { key->key() == Qt::Key_Up ? ds->prior() : ds->next(); });
            // Up and Down are consumed even with no open list, so they never reach the line edit.
            return true;
        }
        if (m_keys == SearchKeys::ArrowsOnly) return false;
        // Typing, Backspace and the keys that leave the box (Tab, Enter, Esc) work as usual.
        const bool types = !key->text().isEmpty() && key->text().at(0).isPrint();
        const bool passes = key->matches(QKeySequence::Paste) || key->key() == Qt::Key_Backspace ||
                            key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                            key->key() == Qt::Key_Escape;
        return !(types || passes) || key->matches(QKeySequence::Delete) ||
               key->key() == Qt::Key_Delete;
    }

private:
    std::function<Dataset*()> m_dataset;
    SearchKeys m_keys;
};

class WheelStepping : public QObject {
public:
    WheelStepping(FormBase* window, QList<DbLookupCombo*> boxes)
        : QObject(window), m_boxes(std::move(boxes)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A purely horizontal wheel movement has y equal to zero and is left alone.
        if (dy == 0) return false;
        for (DbLookupCombo* box : m_boxes)
            if (box->hasFocus()) box->step(dy > 0 ? -1 : 1);
        return false;  // the window still gets the wheel
    }

private:
    QList<DbLookupCombo*> m_boxes;
};

}  // namespace

void installIncrementalSearch(QLineEdit* edit, std::function<Dataset*()> dataset,
                              std::function<QString(const QString&)> filterText) {
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     guard([dataset = std::move(dataset),
                            filterText = std::move(filterText)](const QString& text) {
                         Dataset* ds = dataset();
                         if (!ds) return;
                         if (text.isEmpty()) {
                             ds->setFiltered(false);
                             return;
                         }
                         ds->setFilter(filterText(sqlparams::escape(text)));
                         ds->setFiltered(true);
                     }));
}

void installSearchArrows(QLineEdit* edit, std::function<Dataset*()> dataset, SearchKeys keys) {
    edit->installEventFilter(new SearchArrows(edit, std::move(dataset), keys));
}

void installWheelStepping(FormBase* window, QList<DbLookupCombo*> boxes) {
    auto* filter = new WheelStepping(window, boxes);
    window->installEventFilter(filter);
    // Wheel events go to the widget under the pointer, so each child needs the filter; the lookup
    // boxes themselves are left out. Only children that exist now are covered, so call this after
    // the window is built.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (!boxes.contains(child)) child->installEventFilter(filter);
}

void installTitleSort(DbGrid* grid, QMap<QString, TitleSort> sortable) {
    QObject::connect(grid, &DbGrid::titleClicked, grid,
                     guard([grid, sortable = std::move(sortable)](int, const QString& field) {
                         const auto it = sortable.find(field);
                         Dataset* ds = grid->dataset();
                         if (it == sortable.end() || !ds) return;
                         // For example, with the current sort "name DESC" the click gives the
                         // ascending order; with any other sort, an empty one included, it gives
                         // the descending order. The test is case-sensitive.
                         ds->setSort(ds->sort().contains(QLatin1String("DESC")) ? it->ascending
                                                                                : it->descending);
                     }));
}

void reopenAt(Dataset& dataset, int recNo) {
    dataset.close();
    dataset.open();
    // An empty list is left as opened, with no record chosen.
    if (dataset.recordCount() > 0) dataset.setRecNo(recNo);
}

// The record number is read before reopenAt() closes the list.
void reopenKeepingPlace(Dataset& dataset) { reopenAt(dataset, dataset.recNo()); }

bool deleteCurrent(Dataset& list, const std::function<Outcome(qint64 id)>& remove,
                   const QString& question) {
    if (list.isEmpty()) return false;
    if (!Messages::confirmDelete(question)) return false;
    // The place is taken before the delete, so the list comes back at the same record number, now
    // held by the next row.
    const int recNo = list.recNo();
    // The key is the "id" field of the current record; the action's outcome is shown when it
    // refuses and decides the return value.
    const bool done = shown(remove(list.field(QStringLiteral("id")).asInteger()));
    // Reopens even after a refusal, so the list shows what is stored either way.
    reopenAt(list, recNo);
    return done;
}

bool allFilled(const QStringList& texts) {
    for (const QString& t : texts)
        if (t.trimmed().isEmpty()) {
            Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
            return false;
        }
    return true;
}

}  // namespace behaviours
