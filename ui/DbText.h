#pragma once

#include <QLabel>
#include <QPointer>

#include "data/Dataset.h"

// A label showing one field of a dataset's current record, formatted as the grids show it;
// empty when the dataset is closed or empty or the field is null.
class DbText : public QLabel {
    Q_OBJECT
public:
    explicit DbText(QWidget* parent = nullptr);

    void setDataSource(Dataset* dataset, const QString& field);
    Dataset* dataSource() const { return m_dataset; }
    const QString& field() const { return m_field; }

private:
    void refresh();

    QPointer<Dataset> m_dataset;
    QString m_field;
    QMetaObject::Connection m_reset, m_current;
};
