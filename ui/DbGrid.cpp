#include "ui/DbGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyledItemDelegate>

#include "data/Feedback.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/XlsxBook.h"

namespace {

constexpr int kWidthSampleRows = 50;
constexpr int kMaxAutoWidth = 400;
constexpr int kCellButtonWidth = 18;

DbGrid::HistoryOpener& historyOpener() {
    static DbGrid::HistoryOpener opener;
    return opener;
}

// Draws the ellipsis button in the current row's cell of the columns that have one; the click
// itself is taken by the grid.
class CellButtonDelegate : public QStyledItemDelegate {
public:
    explicit CellButtonDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QList<GridColumn>& cols = m_grid->columns();
        const bool button = index.column() < cols.size() && cols[index.column()].cellButton &&
                            index.row() == m_grid->currentIndex().row();
        if (!button) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect buttonRect = DbGrid::cellButtonRect(option.rect);
        QStyleOptionViewItem text = option;
        text.rect.setRight(buttonRect.left() - 1);
        // The background first over the whole cell, then the text beside the button.
        QStyleOptionViewItem full = option;
        initStyleOption(&full, index);
        full.text.clear();
        QStyle* style = m_grid->style();
        style->drawControl(QStyle::CE_ItemViewItem, &full, painter, m_grid);
        QStyledItemDelegate::paint(painter, text, index);

        QStyleOptionButton b;
        b.rect = buttonRect;
        b.text = QStringLiteral("…");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
    }

private:
    DbGrid* m_grid;
};

}  // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_model(new DatasetModel(this)) {
    setModel(m_model);
    setItemDelegate(new CellButtonDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);  // Tab leaves the grid for the window's next control
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Every row the same height: the view never measures rows, whatever their number.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->hide();

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < columns().size())
            emit titleClicked(section, columns()[section].field);
    });

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid()) moveCursorToRow(current.row());
            });
    // Plant staff take any list into a spreadsheet from here.
    auto* exportAction = new QAction(QStringLiteral("Экспорт в Excel (.xlsx)"), this);
    exportAction->setObjectName(QStringLiteral("exportXlsx"));
    addAction(exportAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    onTriggered(exportAction, this, [this] { exportFromMenu(); });

    // After a reset of the rows (open, filter, sort) the selection shows the dataset's cursor.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_widthsPending) sizeColumns();
        selectCursorRow();
    });
}

void DbGrid::setColumns(const QList<GridColumn>& columns) {
    m_model->setColumns(columns);
    m_widthsPending = true;
    sizeColumns();
}

void DbGrid::setDataset(Dataset* dataset) {
    disconnect(m_currentChanged);
    m_widthsPending = true;
    // A list in a grid may be long: it comes in behind the first screen of rows.
    if (dataset) dataset->setLoadsInBackground(true);
    m_model->setDataset(dataset);
    if (dataset)
        m_currentChanged =
            connect(dataset, &Dataset::currentChanged, this, [this] { selectCursorRow(); });
}

void DbGrid::setRowColor(RowColorHook hook) {
    m_model->setRowColor(std::move(hook));
    viewport()->update();
}

void DbGrid::setRowTextColor(RowColorHook hook) {
    m_model->setRowTextColor(std::move(hook));
    viewport()->update();
}

QRect DbGrid::cellButtonRect(const QRect& cell) {
    const int w = qMin(kCellButtonWidth, cell.width());
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void DbGrid::moveCursorToRow(int row) {
    Dataset* ds = dataset();
    if (!ds || row < 0 || row >= ds->loadedRecordCount()) return;
    m_syncing = true;
    ds->setRecNo(row + 1);
    m_syncing = false;
}

void DbGrid::selectCursorRow() {
    // Inside a reset of the rows the view must not be touched; the end of the reset calls
    // this again.
    if (m_syncing || m_model->isResetting()) return;
    Dataset* ds = dataset();
    const int row = ds ? ds->recNo() - 1 : -1;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        const int column = qMax(0, currentIndex().column());
        const QModelIndex idx = m_model->index(row, column);
        selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selectionModel()->clear();
    }
    m_syncing = false;
}

void DbGrid::sizeColumns() {
    const QList<GridColumn>& cols = columns();
    Dataset* ds = dataset();
    const int sample = ds ? qMin(kWidthSampleRows, m_model->rowCount()) : 0;
    const QFontMetrics cellFont = fontMetrics();
    const QFontMetrics titleFont = horizontalHeader()->fontMetrics();
    const int margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    const int titleMargin =
        2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
    // Qt's own floor is the font's widest glyph, which made the day columns of the time sheet
    // too wide for their window; a column is as narrow as its title and values allow.
    horizontalHeader()->setMinimumSectionSize(titleMargin + 4);
    for (int c = 0; c < cols.size(); ++c) {
        if (cols[c].width >= 0) {
            setColumnWidth(c, cols[c].width);
            continue;
        }
        // The title (the header shows no sort arrow) and a sample of the rows: measuring every
        // row would cost seconds on the largest lists.
        int w = titleFont.horizontalAdvance(cols[c].title) + titleMargin;
        for (int r = 0; r < sample; ++r)
            w = qMax(w, cellFont.horizontalAdvance(m_model->displayText(r, c)) + margin);
        if (cols[c].cellButton) w += kCellButtonWidth;
        setColumnWidth(c, qMin(w, kMaxAutoWidth));
    }
    // Widths are measured once there are rows to measure; later filters and sorts keep them,
    // so the columns do not jump while the user types in the search box.
    if (sample > 0) m_widthsPending = false;
}

bool DbGrid::hitsCellButton(const QPoint& pos, QModelIndex* index) const {
    const QModelIndex idx = indexAt(pos);
    if (!idx.isValid() || idx.row() != currentIndex().row()) return false;
    if (idx.column() >= columns().size() || !columns()[idx.column()].cellButton) return false;
    if (!cellButtonRect(visualRect(idx)).contains(pos)) return false;
    if (index) *index = idx;
    return true;
}

void DbGrid::mousePressEvent(QMouseEvent* event) {
    QModelIndex idx;
    if (event->button() == Qt::LeftButton && hitsCellButton(event->position().toPoint(), &idx)) {
        m_buttonPressed = idx;
        event->accept();
        return;
    }
    m_buttonPressed = QPersistentModelIndex();
    QTableView::mousePressEvent(event);
}

void DbGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (m_buttonPressed.isValid() && event->button() == Qt::LeftButton) {
        QModelIndex idx;
        const bool same =
            hitsCellButton(event->position().toPoint(), &idx) && idx == m_buttonPressed;
        const int column = m_buttonPressed.column();
        m_buttonPressed = QPersistentModelIndex();
        event->accept();
        if (same) emit cellButtonClicked(columns()[column].field);
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && hitsCellButton(pos)) {
        // A quick second click on the button is another press of the button, not a row
        // double click.
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(pos).isValid()) emit rowDoubleClicked();
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && currentIndex().isValid() &&
        isSignalConnected(QMetaMethod::fromSignal(&DbGrid::rowActivated))) {
        event->accept();
        emit rowActivated();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool DbGrid::exportRows(const QString& path, QString* error) const {
    XlsxBook book(path);
    if (!book.isOpen()) {
        if (error) *error = QStringLiteral("книга не создана");
        return false;
    }
    const XlsxCellFormat bold{true, false};
    const QHeaderView* titles = horizontalHeader();
    const Dataset* ds = dataset();
    int out = 0;
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int c = titles->logicalIndex(visual);
        if (c < 0 || c >= columns().size() || isColumnHidden(c)) continue;
        book.write(0, 0, out, columns()[c].title, bold);
        book.fitColumn(0, out);
        const int f = m_model->fieldColumn(c);
        if (ds && ds->isOpen() && f >= 0) {
            const int rows = ds->recordCount();
            for (int r = 0; r < rows; ++r) {
                if (ds->isNull(r, f)) continue;
                QVariant v;
                switch (ds->fieldType(f)) {
                    case FieldType::Integer:
                        v = ds->integer(r, f);
                        break;
                    case FieldType::Decimal:
                        v = ds->number(r, f);
                        break;
                    case FieldType::Date:
                    case FieldType::DateTime:
                        v = ds->value(r, f);
                        break;
                    case FieldType::Text:
                        v = ds->text(r, f);
                        break;
                }
                book.write(0, r + 1, out, v);
            }
        }
        ++out;
    }
    return book.save(error);
}

void DbGrid::setHistoryOpener(HistoryOpener opener) { historyOpener() = std::move(opener); }

void DbGrid::setHistorySource(const HistorySource& source) {
    m_historySource = source;
    if (!m_historyAction) {
        // Beside the export: who changed this row, and what.
        m_historyAction = new QAction(QStringLiteral("История изменений"), this);
        m_historyAction->setObjectName(QStringLiteral("rowHistory"));
        addAction(m_historyAction);
        onTriggered(m_historyAction, this, [this] { historyFromMenu(); });
    }
    m_historyAction->setVisible(!source.table.isEmpty());
}

void DbGrid::historyFromMenu() {
    const Dataset* ds = dataset();
    if (!ds || !ds->isOpen() || ds->isEmpty() || !historyOpener()) return;
    const Field key = ds->field(m_historySource.keyField);
    if (key.isNull()) return;
    historyOpener()(m_historySource.table, key.asString(), columns());
}

void DbGrid::exportFromMenu() {
    const QString path = workbooks::newPath(window()->windowTitle());
    QString why;
    bool saved;
    {
        const feedback::BusyScope busy;
        saved = exportRows(path, &why);
    }
    if (!saved) {
        Messages::error(QStringLiteral("Не удалось сохранить файл %1: %2").arg(path, why));
        return;
    }
    workbooks::showSaved(path);
}
