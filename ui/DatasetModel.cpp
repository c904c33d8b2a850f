/*
 * Connects a Dataset's reset and append signals to the model's own reset and row-insert
 * notifications, so views follow the dataset without any copy of its rows. After every reset
 * resolveFields maps each grid column to a dataset field index and a numeric flag and clears the
 * colour caches. data and multiData both go through roleData, which puts the per-cell look over
 * the per-row colours; the hooks' answers are kept in mutable members for one row or one cell, and
 * each setter clears its cache and repaints. m_resetting keeps each beginResetModel paired with
 * one endResetModel across the dataset's aboutToReset, reset and destruction.
 */
#include "ui/DatasetModel.h"

#include <QBrush>
#include <QDebug>
#include <QFont>

#include "ui/Display.h"

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset* dataset) {
    // Setting the same dataset again returns before any reset, so views keep their selection and
    // scroll position.
    if (dataset == m_dataset) return;
    beginResetModel();
    // The previous dataset's signals stop reaching this model; on the first call these connections
    // are empty and disconnect does nothing.
    disconnect(m_aboutToReset);
    disconnect(m_reset);
    disconnect(m_aboutToAppend);
    disconnect(m_appended);
    disconnect(m_destroyed);
    m_dataset = dataset;
    if (dataset) {
        m_aboutToReset =
            connect(dataset, &Dataset::aboutToReset, this, &DatasetModel::beginDatasetReset);
        m_reset = connect(dataset, &Dataset::reset, this, &DatasetModel::endDatasetReset);
        m_aboutToAppend =
            connect(dataset, &Dataset::rowsAboutToBeAppended, this, [this](int first, int last) {
                // Rows appended while a reset is open are not announced: the end of the reset
                // rebuilds the whole model anyway, and an insert inside a reset would unbalance
                // the view.
                if (!m_resetting) beginInsertRows({}, first, last);
            });
        m_appended = connect(dataset, &Dataset::rowsAppended, this, [this] {
            if (!m_resetting) endInsertRows();
        });
        // A view must never ask a dataset that is gone. The QPointer is already null here, so
        // the reset is done by hand.
        m_destroyed = connect(dataset, &QObject::destroyed, this, [this] {
            // If the dataset dies between aboutToReset and reset, the reset is already open, so it
            // is only ended here.
            if (!m_resetting) beginResetModel();
            m_resetting = false;
            resolveFields();
            endResetModel();
        });
    }
    // Runs with a null dataset too, leaving every grid column at -1 so all cells read empty.
    resolveFields();
    endResetModel();
}

void DatasetModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

void DatasetModel::setRowColor(RowColorHook hook) {
    m_rowColor = std::move(hook);
    // -1 matches no row, so the next paint asks the new hook instead of using the old hook's
    // cached colour.
    m_colorRow = -1;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
}

void DatasetModel::setRowTextColor(RowColorHook hook) {
    m_rowTextColor = std::move(hook);
    m_textColorRow = -1;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

void DatasetModel::setCellLook(CellLookHook hook) {
    m_cellLook = std::move(hook);
    // Only one cell is cached, so clearing the row alone invalidates it.
    m_lookRow = -1;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

void DatasetModel::setTitleColor(int column, const QColor& color) {
    if (column < 0) return;
    // The vector grows on demand: colouring column 3 of an empty vector gives four entries, the
    // first three invalid, which headerData treats as the default colour.
    if (m_titleColors.size() <= column) m_titleColors.resize(column + 1);
    // An unchanged colour emits nothing, so repeated calls do not repaint the header.
    if (m_titleColors[column] == color) return;
    m_titleColors[column] = color;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

const CellLook* DatasetModel::cellLook(int row, int column) const {
    if (!m_cellLook || !m_dataset) return nullptr;
    // The view asks background, foreground and font of the same cell in a row; only a new cell
    // calls the hook again.
    if (row != m_lookRow || column != m_lookColumn) {
        m_lookRow = row;
        m_lookColumn = column;
        m_look = CellLook();
        // Called while painting, as the row colours are.
        try {
            // On an exception m_look stays the default CellLook, all colours invalid and not bold,
            // so the row colours show through.
            m_look = m_cellLook(*m_dataset, row, column);
        } catch (const std::exception& e) {
            qWarning() << "cell look:" << e.what();
        }
    }
    return &m_look;
}

void DatasetModel::beginDatasetReset() {
    // A second aboutToReset before reset is ignored, keeping begin and end paired.
    if (m_resetting) return;
    m_resetting = true;
    beginResetModel();
}

void DatasetModel::endDatasetReset() {
    // A reset announced without aboutToReset still has to go through begin/end.
    if (!m_resetting) beginResetModel();
    m_resetting = false;
    resolveFields();
    endResetModel();
}

void DatasetModel::resolveFields() {
    m_colorRow = -1;
    m_lookRow = -1;
    m_textColorRow = -1;
    // fill also resizes both vectors to the number of grid columns, so fieldColumn and
    // m_numeric.value never index past them.
    m_fieldColumns.fill(-1, m_columns.size());
    m_numeric.fill(false, m_columns.size());
    // Until the dataset knows its columns every mapping stays -1 and each cell reads empty.
    if (!m_dataset || !m_dataset->columnsKnown()) return;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int c = m_dataset->fieldIndex(m_columns[i].field);
        m_fieldColumns[i] = c;
        if (c < 0) {
            // A column without a field is an empty one some lists keep for layout.
            if (!m_columns[i].field.isEmpty())
                qWarning() << "grid column" << m_columns[i].field << "is not a field of"
                           << m_dataset->objectName();
            continue;
        }
        m_numeric[i] = isNumericColumn(*m_dataset, c);
    }
}

int DatasetModel::fieldColumn(int column) const {
    return column >= 0 && column < m_fieldColumns.size() ? m_fieldColumns[column] : -1;
}

// A table has no children, so a valid parent gives no rows.
int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset) return 0;
    return m_dataset->loadedRecordCount();  // during a background read: the rows there
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DatasetModel::displayText(int row, int column) const {
    const int c = fieldColumn(column);
    // A row past the loaded ones, possible while a background read is running, reads empty rather
    // than failing.
    if (c < 0 || !m_dataset || row < 0 || row >= m_dataset->loadedRecordCount()) return QString();
    return formatCell(*m_dataset, row, c);
}

// Only missing parts are filled in: a column declared AlignTop over a numeric field becomes
// AlignTop|AlignRight, and an empty alignment over text becomes AlignLeft|AlignVCenter.
Qt::Alignment DatasetModel::alignment(int column) const {
    Qt::Alignment a = m_columns[column].align;
    if (!(a & Qt::AlignHorizontal_Mask))
        a |= m_numeric.value(column) ? Qt::AlignRight : Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
    return a;
}

QVariant DatasetModel::rowBackground(int row) const {
    if (!m_rowColor || !m_dataset) return QVariant();
    // Painting goes row by row, so for all cells of one row the hook runs once and its brush, or
    // an empty QVariant, is reused.
    if (row != m_colorRow) {
        m_colorRow = row;
        m_colorValue = QVariant();
        // Called while painting: an error here (a field name mistyped in the hook) must not
        // escape into the paint event; the row keeps its default colour.
        try {
            const QColor c = m_rowColor(*m_dataset, row);
            if (c.isValid()) m_colorValue = QBrush(c);
        } catch (const std::exception& e) {
            qWarning() << "row colour:" << e.what();
        }
    }
    return m_colorValue;
}

QVariant DatasetModel::rowForeground(int row) const {
    if (!m_rowTextColor || !m_dataset) return QVariant();
    if (row != m_textColorRow) {
        m_textColorRow = row;
        m_textColorValue = QVariant();
        try {
            const QColor c = m_rowTextColor(*m_dataset, row);
            // An invalid colour from the hook leaves an empty QVariant, so the view draws its
            // default text colour.
            if (c.isValid()) m_textColorValue = QBrush(c);
        } catch (const std::exception& e) {
            qWarning() << "row text colour:" << e.what();
        }
    }
    return m_textColorValue;
}

// For background and text a valid colour in the cell look wins over the row's colour; the font
// changes only when the look asks for bold.
QVariant DatasetModel::roleData(const QModelIndex& index, int role) const {
    switch (role) {
        case Qt::DisplayRole:
            return displayText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return int(alignment(index.column()));
        case Qt::BackgroundRole:
            if (const CellLook* look = cellLook(index.row(), index.column());
                look && look->background.isValid())
                return QBrush(look->background);
            return rowBackground(index.row());
        case Qt::ForegroundRole:
            if (const CellLook* look = cellLook(index.row(), index.column());
                look && look->text.isValid())
                return QBrush(look->text);
            return rowForeground(index.row());
        case Qt::FontRole:
            if (const CellLook* look = cellLook(index.row(), index.column()); look && look->bold) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    // An index from another model or with a parent gets an empty value before roleData reads the
    // dataset.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    return roleData(index, role);
}

void DatasetModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    const bool valid =
        checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
    for (QModelRoleData& rd : roleDataSpan)
        rd.setData(valid ? roleData(index, rd.role()) : QVariant());
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal titles come from the columns; rows, and sections beyond the columns, fall
    // back to the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole) return m_columns[section].title;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role == Qt::ForegroundRole && section < m_titleColors.size() &&
            m_titleColors[section].isValid())
            return QBrush(m_titleColors[section]);
        return QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Rows can be selected but never edited, matching the grid's read-only view.
Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
