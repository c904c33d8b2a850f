#pragma once

#include <QList>
#include <QMap>

#include "data/Dataset.h"
#include "ui/ListForm.h"

// История изменений
// The history of changes the database keeps, for one row of a grid or for a document with its
// lines: when, who, what was done to which record, which field, from what and to what; newest
// first. Read only: the list's add, change and delete buttons are hidden.
class TForm81 : public ListForm {
    Q_OBJECT
public:
    explicit TForm81(QWidget* parent = nullptr);

    // A table whose rows the window shows: "schema.table", the word a record of it is called
    // by ("Строка"), and the titles of its fields by column name (a field without one shows
    // its column name).
    struct Table {
        QString name;
        QString recordCaption;
        QMap<QString, QString> titles;
    };
    // The titles a grid shows for the fields of its dataset.
    static QMap<QString, QString> titlesOf(const QList<GridColumn>& columns);

    // Opened for one row of `table` with key `key`; returns when the window closes.
    void showRow(const Table& table, const QString& key);
    // Opened for document `key` of `document` and every row of `lines` whose `parentField`
    // named the document at any time (lines deleted since included); returns when the window
    // closes.
    void showDocument(const Table& document, const QString& key, const Table& lines,
                      const QString& parentField);

private:
    void open(const Table& document, const QString& key, const Table& lines,
              const QString& parentField);
    // The list's parameters for these records; none chosen: an empty list.
    void choose(const Table& document, const QString& key, const Table& lines,
                const QString& parentField);

    Dataset m_changes;  // "change_log"
};
