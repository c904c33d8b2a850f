/*
 * Builds the five period reports and the spreadsheet export of a period's work records, and the
 * window that runs them. Each report pairs a query text with a ReportLayout of columns, groups and
 * footers. TForm18 holds one Dataset per report plus one for the export. A button press sets the
 * period and the kind filter on a closed query in openForPeriod and opens it, then hands the
 * layout and rows to the print preview, or writes the rows into the spreadsheet. Scope guards
 * close the query when the preview returns or the export ends. kQueries, kTitles and the window's
 * query and button arrays are all indexed by the Report value, so their order must follow the
 * enum.
 */
#include "shopfloor/reports.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>

#include "data/DataModule.h"
#include "data/Feedback.h"
#include "ui/Display.h"
#include "ui/Guard.h"

namespace period_reports {

namespace {

// Report 4 once had its period written into the text and read the current item tables, where
// nothing matched; it now reads the period and the kinds like the other four.
const char* const kQueries[5] = {
    "select person.s_caption fio, sum(smena.kol_vo-smena.brak) as kolvo, "
    "sum((kol_vo-brak)*smena.cena) as summa,vid_oper.vid, inventory_items.nom, oper.naimen, color "
    "from cmn_contractor.person person,accounts_dep.smena,accounts_dep.inventory_items,"
    "accounts_dep.vid_oper, accounts_dep.oper where w_id=s_code::integer and "
    "inventory_items.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id and "
    "smena.data<:data2 and smena.data>=:data1 group by fio, inventory_items.nom, oper.naimen, "
    "vid_oper.vid, color order by fio, inventory_items.nom",

    "select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid, inventory_items.nom, oper.naimen, "
    "color,  round((inventory_items.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass from "
    "accounts_dep.smena,accounts_dep.inventory_items,accounts_dep.vid_oper, accounts_dep.oper "
    "where inventory_items.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id and "
    "smena.data<:data2 and smena.data>=:data1 group by inventory_items.nom,color, oper.naimen, "
    "vid_oper.vid, inventory_items.massa order by inventory_items.nom",

    "select s_caption fio, inventory_items.marka, vid_oper.vid, oper.naimen, sum(smena.kol_vo) as "
    "kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)* smena.cena) as summa, color, "
    "sum(prize*(kol_vo-brak)*cena/100) as s_prize from cmn_contractor.person "
    "person,accounts_dep.inventory_items,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_"
    "oper "
    "where smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=inventory_items.id and "
    "smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id and smena.data<:data2 "
    "and smena.data>=:data1 group by fio, marka, vid_oper.vid, oper.naimen, color order by fio, "
    "marka, vid_oper.vid, oper.naimen",

    "select inventory_items.marka, vid_oper.vid vid, oper.naimen, inventory_items.nom, "
    "sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*smena.cena) as summa, "
    "color, round((inventory_items.massa*sum(smena.kol_vo))::numeric,2) as mass from "
    "accounts_dep.inventory_items,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where "
    "smena.o_id=oper.id and smena.i_id=inventory_items.id and oper.vid=vid_oper.id and "
    "smena.data<:data2 and smena.data>=:data1 group by inventory_items.nom, marka, vid_oper.vid, "
    "oper.naimen, color, massa order by inventory_items.nom, marka, vid_oper.vid, oper.naimen",

    "select inventory_items.marka, vid_oper.vid vid, oper.naimen, inventory_items.nom, "
    "sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*smena.cena) as summa, "
    "color, round((inventory_items.massa*sum(smena.kol_vo))::numeric,2) as mass, doc_in.s_number "
    "from accounts_dep.inventory_items,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper, "
    "mnf_doc.doc doc_in where smena.o_id=oper.id and smena.i_id=inventory_items.id and "
    "smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and smena.data>=:data1 and "
    "doc_in.id = smena.id_doc group by  s_number, inventory_items.nom, marka, vid_oper.vid, "
    "oper.naimen, color,massa order by s_number, inventory_items.nom,marka, vid_oper.vid, "
    "oper.naimen",
};

// Indexed by Report like kQueries; layout() appends the two dates, keeping the leading blanks.
const char* const kTitles[5] = {
    "   Отчет по рабочим за период с ",           "   Отчет по продукции за период с ",
    "   Детальный отчет по рабочим за период с ", "   Детальный отчет по продукции за период с ",
    "   Детальный отчет по заявкам за период с ",
};

// Selects the fields that writeExport reads by name (nom, vid, color, naimen, mass, kolvo); unlike
// the products report it leaves the mass unrounded.
const char* const kExportSql =
    "select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid, inventory_items.nom, "
    "oper.naimen, color,inventory_items.massa*sum(smena.kol_vo-smena.brak) as mass from "
    "accounts_dep.smena,accounts_dep.inventory_items,accounts_dep.vid_oper, accounts_dep.oper "
    "where inventory_items.id=smena.i_id and vid_oper.id=oper.vid and oper.id=smena.o_id and "
    "smena.data<:data2 and smena.data>=:data1 group by inventory_items.nom,color, oper.naimen, "
    "vid_oper.vid, inventory_items.massa order by inventory_items.nom";

// A zero is finished goods; any other value, negative ones included, counts as blanks. This
// matches the naimen=0 and naimen=1 filters in openForPeriod.
QString kindOf(qint64 naimen) {
    return naimen == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}

// Looks the field up on every call. A query without the field yields 0, so kindColumn then shows
// finished goods and operationWithColour adds no colour.
qint64 integerField(const Dataset& ds, int row, const char* name) {
    const int c = ds.fieldIndex(QLatin1String(name));
    return c < 0 ? 0 : ds.integer(row, c);
}

// A query without the field yields an empty string rather than failing.
QString textField(const Dataset& ds, int row, const char* name) {
    const int c = ds.fieldIndex(QLatin1String(name));
    return c < 0 ? QString() : ds.text(row, c);
}

// A column bound to a dataset field by name, with its share of the line width and the number of
// decimals to print.
ReportColumn field(const QString& title, const char* name, double width,
                   Qt::Alignment align = Qt::AlignLeft, int decimals = -1) {
    ReportColumn c;
    c.title = title;
    c.field = QLatin1String(name);
    c.width = width;
    c.align = align;
    c.decimals = decimals;
    return c;
}

// A column whose cell comes from `text`; its field stays empty, and alignment and decimals keep
// the ReportColumn defaults (left, -1).
ReportColumn computed(const QString& title, ReportText text, double width) {
    ReportColumn c;
    c.title = title;
    c.text = std::move(text);
    c.width = width;
    return c;
}

// Width share 3. The cell is worked out per row from naimen, which no report prints as a column of
// its own.
ReportColumn kindColumn() {
    return computed(
        QStringLiteral("Вид продукции"),
        [](const Dataset& ds, int row) { return kindOf(integerField(ds, row, "naimen")); }, 3);
}

// The work done with its colour, as the two summary reports print it.
ReportColumn operationWithColour() {
    // Colour 0 or a negative colour leaves the work's name alone, 1 marks primer, and a larger
    // number is printed as a RAL code: vid "Покраска" with colour 7 gives "Покраска (RAL: 7)".
    // Width share 4.
    return computed(
        QStringLiteral("Операция"),
        [](const Dataset& ds, int row) {
            const qint64 color = integerField(ds, row, "color");
            QString t = textField(ds, row, "vid");
            if (color == 1)
                t += QStringLiteral(" (грунт)");
            else if (color > 1)
                t += QStringLiteral(" (RAL: %1)").arg(color);
            return t;
        },
        4);
}

// A one-field total with no caption, printed under the column at index `column` of the layout's
// column list.
ReportTotal sumOf(const char* name, int column, int decimals = -1) {
    return ReportTotal{{QLatin1String(name)}, column, QString(), decimals};
}

const Qt::Alignment right = Qt::AlignRight;

}  // namespace

// The index must be one of the five enumerators, since the array has five entries.
QString querySql(Report report) { return QString::fromUtf8(kQueries[int(report)]); }

QString exportSql() { return QString::fromUtf8(kExportSql); }

// The column indexes passed to sumOf count positions in l.columns. Reordering a report's columns
// needs its totals renumbered: in Workers, index 3 is "Сумма" and index 2 is "Количество".
ReportLayout layout(Report report, const QDate& from, const QDate& to) {
    ReportLayout l;
    l.title = QString::fromUtf8(kTitles[int(report)]) + formatDate(from) + QStringLiteral(" по ") +
              formatDate(to);
    const QString count = QStringLiteral("Кол-во");
    const QString amount = QStringLiteral("Количество");
    const QString sum = QStringLiteral("Сумма");
    const QString rejects = QStringLiteral("Брак");
    const QString boxes = QStringLiteral("Коробки");
    const QString total = QStringLiteral("Итого:");
    switch (report) {
        case Report::Workers:
            l.columns = {kindColumn(), operationWithColour(), field(amount, "kolvo", 1.5, right),
                         field(sum, "summa", 1.5, right, 2)};
            // Groups go from outer to inner, by worker and then by item. The query sorts by fio
            // and then nom, so each group's rows are adjacent. The worker footer sums only the
            // money; the item footer also sums the quantity.
            l.groups = {ReportGroup::byField(QStringLiteral("fio"), {{}, {sumOf("summa", 3, 2)}}),
                        ReportGroup::byField(QStringLiteral("nom"),
                                             {{}, {sumOf("kolvo", 2), sumOf("summa", 3, 2)}})};
            // The report's footer repeats the worker footer's sum over all rows.
            l.summary = {total, {sumOf("summa", 3, 2)}};
            break;
        case Report::Products:
            l.columns = {kindColumn(), operationWithColour(), field(boxes, "mass", 1.5, right, 2),
                         field(amount, "kolvo", 1.5, right)};
            // One group per item, which the query's order by nom keeps together. The footer puts
            // the mass under column 2 and the quantity under column 3.
            l.groups = {ReportGroup::byField(QStringLiteral("nom"),
                                             {{}, {sumOf("mass", 2, 2), sumOf("kolvo", 3)}})};
            l.summary = {total, {sumOf("kolvo", 3), sumOf("mass", 2, 2)}};
            break;
        case Report::WorkersDetail: {
            l.columns = {kindColumn(),
                         field(QStringLiteral("Марка изделия"), "marka", 3),
                         field(QStringLiteral("Операция"), "vid", 2),
                         field(QStringLiteral("Цвет"), "color", 1, Qt::AlignHCenter),
                         field(amount, "kolvo", 2.1, right),
                         field(rejects, "brk", 1, right),
                         field(sum, "summa", 1.3, right, 2),
                         field(QStringLiteral("Премия"), "s_prize", 1.3, right, 2)};
            // One figure on the left of the footer that adds both fields over the group. A worker
            // with summa 1000.00 and s_prize 150.00 gets "Итог: 1150.00".
            ReportTotal earned{{QStringLiteral("summa"), QStringLiteral("s_prize")},
                               -1,
                               QStringLiteral("Итог:"),
                               2};
            // Indexes 4, 5, 6 and 7 are quantity, rejects, sum and bonus in the column list above.
            l.groups = {ReportGroup::byField(
                QStringLiteral("fio"), {{},
                                        {sumOf("kolvo", 4), sumOf("summa", 6, 2), sumOf("brk", 5),
                                         sumOf("s_prize", 7, 2), earned}})};
            l.summary = {total, {sumOf("summa", 6, 2), sumOf("kolvo", 4), sumOf("brk", 5)}};
            break;
        }
        case Report::ProductsDetail: {
            // The indexes used below: 3 is boxes (mass), 4 rejects, 6 count and 7 sum.
            l.columns = {kindColumn(),
                         field(QStringLiteral("Марка изделия"), "marka", 3),
                         field(QStringLiteral("Операция"), "vid", 2),
                         field(boxes, "mass", 1.3, right, 2),
                         field(rejects, "brk", 1, right),
                         field(QStringLiteral("Цвет"), "color", 1, Qt::AlignHCenter),
                         field(count, "kolvo", 1.3, right),
                         field(sum, "summa", 1.3, right, 2)};
            // The same list serves both the item footer and the report's footer.
            const QList<ReportTotal> sums = {sumOf("summa", 7, 2), sumOf("kolvo", 6),
                                             sumOf("mass", 3, 2), sumOf("brk", 4)};
            l.groups = {ReportGroup::byField(QStringLiteral("nom"), {{}, sums})};
            l.summary = {total, sums};
            break;
        }
        case Report::RequestsDetail: {
            // The indexes used below: 3 is rejects, 6 count and 7 sum; column 5 shows nom.
            l.columns = {kindColumn(),
                         field(QStringLiteral("Марка изделия"), "marka", 3),
                         field(QStringLiteral("Операция"), "vid", 2),
                         field(rejects, "brk", 1, right),
                         field(QStringLiteral("Цвет"), "color", 1, Qt::AlignHCenter),
                         field(QStringLiteral("Номенкл."), "nom", 2),
                         field(count, "kolvo", 1.3, right),
                         field(sum, "summa", 1.3, right, 2)};
            // The mass has no column of its own here; it follows the caption.
            const QList<ReportTotal> sums = {
                sumOf("summa", 7, 2), sumOf("kolvo", 6),
                ReportTotal{{QStringLiteral("mass")}, -1, boxes + u':', 2}, sumOf("brk", 3)};
            // One group per item of one request: the same item in the next request starts a
            // group of its own.
            ReportGroup request;
            // The separator keeps the two parts apart in the key: request "12" with item "3" and
            // request "1" with item "23" give different keys. The query orders by s_number and
            // then nom, so rows with one key are adjacent.
            request.key = [](const Dataset& ds, int row) {
                return textField(ds, row, "s_number") + u'\x1f' + textField(ds, row, "nom");
            };
            // Only the request number is shown, so consecutive groups of one request carry the
            // same header.
            request.header = [](const Dataset& ds, int row) {
                return QStringLiteral("№ ") + textField(ds, row, "s_number");
            };
            request.footer = {{}, sums};
            l.groups = {request};
            l.summary = {total, sums};
            break;
        }
    }
    return l;
}

// The spreadsheet's form of the work: 0 leaves it plain and 1 marks primer. Any other value,
// negative ones included, is printed as a number: "Покраска" with 5 gives "Покраска (цвет: 5)".
QString exportOperation(const QString& kindOfWork, qint64 color) {
    if (color == 0) return kindOfWork;
    if (color == 1) return kindOfWork + QStringLiteral(" (грунт)");
    // Built by joining, not by arg(): this runs for every row of an export.
    return kindOfWork + QStringLiteral(" (цвет: ") + QString::number(color) + u')';
}

// Row 1 of sheet 1 gets the titles and data starts at row 2; the sheet, column and row numbers all
// count from 1.
void writeExport(Spreadsheet& book, const Dataset& rows,
                 const std::function<void(int, int)>& progress) {
    const QStringList titles = {QStringLiteral("Наименование"), QStringLiteral("Операция"),
                                QStringLiteral("Вид продукции"), QStringLiteral("Коробки"),
                                QStringLiteral("Кол-во")};
    for (int c = 0; c < titles.size(); ++c) book.writeCell(1, c + 1, 1, titles[c]);
    // The field positions are looked up once, outside the row loop, since the export query's
    // fields are the same on every row.
    const int nom = rows.fieldIndex(QStringLiteral("nom"));
    const int vid = rows.fieldIndex(QStringLiteral("vid"));
    const int color = rows.fieldIndex(QStringLiteral("color"));
    const int naimen = rows.fieldIndex(QStringLiteral("naimen"));
    const int mass = rows.fieldIndex(QStringLiteral("mass"));
    const int kolvo = rows.fieldIndex(QStringLiteral("kolvo"));
    const int n = rows.recordCount();
    for (int r = 0; r < n; ++r) {
        const int line = r + 2;
        // writeCell skips empty texts, so a row without a name leaves that cell blank.
        book.writeCell(1, 1, line, rows.text(r, nom));
        book.writeCell(1, 2, line, exportOperation(rows.text(r, vid), rows.integer(r, color)));
        book.writeCell(1, 3, line, kindOf(rows.integer(r, naimen)));
        // A null mass or quantity leaves its cell blank instead of writing zero.
        if (!rows.isNull(r, mass)) book.writeCell(1, 4, line, rows.number(r, mass));
        if (!rows.isNull(r, kolvo))
            book.writeCell(1, 5, line, qint64(std::llround(rows.number(r, kolvo))));
        // Called after every row with the rows written so far and the total: the last call is (n,
        // n), and with no rows it is never called.
        if (progress) progress(r + 1, n);
    }
}

}  // namespace period_reports

using period_reports::Report;

// Query i runs report Report(i), and button i prints the same report. The object names follow
// their own numbering, not the enum's.
TForm18::TForm18(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Отчеты"));

    const char* const queryNames[5] = {"QR_workers", "QR_products", "QR_workers_detail",
                                       "QR_products_detail", "QR_requests_detail"};
    for (int i = 0; i < 5; ++i) {
        // Parented to the window, so the window's deletion frees them.
        m_reportQueries[i] = new Dataset(&DataModule6->ADO_DB, this);
        m_reportQueries[i]->setObjectName(QLatin1String(queryNames[i]));
        m_reportQueries[i]->setSql(period_reports::querySql(Report(i)));
    }
    m_exportQuery = new Dataset(&DataModule6->ADO_DB, this);
    m_exportQuery->setObjectName(QStringLiteral("XLS_Rep"));
    m_exportQuery->setSql(period_reports::exportSql());

    auto* period = new QGroupBox(QStringLiteral("Период отбора"), this);
    period->setObjectName(QStringLiteral("GroupBox1"));
    // Both period edits share a calendar popup and the day.month.year display.
    auto dateEdit = [this](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    };
    m_fromEdit = dateEdit("DTPicker1");
    m_toEdit = dateEdit("DTPicker2");
    auto* periodRow = new QHBoxLayout(period);
    periodRow->addWidget(new QLabel(QStringLiteral("с"), period));
    periodRow->addWidget(m_fromEdit);
    periodRow->addWidget(new QLabel(QStringLiteral("по"), period));
    periodRow->addWidget(m_toEdit);

    m_kindGroup = new QGroupBox(QStringLiteral("Вид продукции"), this);
    m_kindGroup->setObjectName(QStringLiteral("RadioGroup1"));
    auto* kinds = new QVBoxLayout(m_kindGroup);
    const QString kindCaptions[3] = {QStringLiteral("Все"), QStringLiteral("Готовая продукция"),
                                     QStringLiteral("Заготовки")};
    for (int i = 0; i < 3; ++i) {
        m_kindButtons[i] = new QRadioButton(kindCaptions[i], m_kindGroup);
        m_kindButtons[i]->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        kinds->addWidget(m_kindButtons[i]);
    }
    // "Все" starts checked, so openForPeriod applies no filter until another kind is chosen.
    m_kindButtons[0]->setChecked(true);

    const char* const buttonNames[5] = {"Button4", "Button2", "Button1", "Button3", "Button7"};
    const QString buttonCaptions[5] = {QStringLiteral("Отчет по рабочим"),
                                       QStringLiteral("Отчет по продукции"),
                                       QStringLiteral("Детальный отчет по рабочим"),
                                       QStringLiteral("Детальный отчет по продукции"),
                                       QStringLiteral("Детальный отчет по заявкам")};
    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
        m_reportButtons[i] = new QPushButton(buttonCaptions[i], this);
        m_reportButtons[i]->setObjectName(QLatin1String(buttonNames[i]));
        m_reportButtons[i]->setAutoDefault(false);
        buttons->addWidget(m_reportButtons[i]);
        // i is captured by value, so each button keeps its own report.
        onClicked(m_reportButtons[i], this, [this, i] { printReport(Report(i)); });
    }
    m_exportButton = new QPushButton(QStringLiteral("Excel (0 из 0)"), this);
    m_exportButton->setObjectName(QStringLiteral("Button6"));
    m_exportButton->setAutoDefault(false);
    buttons->addWidget(m_exportButton);
    buttons->addStretch();
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button5"));
    m_exitButton->setAutoDefault(false);
    buttons->addWidget(m_exitButton);
    onClicked(m_exportButton, this, [this] { exportPeriod(); });
    // The exit button closes the window through reject.
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(period);
    left->addWidget(m_kindGroup);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);

    setupWindow();
}

// The period is the month before today's: a day of March gives 1 February to 1 March. Because the
// queries take :data2 as exclusive, this covers all of February; in January the start is 1
// December of the year before.
void TForm18::showForJournal(const QDate& today) {
    const QDate thisMonth(today.year(), today.month(), 1);
    m_fromEdit->setDate(thisMonth.addMonths(-1));
    m_toEdit->setDate(thisMonth);
    showModal();
}

// The query is closed first so that the new parameters and filter take effect when it is opened
// again.
void TForm18::openForPeriod(Dataset& query) {
    query.close();
    query.setParam(QStringLiteral("data1"), m_fromEdit->date());
    query.setParam(QStringLiteral("data2"), m_toEdit->date());
    static const QString kindFilters[3] = {QString(), QStringLiteral("naimen=0"),
                                           QStringLiteral("naimen=1")};
    // Only one radio button of the group is checked at a time, so the loop finds the chosen kind
    // and falls back to "Все" (0) if none is.
    int kind = 0;
    for (int i = 0; i < 3; ++i)
        if (m_kindButtons[i]->isChecked()) kind = i;
    // Filtering is switched off, the filter text replaced, then switched on only for a specific
    // kind, so "Все" shows every row the query returns.
    query.setFiltered(false);
    query.setFilter(kindFilters[kind]);
    query.setFiltered(kind != 0);
    query.open();
}

// The busy scope covers only the opening of the query and ends before the preview, which waits
// until it is closed. The guard then closes the query, on an exception too.
void TForm18::printReport(Report report) {
    Dataset& query = *m_reportQueries[int(report)];
    const auto closeQuery = qScopeGuard([&query] { query.close(); });
    {
        const feedback::BusyScope busy;
        openForPeriod(query);
    }
    // The dates are read from the edits again for the title; nothing changes them between the
    // opening and this call.
    showReportPreview(period_reports::layout(report, m_fromEdit->date(), m_toEdit->date()), query,
                      this);
}

// The busy scope lasts for the whole export. The guard closes the query on every way out, the
// failed openWorkbook included.
void TForm18::exportPeriod() {
    const auto closeQuery = qScopeGuard([this] { m_exportQuery->close(); });
    const feedback::BusyScope busy;
    openForPeriod(*m_exportQuery);
    // An empty file name makes openWorkbook pick a new path from the window title. On -1 it has
    // already shown the error.
    if (m_spreadsheet.openWorkbook(QString(), windowTitle()) == -1) return;
    const int total = m_exportQuery->recordCount();
    // The caption shows "0 из N" before the first row, so it is right even when the export has no
    // rows.
    m_exportButton->setText(QStringLiteral("Excel (0 из %1)").arg(total));
    // The caption keeps its last count ("Excel (N из N)") after the export ends.
    period_reports::writeExport(m_spreadsheet, *m_exportQuery, [this](int written, int count) {
        m_exportButton->setText(QStringLiteral("Excel (%1 из %2)").arg(written).arg(count));
        // The caption is repainted now and then, not for every one of thousands of rows.
        if (written % 250 == 0 || written == count)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Saves the workbook and shows it; after this the Spreadsheet has no open book until the next
    // openWorkbook.
    m_spreadsheet.setVisible(true);
}
