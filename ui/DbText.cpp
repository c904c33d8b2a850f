/*
 * Keeps a label's text in step with one field of a dataset's current record, re-reading it on
 * every reset and cursor move.
 */
#include "ui/DbText.h"

#include "ui/Display.h"

DbText::DbText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // values from the database are never markup
}

void DbText::setDataSource(Dataset* dataset, const QString& field) {
    disconnect(m_reset);
    disconnect(m_current);
    m_dataset = dataset;
    m_field = field;
    if (dataset) {
        m_reset = connect(dataset, &Dataset::reset, this, &DbText::refresh);
        m_current = connect(dataset, &Dataset::currentChanged, this, &DbText::refresh);
    }
    refresh();
}

void DbText::refresh() {
    Dataset* ds = m_dataset;
    // recNo() is one-based here, so a row below 0 leaves the label empty.
    const int row = ds && ds->isOpen() ? ds->recNo() - 1 : -1;
    const int column = row >= 0 ? ds->fieldIndex(m_field) : -1;
    setText(column >= 0 ? formatCell(*ds, row, column) : QString());
}
