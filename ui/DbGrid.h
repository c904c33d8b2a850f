#pragma once

#include <QPersistentModelIndex>
#include <QTableView>
#include <functional>

#include "ui/DatasetModel.h"

// The data-aware grid of the list windows: a read-only QTableView over a Dataset with whole-row
// selection that moves the dataset's cursor and follows it, fixed row heights, column widths
// from a sample of rows, title clicks, row colours and ellipsis cell buttons.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_model->columns(); }
    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_model->dataset(); }
    void setRowColor(RowColorHook hook);
    void setRowTextColor(RowColorHook hook);
    DatasetModel* datasetModel() const { return m_model; }

    // Which table the rows are ("schema.table") and the field holding their key: the context
    // menu then offers "История изменений" for the current row, opened through the opener the
    // application sets. A grid without one offers nothing of the kind.
    struct HistorySource {
        QString table;
        QString keyField;
    };
    void setHistorySource(const HistorySource& source);
    const HistorySource& historySource() const { return m_historySource; }
    using HistoryOpener = std::function<void(const QString& table, const QString& key,
                                             const QList<GridColumn>& columns)>;
    static void setHistoryOpener(HistoryOpener opener);

    // Where the ellipsis button of a cell is drawn, for a cell's rectangle.
    static QRect cellButtonRect(const QRect& cell);

    // The rows as the grid shows them (filter and sort applied) into a new workbook at `path`:
    // the visible columns in their on-screen order under their titles, numbers as numbers,
    // dates as dates, texts as texts. False with the reason in *error when it could not be
    // written. The grid's context menu does this into the documents folder.
    bool exportRows(const QString& path, QString* error = nullptr) const;

signals:
    void titleClicked(int column, const QString& field);
    void cellButtonClicked(const QString& field);
    void rowDoubleClicked();
    // Enter on a row. When nothing is connected, Enter goes on to the window's default button.
    void rowActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void selectCursorRow();
    void moveCursorToRow(int row);
    void sizeColumns();
    bool hitsCellButton(const QPoint& pos, QModelIndex* index = nullptr) const;
    void exportFromMenu();
    void historyFromMenu();

    DatasetModel* m_model;
    QMetaObject::Connection m_currentChanged;
    bool m_syncing = false;
    bool m_widthsPending = true;
    QPersistentModelIndex m_buttonPressed;
    HistorySource m_historySource;
    QAction* m_historyAction = nullptr;
};
