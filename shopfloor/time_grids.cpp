/*
 * Builds the monthly hours window in four modes: piece work, the two kinds of time-paid work, and
 * all work together. Each mode has its own list query, and m_currentQuery points at the one the
 * grid shows; the four footer totals are reread with it for every chosen month. A month change
 * goes through monthChosen, which sets the month, year and period parameters, lays out the columns
 * for that month and reopens the queries. The date parameters come in pairs that bound a half-open
 * period, from the first day of the month up to the first day of the next.
 */
#include "shopfloor/time_grids.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/Guard.h"

namespace {

// sum(coalesce(h.d1,0)) d1, ... over the grouped time sheet rows.
QString daySums() {
    // For d=1 the loop appends ", sum(coalesce(h.d1,0)) d1". The leading comma lets the 31 sums
    // follow the last select item directly, and coalesce makes an empty day count as 0 instead of
    // turning the sum null.
    QString s;
    for (int d = 1; d <= 31; ++d) s += QStringLiteral(", sum(coalesce(h.d%1,0)) d%1").arg(d);
    return s;
}

// Piece work only (i_type=0), one row per person. Each of the three subqueries has its own pair of
// date parameters, d_date1 to d_date6, so monthChosen sets three pairs. average_price is earnings
// divided by hours, or 0 when there are no hours.
const QString pieceWorkSql = QStringLiteral(
    R"sql(select p.s_caption fio, p.id,h.i_type, (select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.w_id=p.id) i_time, (select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id) f_price, (select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from accounts_dep.smena s where s.data<:d_date5 and s.data>=:d_date6 and s.w_id=p.id) average_price, sum(coalesce(h.d1,0)) d1,sum(coalesce(h.d2,0)) d2,sum(coalesce(h.d3,0)) d3,sum(coalesce(h.d4,0)) d4,sum(coalesce(h.d5,0)) d5, sum(coalesce(h.d6,0)) d6,sum(coalesce(h.d7,0)) d7,sum(coalesce(h.d8,0)) d8,sum(coalesce(h.d9,0)) d9,sum(coalesce(h.d10,0)) d10, sum(coalesce(h.d11,0)) d11,sum(coalesce(h.d12,0)) d12,sum(coalesce(h.d13,0)) d13,sum(coalesce(h.d14,0)) d14,sum(coalesce(h.d15,0)) d15, sum(coalesce(h.d16,0)) d16,sum(coalesce(h.d17,0)) d17,sum(coalesce(h.d18,0)) d18,sum(coalesce(h.d19,0)) d19,sum(coalesce(h.d20,0)) d20, sum(coalesce(h.d21,0)) d21,sum(coalesce(h.d22,0)) d22,sum(coalesce(h.d23,0)) d23,sum(coalesce(h.d24,0)) d24,sum(coalesce(h.d25,0)) d25, sum(coalesce(h.d26,0)) d26,sum(coalesce(h.d27,0)) d27,sum(coalesce(h.d28,0)) d28,sum(coalesce(h.d29,0)) d29,sum(coalesce(h.d30,0)) d30,sum(coalesce(h.d31,0)) d31 from  cmn_contractor.person p, accounts_dep.h_tabel h where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=0 group by p.id, p.s_caption, h.i_type order by fio)sql");

// The time-paid work of one kind (7777 housekeeping, 7778 average piece rate): a row per person
// and day or night, its hours and earnings from fatigue of the same kind and time of day.
QString timePaidSql(int kind) {
    // Added to each of the three subqueries so they count only this person's rows of this kind and
    // of the row's own day or night. The kind is written into the SQL as a number, not bound as a
    // parameter.
    const QString ofKind = QStringLiteral(" and f.id_p=p.id and f.id_o=") + QString::number(kind) +
                           QStringLiteral(" and f.i_night=h.i_night");
    // Grouping by i_night as well gives a person up to two rows, day first, and s_night labels
    // them for column 1 of the grid.
    return QStringLiteral(
               "select p.s_caption fio, p.id, h.i_type, h.i_night, case when h.i_night=0 then "
               "'дн.' else 'ноч.' end as s_night, (select sum(f.cnt) from accounts_dep.fatigue f "
               "where f.d_date<:d_date1 and f.d_date>=:d_date2") +
           ofKind +
           QStringLiteral(
               ") i_time, (select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f "
               "where f.d_date<:d_date3 and f.d_date>=:d_date4") +
           ofKind +
           QStringLiteral(
               ") f_price, (select case when coalesce(sum(f.cnt),0)=0 then 0 else "
               "coalesce(sum(f.cnt*f.price)/sum(f.cnt),0)::numeric(10,2) end from "
               "accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6") +
           ofKind + QStringLiteral(") average_price") + daySums() +
           QStringLiteral(
               " from cmn_contractor.person p, accounts_dep.h_tabel h where h.year=:i_year and "
               "h.month=:i_month and h.w_id=p.id and i_type=") +
           QString::number(kind) +
           QStringLiteral(
               " group by p.id, p.s_caption, h.i_type, h.i_night order by fio, h.i_night");
}

// Everything a person worked in the month: work records and time-paid work of both kinds.
QString allWorkSql() {
    // The work records use d_date1 to d_date4, while both fatigue subqueries reuse d_date7 and
    // d_date8, so monthChosen sets four pairs for this list; d_date5 and d_date6 are set but not
    // read. There is no i_type filter, so the day sums add rows of every type. Coalesce keeps a
    // person with only one kind of work from getting a null total.
    return QStringLiteral(
               "select p.s_caption fio, p.id, (coalesce((select sum(s.time) from "
               "accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and "
               "s.w_id=p.id),0) + coalesce((select sum(f.cnt) from accounts_dep.fatigue f where "
               "f.d_date<:d_date7 and f.d_date>=:d_date8 and f.id_p=p.id),0)) i_time, "
               "(coalesce((select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where "
               "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0) + coalesce((select "
               "sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d_date7 and "
               "f.d_date>=:d_date8 and f.id_p=p.id),0))::numeric(10,2) f_price") +
           daySums() +
           QStringLiteral(
               " from cmn_contractor.person p, accounts_dep.h_tabel h where h.year=:i_year and "
               "h.month=:i_month and h.w_id=p.id group by p.id, p.s_caption order by fio");
}

// The month's earnings for the footer; rows with a rate, quantity, count or price that is not
// positive do not count. Either part may be missing in a month: it then counts as nothing
// rather than blanking the whole total.
const QString totalSql = QStringLiteral(
    R"sql(select( (coalesce((select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0),0)+ coalesce((select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.cnt>0 and f.price>0),0))::numeric(20,2)) price)sql");

// Without coalesce, a month with no qualifying work records yields null rather than 0.
const QString pieceTotalSql = QStringLiteral(
    R"sql(select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0)sql");

// The same total for one kind of time-paid work, chosen by id_o, with one pair of date parameters.
QString timePaidTotalSql(int kind) {
    return QStringLiteral(
               "select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f "
               "where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and "
               "f.id_o=") +
           QString::number(kind);
}

const QString yearsSql =
    QStringLiteral("select distinct ht.year from accounts_dep.h_tabel ht order by year");

// What a mode changes in the grid: the window title, the base width of the name column, and
// whether the day-or-night and hourly-rate columns show.
struct ModeLayout {
    const char* caption;
    int nameWidth;
    bool nightAndHourRate;  // columns 1 (day or night) and 35 ("Час (р.)") shown
};

// Any value not listed gets the piece-work layout.
ModeLayout layoutOf(TForm78::Mode mode) {
    switch (mode) {
        case TForm78::Mode::Housekeeping:
            return {"Табель хоз. работы (27)", 208, true};
        case TForm78::Mode::AveragePieceRate:
            return {"Табель ср. сдельная (27)", 208, true};
        case TForm78::Mode::AllWork:
            return {"Общий табель (27)", 304, false};
        case TForm78::Mode::PieceWork:
        default:
            return {"Табель сделка (27)", 304, false};
    }
}

constexpr int dayWidth = 28;
constexpr int extraNameWidth = 20;  // for each day the month does not have

// Odd-numbered parameters get next and even ones get first, matching the queries' "date < odd and
// date >= even" tests. With two pairs for March, d_date1 and d_date3 become the first of April and
// d_date2 and d_date4 the first of March, so only March counts.
void setPeriod(Dataset& ds, const QDate& first, const QDate& next, int pairs) {
    for (int i = 1; i <= pairs; ++i) {
        ds.setParam(QStringLiteral("d_date") + QString::number(2 * i - 1), next);
        ds.setParam(QStringLiteral("d_date") + QString::number(2 * i), first);
    }
}

}  // namespace

// Every dataset runs on the same DataModule6 connection. m_currentQuery starts at the piece-work
// list, matching m_mode's default.
TForm78::TForm78(QWidget* parent)
    : FormBase(parent),
      m_days(31),
      m_pieceWork(&DataModule6->ADO_DB, this),
      m_housekeeping(&DataModule6->ADO_DB, this),
      m_averagePiece(&DataModule6->ADO_DB, this),
      m_allWork(&DataModule6->ADO_DB, this),
      m_total(&DataModule6->ADO_DB, this),
      m_pieceTotal(&DataModule6->ADO_DB, this),
      m_housekeepingTotal(&DataModule6->ADO_DB, this),
      m_averageTotal(&DataModule6->ADO_DB, this),
      m_years(&DataModule6->ADO_DB, this),
      m_currentQuery(&m_pieceWork) {
    // The queries get their SQL before the widgets are bound to them. The columns are laid out
    // once here, so the grid has its full set before showMode is called.
    prepareQueries();
    QLayout* period = buildPeriodRow();
    buildGrid();
    QLayout* footer = buildFooter();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(m_grid);
    layout->addLayout(footer);
    connectSignals();
    layOutColumns();
    setupWindow(true);
}

// The four grids' lists, the footer's totals and the years.
void TForm78::prepareQueries() {
    // Pairs each dataset with its object name and its SQL; the names are the ones noted beside the
    // members in the header.
    const struct {
        Dataset* ds;
        const char* name;
        QString sql;
    } lists[] = {
        {&m_pieceWork, "H_Tabel0", pieceWorkSql},
        {&m_housekeeping, "H_Tabel7777", timePaidSql(7777)},
        {&m_averagePiece, "H_Tabel7778", timePaidSql(7778)},
        {&m_allWork, "H_Tabel_all", allWorkSql()},
        {&m_total, "all_price", totalSql},
        {&m_pieceTotal, "price", pieceTotalSql},
        {&m_housekeepingTotal, "price7", timePaidTotalSql(7777)},
        {&m_averageTotal, "price8", timePaidTotalSql(7778)},
        {&m_years, "q_year", yearsSql},
    };
    for (const auto& l : lists) {
        l.ds->setObjectName(QLatin1String(l.name));
        l.ds->setSql(l.sql);
    }
}

// The month and the year shown, at the top left.
QLayout* TForm78::buildPeriodRow() {
    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(QStringLiteral("ComboBox1"));
    m_monthBox->addItems(monthsheet::monthNames());
    m_yearBox = new DbLookupCombo(this);
    m_yearBox->setObjectName(QStringLiteral("cb_year"));
    // The year list shows and keys on the "year" column of m_years, the years that have time-sheet
    // rows; showMode reopens m_years before choosing a year.
    m_yearBox->setListSource(&m_years, QStringLiteral("year"), QStringLiteral("year"));
    auto* period = new QHBoxLayout;
    period->addWidget(m_monthBox);
    period->addWidget(m_yearBox);
    period->addStretch();
    return period;
}

// The grid's columns follow the mode and the month (layOutColumns).
void TForm78::buildGrid() {
    m_grid = new DbGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setMinimumSize(1200, 420);
    // The grid asks lookOf for each cell's look, so day columns take their colours from m_days as
    // last laid out.
    m_grid->datasetModel()->setCellLook(
        [this](const Dataset&, int, int column) { return lookOf(column); });
}

// The month's earnings, in all and by kind, and "Выход" at the right.
QLayout* TForm78::buildFooter() {
    // Each footer text shows the "price" field, the alias every total query gives its single
    // value.
    const auto footerText = [this](const char* name, Dataset* ds) {
        auto* t = new DbText(this);
        t->setObjectName(QLatin1String(name));
        t->setDataSource(ds, QStringLiteral("price"));
        t->setMinimumWidth(90);
        return t;
    };
    m_totalText = footerText("DBText1", &m_total);
    m_pieceText = footerText("DBText2", &m_pieceTotal);
    m_housekeepingText = footerText("DBText3", &m_housekeepingTotal);
    m_averageText = footerText("DBText4", &m_averageTotal);
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button1"));
    auto* footer = new QHBoxLayout;
    const std::pair<const char*, DbText*> places[] = {
        {"Итого:", m_totalText},
        {"Сделка:", m_pieceText},
        {"Хоз. работы:", m_housekeepingText},
        {"Ср. сдел.:", m_averageText},
    };
    for (const auto& [caption, text] : places) {
        footer->addWidget(new QLabel(QString::fromUtf8(caption), this));
        footer->addWidget(text);
    }
    footer->addStretch();
    footer->addWidget(m_exitButton);
    return footer;
}

void TForm78::connectSignals() {
    // Another month or year chosen in the window reads the grid again.
    connect(m_monthBox, &QComboBox::currentIndexChanged, this, guard([this] { monthChosen(); }));
    connect(m_yearBox, &DbLookupCombo::keyChanged, this, guard([this] { monthChosen(); }));
    // Leaving through "Выход" rejects the dialog, which ends showModal in showMode.
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The combo lists January first, so index 0 is month 1.
int TForm78::month() const { return m_monthBox->currentIndex() + 1; }

// With no year chosen the key is an invalid QVariant, and toInt gives 0.
int TForm78::year() const { return m_yearBox->keyValue().toInt(); }

void TForm78::showMode(Mode mode, const QDate& today) {
    m_mode = mode;
    setWindowTitle(QString::fromUtf8(layoutOf(mode).caption));
    // The mode picks which list the grid shows; monthChosen then sets the parameters of that list
    // only and opens it.
    switch (mode) {
        case Mode::Housekeeping:
            m_currentQuery = &m_housekeeping;
            break;
        case Mode::AveragePieceRate:
            m_currentQuery = &m_averagePiece;
            break;
        case Mode::AllWork:
            m_currentQuery = &m_allWork;
            break;
        case Mode::PieceWork:
            m_currentQuery = &m_pieceWork;
            break;
    }
    m_grid->setDataset(m_currentQuery);
    {
        // With both boxes quiet, setting the month and year does not fire monthChosen on a
        // half-set period or before the year list is reread. The single call after the block does
        // the reading.
        const QSignalBlocker quietMonth(m_monthBox);
        const QSignalBlocker quietYear(m_yearBox);
        m_monthBox->setCurrentIndex(today.month() - 1);
        // Reopened so that years added since the last showing can be chosen.
        m_years.close();
        m_years.open();
        m_yearBox->setKeyValue(today.year());
    }
    monthChosen();
    showModal();
    // showModal returns only when the window closes. Every list is then closed, so the next
    // showMode reads fresh rows.
    for (Dataset* ds : {&m_pieceWork, &m_housekeeping, &m_averagePiece, &m_allWork, &m_total,
                        &m_pieceTotal, &m_housekeepingTotal, &m_averageTotal, &m_years})
        ds->close();
}

void TForm78::monthChosen() {
    const int m = month();
    const int y = year();
    const QDate first = monthsheet::firstDay(y, m);
    const QDate next = monthsheet::nextMonth(y, m);
    Dataset& list = *m_currentQuery;
    // The list is closed before its parameters change, and the columns are laid out before it
    // reopens, so the rows arrive in a grid already set up for the new month.
    list.close();
    list.setParam(QStringLiteral("i_month"), m);
    list.setParam(QStringLiteral("i_year"), y);
    // The all-work list reads d_date1 to d_date8; the others read d_date1 to d_date6.
    setPeriod(list, first, next, m_currentQuery == &m_allWork ? 4 : 3);
    layOutColumns();
    list.open();
    // All four totals are reread whatever the mode; the overall one takes two pairs, the others
    // one.
    for (Dataset* total : {&m_total, &m_pieceTotal, &m_housekeepingTotal, &m_averageTotal}) {
        total->close();
        setPeriod(*total, first, next, total == &m_total ? 2 : 1);
        total->open();
    }
}

// The columns of the mode with the days of the month: days off in red, the days the month does
// not have hidden, and the name column widened by what they leave.
void TForm78::layOutColumns() {
    const ModeLayout layout = layoutOf(m_mode);
    const bool timePaid = layout.nightAndHourRate;
    const QColor window = palette().color(QPalette::Base);
    int nameWidth = layout.nameWidth;
    for (int d = 1; d <= 31; ++d) {
        // m_days was sized to 31 in the constructor, so index d-1 always exists; lookOf reads
        // these entries later.
        m_days[d - 1] = monthsheet::dayColumn(year(), month(), d, window);
        // Example: a 28-day February lacks days 29 to 31, so in piece work the name column gets
        // 304 + 3 × 20 = 364.
        if (!m_days[d - 1].exists) nameWidth += extraNameWidth;
    }
    // Column positions are fixed: 0 names, 1 day or night, 2 to 32 the days (day d in column d+1),
    // 33 earnings, 34 hours, 35 hourly rate. setColumnHidden and lookOf count on these numbers and
    // on 31 day columns from dayColumns.
    QList<GridColumn> columns = {
        {QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), nameWidth},
        {timePaid ? QStringLiteral("s_night") : QString(), QString(), 40, false, Qt::AlignCenter},
    };
    columns += monthsheet::dayColumns(dayWidth);
    columns.append({QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), 80});
    columns.append({QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), 70});
    // The all-work query has no average_price, so this column gets no field there; it is hidden in
    // that mode anyway, as in piece work.
    columns.append({m_mode == Mode::AllWork ? QString() : QStringLiteral("average_price"),
                    QStringLiteral("Час (р.)"), 70});
    m_grid->setColumns(columns);
    m_grid->setColumnHidden(1, !timePaid);
    m_grid->setColumnHidden(35, !timePaid);
    for (int d = 1; d <= 31; ++d) {
        // Also colours each day's title, so days off stand out in the header.
        m_grid->setColumnHidden(d + 1, !m_days[d - 1].exists);
        m_grid->datasetModel()->setTitleColor(d + 1, m_days[d - 1].title);
    }
}

// Only the day columns, 2 to 32, get a text colour, taken from the day they show; every other cell
// keeps the default look.
CellLook TForm78::lookOf(int column) const {
    CellLook look;
    if (column >= 2 && column <= 32) look.text = m_days[column - 2].text;
    return look;
}
