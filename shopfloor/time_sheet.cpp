/*
 * Shows the month's hours per person for three shifts, one tab per shift, each bound to one of
 * DataModule6's shift datasets, with buttons to reread, to rebuild the month from the work
 * records, to export and to print. Choosing a month or year first recomputes the per-day colours
 * in m_days and then reopens all three shift datasets with the mnth and yea parameters. The cell
 * painter reads m_days for every cell. The export and the print both run a separate totals query
 * that adds the three shifts together per person.
 */
#include "shopfloor/time_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "data/Feedback.h"
#include "plant/shopfloor.h"
#include "shopfloor/report_layout.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"

namespace {

// Background of cells over eight hours.
const QColor moneyGreen(0xC0, 0xDC, 0xC0);
// Background of the shift grids' total column.
const QColor lavender(0xE6, 0xE6, 0xFA);
// The first year the year box offers.
constexpr int firstYear = 2007;

// Pages 0 to 2 give the datasets of shifts 1 to 3; the array has no other entries.
Dataset* shiftSheet(int page) {
    Dataset* sheets[3] = {&DataModule6->H_Tabel_1, &DataModule6->H_Tabel_2,
                          &DataModule6->H_Tabel_3};
    return sheets[page];
}

}  // namespace

namespace timesheet {

// Sums the day columns over every row a person has in the month, across all shifts, giving one row
// per name. The person is matched through s_code cast to t_integer.
const QString totalsSql = QStringLiteral(
    R"sql(select person.s_caption fio,sum(d1) as sd1,sum(d2) as sd2,sum(d3) as sd3,sum(d4) as sd4, sum(d5) as sd5,sum(d6) as sd6,sum(d7) as sd7,sum(d8) as sd8,sum(d9) as sd9, sum(d10) as sd10,sum(d11) as sd11,sum(d12) as sd12,sum(d13) as sd13, sum(d14) as sd14,sum(d15) as sd15,sum(d16) as sd16,sum(d17) as sd17, sum(d18) as sd18,sum(d19) as sd19,sum(d20) as sd20,sum(d21) as sd21, sum(d22) as sd22,sum(d23) as sd23,sum(d24) as sd24,sum(d25) as sd25, sum(d26) as sd26,sum(d27) as sd27,sum(d28) as sd28,sum(d29) as sd29, sum(d30) as sd30,sum(d31) as sd31 from accounts_dep.h_tabel, cmn_contractor.person person where h_tabel.w_id=person.s_code::t_integer and month=:mnth and year=:yea group by fio order by fio)sql");

// Month 1 gives the first name from monthNames, a space and the year. A month outside 1 to 12
// gives an empty name, because value() returns an empty QString for an index out of range.
QString periodName(int month, int year) {
    return monthsheet::monthNames().value(month - 1) + QLatin1Char(' ') + QString::number(year);
}

// The name column at width 6 and 31 day columns at default width, then a total that is computed
// per row instead of read from the query.
ReportLayout printLayout(const QString& period) {
    ReportLayout l;
    l.orientation = QPageLayout::Landscape;
    l.pageHeader = QStringLiteral("Данные за: ") + period;
    l.fontSize = 7;  // the name and 32 figures across the page
    ReportColumn name;
    name.field = QStringLiteral("fio");
    name.width = 6;
    l.columns << name;
    for (int d = 1; d <= 31; ++d) {
        ReportColumn day;
        day.title = QString::number(d);
        day.field = QStringLiteral("sd") + QString::number(d);
        day.align = Qt::AlignRight;
        l.columns << day;
    }
    ReportColumn total;
    total.title = QStringLiteral("Итого");
    total.width = 1.5;
    total.align = Qt::AlignRight;
    // Adds sd1 to sd31 of the row, so a person with 8 hours on two days and none on the others
    // shows 16.
    total.text = [](const Dataset& ds, int row) {
        qint64 sum = 0;
        for (int d = 1; d <= 31; ++d)
            sum += ds.integer(row, ds.fieldIndex(QStringLiteral("sd") + QString::number(d)));
        return QString::number(sum);
    };
    l.columns << total;
    return l;
}

}  // namespace timesheet

namespace {

// The month's totals per person over all shifts, open.
void openTotals(Dataset& report, int month, int year) {
    // Replaces any SQL the dataset had; each caller passes a dataset made just for this report.
    report.setSql(timesheet::totalsSql);
    report.setParam(QStringLiteral("mnth"), month);
    report.setParam(QStringLiteral("yea"), year);
    report.open();
}

}  // namespace

// m_days holds one entry per day, 1 to 31, before layOutDays fills it.
TForm19::TForm19(QWidget* parent) : FormBase(parent), m_days(31) {
    setWindowTitle(QStringLiteral("Табель по времени"));
    QLayout* period = buildPeriodRow();
    buildShiftPages();
    QLayout* buttons = buildButtons();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    connectSignals();
    layOutDays();
    setupWindow();
}

// The month and the year shown, at the top left.
QLayout* TForm19::buildPeriodRow() {
    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(QStringLiteral("ComboBox1"));
    m_monthBox->addItems(monthsheet::monthNames());
    m_yearBox = new QComboBox(this);
    m_yearBox->setObjectName(QStringLiteral("ComboBox2"));
    // Up to the year after this one, so the current year and the coming one can always be shown.
    for (int y = firstYear; y <= QDate::currentDate().year() + 1; ++y)
        m_yearBox->addItem(QString::number(y));
    auto* period = new QHBoxLayout;
    period->addWidget(m_monthBox);
    period->addWidget(m_yearBox);
    period->addStretch();
    return period;
}

// A page per shift, each with the shift's grid; the first one also carries the month's tools.
void TForm19::buildShiftPages() {
    // Column 0 holds names, 1 to 31 the days and 32 the total; lookOf and layOutDays depend on
    // these positions.
    QList<GridColumn> columns = {{QStringLiteral("fio"), QStringLiteral("Фамилия И. О.")}};
    columns += monthsheet::dayColumns(26);
    columns.append({QStringLiteral("summ"), QStringLiteral("Итого"), 50, false, Qt::AlignCenter});

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    for (int page = 0; page < 3; ++page) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheet") + QString::number(page + 1));
        DbGrid* grid = new DbGrid(sheet);
        grid->setObjectName(QStringLiteral("DBGrid") + QString::number(page + 1));
        grid->setColumns(columns);
        grid->setDataset(shiftSheet(page));
        grid->setMinimumSize(1100, 380);
        // All three grids share one painter, which reads the hours from the cell's own dataset and
        // the day from the shared m_days.
        grid->datasetModel()->setCellLook(
            [this](const Dataset& ds, int row, int column) { return lookOf(ds, row, column); });
        m_shiftGrids[page] = grid;
        auto* layout = new QVBoxLayout(sheet);
        layout->addWidget(grid);
        // Only the first page gets the rebuild, export and progress tools.
        if (page == 0) layout->addLayout(buildSheetTools(sheet));
        m_pages->addTab(sheet, QStringLiteral("Смена №") + QString::number(page + 1));
    }
}

// "Перестроить", "Excel" and the export's progress, under the first shift's grid.
QLayout* TForm19::buildSheetTools(QWidget* sheet) {
    m_rebuildButton = new QPushButton(QStringLiteral("Перестроить"), sheet);
    m_rebuildButton->setObjectName(QStringLiteral("Button1"));
    m_exportButton = new QPushButton(QStringLiteral("Excel"), sheet);
    m_exportButton->setObjectName(QStringLiteral("Button2"));
    m_progress = new QProgressBar(sheet);
    m_progress->setObjectName(QStringLiteral("PB"));
    // The bar starts at 1, and rebuild sets its maximum to the month's day count.
    m_progress->setMinimum(1);
    m_progress->hide();
    auto* tools = new QHBoxLayout;
    tools->addWidget(m_rebuildButton);
    tools->addWidget(m_exportButton);
    tools->addWidget(m_progress, 1);
    return tools;
}

QLayout* TForm19::buildButtons() {
    m_refreshButton = new QPushButton(QStringLiteral("Обновить"), this);
    m_refreshButton->setObjectName(QStringLiteral("Button5"));
    m_printButton = new QPushButton(QStringLiteral("Печать"), this);
    m_printButton->setObjectName(QStringLiteral("Button6"));
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button4"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_refreshButton);
    buttons->addWidget(m_printButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    return buttons;
}

void TForm19::connectSignals() {
    connect(m_monthBox, &QComboBox::currentIndexChanged, this, guard([this] { monthChosen(); }));
    connect(m_yearBox, &QComboBox::currentIndexChanged, this, guard([this] { monthChosen(); }));
    onClicked(m_refreshButton, this, [this] { refresh(); });
    onClicked(m_rebuildButton, this, [this] { rebuild(); });
    onClicked(m_exportButton, this, [this] { exportToSpreadsheet(); });
    onClicked(m_printButton, this, [this] { print(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

int TForm19::month() const { return m_monthBox->currentIndex() + 1; }

// An empty year box gives currentText "" and so year 0.
int TForm19::year() const { return m_yearBox->currentText().toInt(); }

void TForm19::showForMonth(const QDate& journalDate) {
    // The export leaves its row count on the button, so the caption is reset for each showing.
    m_exportButton->setText(QStringLiteral("Excel"));
    {
        const QSignalBlocker quietMonth(m_monthBox);
        const QSignalBlocker quietYear(m_yearBox);
        m_monthBox->setCurrentIndex(journalDate.month() - 1);
        // A year the list does not hold leaves the box without a choice.
        m_yearBox->setCurrentIndex(m_yearBox->findText(QString::number(journalDate.year())));
    }
    monthChosen();
    showModal();
    // After the window closes, all three shift datasets are closed again.
    for (int page = 0; page < 3; ++page) shiftSheet(page)->close();
}

void TForm19::monthChosen() {
    // Days are laid out first, so the reopened rows are painted with the new month's colours.
    layOutDays();
    for (int page = 0; page < 3; ++page) {
        Dataset* sheet = shiftSheet(page);
        sheet->close();
        sheet->setParam(QStringLiteral("mnth"), month());
        sheet->setParam(QStringLiteral("yea"), year());
        sheet->open();
    }
}

void TForm19::layOutDays() {
    const QColor windowColor = palette().color(QPalette::Base);
    for (int d = 1; d <= 31; ++d) {
        m_days[d - 1] = monthsheet::dayColumn(year(), month(), d, windowColor);
        // Title colours are set on all three grids, so every shift shows the same days off.
        for (DbGrid* grid : m_shiftGrids)
            grid->datasetModel()->setTitleColor(d, m_days[d - 1].title);
    }
    // Cells are repainted because their look comes from m_days at paint time.
    for (DbGrid* grid : m_shiftGrids) grid->viewport()->update();
}

// Zero hours in grey, a full day of eight in bold, overtime beyond it bold on green; days off
// keep their red whatever the value, and the days the month lacks stay unreadable.
CellLook TForm19::lookOf(const Dataset& sheet, int row, int column) const {
    // Column 32 always gets lavender and nothing else.
    CellLook look;
    if (column == 32) {
        look.background = lavender;
        return look;
    }
    if (column < 1 || column > 31) return look;
    const monthsheet::DayColumn& day = m_days[column - 1];
    look.text = day.text;
    const int field = sheet.fieldIndex(QStringLiteral("d") + QString::number(column));
    // A missing field or an empty cell keeps only the day's text colour.
    if (field < 0 || sheet.isNull(row, field)) return look;
    const qint64 hours = sheet.integer(row, field);
    // Example: 0 on a working day is silver, 5 stays plain, 8 is bold, and 10 is bold on green.
    if (hours == 0) {
        if (day.exists && !day.dayOff) look.text = monthsheet::silver();
    } else if (hours >= 8) {
        look.bold = true;
        if (hours > 8) look.background = moneyGreen;
    }
    return look;
}

void TForm19::refresh() {
    // Reopens the three shifts with the parameters they already have.
    for (int page = 0; page < 3; ++page) shiftSheet(page)->reopen();
}

// The month's piece-work rows built again from the work records, all in one transaction: a
// failure leaves the month as it was. The time-paid rows kept beside them are not touched.
void TForm19::rebuild() {
    const int m = month();
    const int y = year();
    // An empty year box gives 0, and then nothing is rebuilt.
    if (y == 0) return;
    const int days = monthsheet::firstDay(y, m).daysInMonth();
    // The shift lists are closed before the rebuild and reread afterwards by the scope guard.
    for (int page = 0; page < 3; ++page) shiftSheet(page)->close();
    m_progress->setMaximum(days);
    m_progress->setValue(1);
    m_progress->show();
    // Paints the bar before the long call, while keeping clicks and keys from reaching the window.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Runs on every exit from this method, including when the rebuild throws, so the bar is hidden
    // and the shifts reread in either case.
    const auto restore = qScopeGuard([this] {
        m_progress->hide();
        guarded([this] { refresh(); });
    });
    const feedback::BusyScope busy;
    shopfloor::rebuildTimeSheet(DataModule6->ADO_DB, m, y);
    // The bar moves from 1 straight to the last day here.
    m_progress->setValue(days);
}

// The month's totals over all shifts into a new workbook: the period, a row of titles, then a
// row per person with the day totals and their sum. The button counts the rows as they go.
void TForm19::exportToSpreadsheet() {
    const int m = month();
    const int y = year();
    Dataset report(&DataModule6->ADO_DB);
    // The totals are read before the workbook opens. If the workbook cannot open, Spreadsheet has
    // already said why and nothing is written.
    openTotals(report, m, y);
    if (m_spreadsheet.openWorkbook(QString(), QStringLiteral("Табель по времени")) != 1) return;
    // With false nothing is saved yet; the book is written once, at the end.
    m_spreadsheet.setVisible(false);
    const int rows = report.recordCount();
    // With 42 rows the button reads "Excel (0 из 42)" and counts up as each row is written.
    const QString of = QStringLiteral(" из ") + QString::number(rows) + QLatin1Char(')');
    m_exportButton->setText(QStringLiteral("Excel (0") + of);

    // Text format, fitted and bold, for the period and the titles.
    const CellStyle heading{true, true, true};
    m_spreadsheet.writeCell(1, 1, 1, timesheet::periodName(m, y), heading);
    m_spreadsheet.writeCell(1, 1, 2, QStringLiteral("Фамилия И.О."), heading);
    // Day titles are written as numbers, not text, but still fitted and bold.
    for (int d = 1; d <= 31; ++d) m_spreadsheet.writeCell(1, d + 1, 2, d, {false, true, true});
    m_spreadsheet.writeCell(1, 33, 2, QStringLiteral("Итого"), heading);

    const int name = report.fieldIndex(QStringLiteral("fio"));
    int days[31];
    for (int d = 1; d <= 31; ++d) days[d - 1] = report.fieldIndex(QStringLiteral("sd%1").arg(d));
    for (int r = 0; r < rows; ++r) {
        // Row 1 holds the period and row 2 the titles, so person r goes to row r+3.
        const int line = r + 3;
        m_spreadsheet.writeCell(1, 1, line, report.text(r, name), {true, true, false});
        qint64 sum = 0;
        // The sum is built from the same values written to columns 2 to 32, and it lands in column
        // 33.
        for (int d = 1; d <= 31; ++d) {
            const qint64 hours = report.integer(r, days[d - 1]);
            sum += hours;
            m_spreadsheet.writeCell(1, d + 1, line, hours, {false, true, false});
        }
        m_spreadsheet.writeCell(1, 33, line, sum, {false, true, false});
        m_exportButton->setText(QStringLiteral("Excel (") + QString::number(r + 1) + of);
        // Lets the button's count repaint without accepting user input during the export.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Saves the book and opens it; a failed write is reported by Spreadsheet.
    m_spreadsheet.setVisible(true);
}

void TForm19::print() {
    Dataset report(&DataModule6->ADO_DB);
    // A totals query of its own, separate from the shift grids, so the printout shows all three
    // shifts added together.
    openTotals(report, month(), year());
    ReportLayout layout =
        timesheet::printLayout(timesheet::periodName(month(), year()) + QStringLiteral(" г."));
    layout.documentName = QStringLiteral("Табель ") + timesheet::periodName(month(), year());
    showReportPreview(layout, report, this);
}
