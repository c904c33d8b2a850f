#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>

#include "data/Dataset.h"

// A lookup box: a drop-down list over a list dataset showing one field and choosing by another
// (the key). The key may be one that matches no row - then no item is selected, the text is
// empty and keyValue() still gives that key. By convention -1 (or 0 where ids start at 1)
// means nothing chosen. Choosing a key puts the list dataset's cursor on its row, so a window
// can read the other fields of the chosen row from the dataset.
class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    void setListSource(Dataset* dataset, const QString& keyField, const QString& listField);
    Dataset* listSource() const { return m_dataset; }

    QVariant keyValue() const { return m_key; }  // invalid when nothing was ever chosen
    void setKeyValue(const QVariant& key);
    // True when the key matches a row of the list, i.e. the box shows something.
    bool hasMatch() const { return currentIndex() >= 0; }

    // Steps to the previous (-1) or next (+1) entry, as the Up and Down keys do.
    void step(int delta);

signals:
    // The key changed, by the user or by code.
    void keyChanged(const QVariant& key);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void reload();
    int findKey(const QVariant& key) const;
    void showKey();
    void chooseIndex(int index);

    QPointer<Dataset> m_dataset;
    QString m_keyField, m_listField;
    QVariant m_key;
    bool m_updating = false;
    QMetaObject::Connection m_reset;
};
