#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

#include "data/Dataset.h"

// A grid column as a window declares it.
struct GridColumn {
    QString field;
    QString title;
    int width = -1;            // pixels; -1 takes it from a sample of the rows
    bool cellButton = false;   // an ellipsis button in the current row's cell
    Qt::Alignment align = {};  // empty: numbers right, everything else left
};

// Row colouring: an invalid colour leaves the row as it is.
using RowColorHook = std::function<QColor(const Dataset&, int visibleRow)>;

// How one cell is drawn, over its row's colours: an invalid colour keeps the row's.
struct CellLook {
    QColor text;
    QColor background;
    bool bold = false;
};
using CellLookHook = std::function<CellLook(const Dataset&, int visibleRow, int column)>;

// A read-only table model over a Dataset's visible rows. It keeps no copy of the data: every
// cell is read from the dataset when the view asks, and the dataset's reset (open, close,
// filter, sort) resets the model. Rows a background read adds are inserted at the end.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    void setRowColor(RowColorHook hook);
    // The text colour of whole rows, as setRowColor gives their background.
    void setRowTextColor(RowColorHook hook);
    // Cell by cell, for the sheets that colour single values.
    void setCellLook(CellLookHook hook);
    // The colour of one column's title; an invalid colour gives the default back.
    void setTitleColor(int column, const QColor& color);

    // The dataset column behind a grid column, -1 when the dataset has no such field.
    int fieldColumn(int column) const;
    // Between the dataset's aboutToReset and reset.
    bool isResetting() const { return m_resetting; }
    // The text of a cell as displayed.
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void beginDatasetReset();
    void endDatasetReset();
    void resolveFields();
    QVariant roleData(const QModelIndex& index, int role) const;
    QVariant rowBackground(int row) const;
    QVariant rowForeground(int row) const;
    const CellLook* cellLook(int row, int column) const;
    Qt::Alignment alignment(int column) const;

    QPointer<Dataset> m_dataset;
    QList<GridColumn> m_columns;
    QVector<int> m_fieldColumns;  // grid column -> dataset column, resolved at each reset
    QVector<bool> m_numeric;
    RowColorHook m_rowColor;
    bool m_resetting = false;
    // The hook is asked once per row, not once per cell: painting goes row by row.
    mutable int m_colorRow = -1;
    mutable QVariant m_colorValue;
    RowColorHook m_rowTextColor;
    mutable int m_textColorRow = -1;
    mutable QVariant m_textColorValue;
    CellLookHook m_cellLook;
    // Painting asks several roles of one cell in a row.
    mutable int m_lookRow = -1, m_lookColumn = -1;
    mutable CellLook m_look;
    QVector<QColor> m_titleColors;
    QMetaObject::Connection m_aboutToReset, m_reset, m_aboutToAppend, m_appended, m_destroyed;
};
