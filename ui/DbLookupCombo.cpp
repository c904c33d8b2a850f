#include "ui/DbLookupCombo.h"

#include <QWheelEvent>

#include "ui/Display.h"

namespace {

// Keys come from integer, decimal or text columns and are set from code as int, qint64 or
// text; 5, 5LL and "5" are the same key.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA);
    const qlonglong y = b.toLongLong(&okB);
    if (okA && okB) return x == y;
    return a.toString() == b.toString();
}

}  // namespace

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);  // the wheel does not grab the box on its way past
    setMaxVisibleItems(10);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating) chooseIndex(index);
    });
}

void DbLookupCombo::setListSource(Dataset* dataset, const QString& keyField,
                                  const QString& listField) {
    disconnect(m_reset);
    m_dataset = dataset;
    m_keyField = keyField;
    m_listField = listField;
    if (dataset) m_reset = connect(dataset, &Dataset::reset, this, &DbLookupCombo::reload);
    reload();
}

void DbLookupCombo::reload() {
    m_updating = true;
    clear();
    Dataset* ds = m_dataset;
    if (ds && ds->isOpen()) {
        const int keyCol = ds->fieldIndex(m_keyField);
        const int listCol = ds->fieldIndex(m_listField);
        if (keyCol >= 0 && listCol >= 0) {
            const int n = ds->recordCount();
            for (int r = 0; r < n; ++r) addItem(formatCell(*ds, r, listCol), ds->value(r, keyCol));
        }
    }
    m_updating = false;
    showKey();
}

int DbLookupCombo::findKey(const QVariant& key) const {
    if (!key.isValid()) return -1;
    for (int i = 0; i < count(); ++i)
        if (sameKey(itemData(i), key)) return i;
    return -1;
}

// Selects the item of the current key (none when it matches nothing) and puts the list's
// cursor on that row.
void DbLookupCombo::showKey() {
    const int index = findKey(m_key);
    m_updating = true;
    setCurrentIndex(index);
    m_updating = false;
    if (index >= 0 && m_dataset && m_dataset->recNo() != index + 1) m_dataset->setRecNo(index + 1);
}

void DbLookupCombo::setKeyValue(const QVariant& key) {
    const bool changed = !sameKey(key, m_key);
    m_key = key;
    showKey();
    if (changed) emit keyChanged(m_key);
}

void DbLookupCombo::chooseIndex(int index) {
    if (index < 0) return;  // the list was emptied; the key stays
    const QVariant key = itemData(index);
    const bool changed = !sameKey(key, m_key);
    m_key = key;
    if (m_dataset && m_dataset->recNo() != index + 1) m_dataset->setRecNo(index + 1);
    if (changed) emit keyChanged(m_key);
}

void DbLookupCombo::step(int delta) {
    if (count() == 0) return;
    const int index =
        qBound(0, currentIndex() < 0 ? (delta > 0 ? 0 : count() - 1) : currentIndex() + delta,
               count() - 1);
    if (index != currentIndex()) {
        setCurrentIndex(index);
        emit activated(index);
    }
}

void DbLookupCombo::wheelEvent(QWheelEvent* event) {
    // Only the box with the focus takes the wheel; otherwise the window gets it and steps
    // whichever lookup box has the focus.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const int dy = event->angleDelta().y();
    if (dy != 0) step(dy > 0 ? -1 : 1);
    event->accept();
}
