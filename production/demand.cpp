/*
 * Two windows over the materials that production requests need. TForm47 lists the shared spec_out
 * lines and hands out the current one: it requires a shipping warehouse, looks up the paint row
 * that goes with a painted line, passes both to production::releaseMaterials and then reopens the
 * list at the same row. TForm59 shows, per material of request lines not yet accepted, the total
 * need, the stock over all warehouses and what is left to buy, with rows tinted by whether
 * something must be bought or stock is left over.
 */
#include "production/demand.h"

#include <QColor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "plant/production.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"

namespace {

// Both helpers reach through DataModule6 on every call; spec_out is a dataset other windows can
// share, which is why TForm47 opens it only while shown and unfilters and closes it afterwards.
odbc::Connection& db() { return DataModule6->ADO_DB; }
Dataset& materialLines() { return DataModule6->spec_out; }

// Paints are handed out with the blank of their line, never on their own.
constexpr qint64 paintKind = 7;

// Finds the spec_out row of the given request line whose goods match a colour (id_ral) of a
// request line; only its first row is read.
const QString paintLineSql = QStringLiteral(
    "SELECT so.id_stock, so.id_gds FROM stk_stocks.spec_out so, mnf_app.app_spec as2 where "
    "so.id_gds = as2.id_ral and so.id_app_spec=:id_app_spec");

// Only materials of item type 0 are counted. all_gds_need sums cnt times the product's massa,
// gds_stk sums every stock row of the material, 0 when there is none, and gds_need is the
// difference. Example: lines of 3 and 4 pieces at massa 2.5 need 17.5; with 20 in stock gds_need
// is -2.5, a surplus.
const QString demandSql = QStringLiteral(
    "select sum(as2.cnt*ii.massa) as all_gds_need, sum(as2.cnt*ii.massa)- (case (select "
    "sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true "
    "then 0 else (select sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = "
    "as2.id_gds) end) as gds_need, ii2.marka, as2.id_gds, case (select sum(s.count) as sum_cnt "
    "from stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true then 0 else (select "
    "sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) end as gds_stk "
    "from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, "
    "cmn_inventory_items.inventory_items ii2 where ii.id=as2.id_ii and ii2.id=as2.id_gds and "
    "ii2.id_type = 0 and as2.accept=false group by ii2.marka, as2.id_gds");

// "Купить" as a whole number: below zero a surplus, above it something to buy.
int toBuySign(const Dataset& ds, int row) {
    const qint64 toBuy = ds.integer(row, ds.fieldIndex(QStringLiteral("gds_need")));
    // Only the sign matters here, so the grid's colour functions need no decimal comparison.
    return toBuy > 0 ? 1 : toBuy < 0 ? -1 : 0;
}

}  // namespace

// The paint lookup has its own dataset on the same connection, so it leaves the shared line list
// alone.
TForm47::TForm47(QWidget* parent) : FormBase(parent), m_paintLine(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Потребность ТМЦ (47)"));
    m_paintLine.setObjectName(QStringLiteral("ral_stk"));
    m_paintLine.setSql(paintLineSql);

    m_linesGrid = new DbGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_linesGrid->setColumns({{QStringLiteral("marka"), QStringLiteral("Марка"), 260},
                             {QStringLiteral("s_caption"), QStringLiteral("Склад отгрузки"), 160},
                             {QStringLiteral("cnt_gds"), QStringLiteral("Количество")},
                             {QStringLiteral("msm_caption"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("d_datetime"), QStringLiteral("Дата")},
                             {QStringLiteral("id_app_doc"), QStringLiteral("Заявка")},
                             {QStringLiteral("id_app_spec"), QStringLiteral("Стр. спец.")},
                             {QStringLiteral("yesno"), QStringLiteral("Отпущено")}});
    m_linesGrid->setMinimumSize(860, 420);
    m_linesGrid->setDataset(&materialLines());
    m_linesGrid->setHistorySource({QStringLiteral("stk_stocks.spec_out"), QStringLiteral("id")});

    m_releaseButton = namedButton("Button1", QStringLiteral("Отгрузить"), this);
    // Enter releases the current line.
    m_releaseButton->setDefault(true);
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_releaseButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);

    // The button and a double click on a row do the same release.
    onClicked(m_releaseButton, this, [this] { releaseCurrent(); });
    connect(m_linesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { releaseCurrent(); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm47::showForRelease() {
    Tag = 0;
    // Runs however showModal ends, so the shared dataset is never left open or filtered for
    // others.
    const auto release = qScopeGuard([] {
        materialLines().setFiltered(false);
        materialLines().close();
    });
    materialLines().open();
    m_releaseButton->show();
    showModal();
}

void TForm47::releaseCurrent() {
    Dataset& lines = materialLines();
    if (!lines.isOpen() || lines.isEmpty()) return;
    // Paint lines go out only with the blank of their line, and lines already accepted were
    // released before; both are ignored without a message.
    if (lines.field(QStringLiteral("id_nom")).asInteger() == paintKind ||
        lines.field(QStringLiteral("accept")).asInteger() != 0)
        return;
    // A line with no shipping warehouse (id_stock 0) cannot be released.
    if (lines.field(QStringLiteral("id_stock")).asInteger() == 0) {
        Messages::error(QStringLiteral("Необходимо указать склад отгрузки ТМЦ!"));
        return;
    }
    const qint64 line = lines.field(QStringLiteral("id_app_spec")).asInteger();
    // Closes the paint lookup on every return below, including the early ones.
    const auto closeQueries = qScopeGuard([this] { m_paintLine.close(); });
    // Closed first so the new id_app_spec takes effect when it opens.
    m_paintLine.close();
    m_paintLine.setParam(QStringLiteral("id_app_spec"), line);
    m_paintLine.open();
    // A coloured line needs its paint row, with a warehouse, before anything is released.
    const bool painted = lines.field(QStringLiteral("id_ral")).asInteger() > 0;
    if (painted &&
        (m_paintLine.isEmpty() || m_paintLine.field(QStringLiteral("id_stock")).asInteger() == 0)) {
        Messages::error(QStringLiteral("Необходимо указать склад отгрузки для краски!"));
        return;
    }
    // An uncoloured line with no paint row passes 0 as the paint item.
    const qint64 paintItem =
        m_paintLine.isEmpty() ? 0 : m_paintLine.field(QStringLiteral("id_gds")).asInteger();
    // The row number is kept before the release so the list can be read again at the same place.
    const int recNo = lines.recNo();
    // The price is taken from its stored text through Decimal::stored and passed on with the line
    // and the paint item.
    const Outcome o = production::releaseMaterials(
        db(), line, paintItem,
        Decimal::stored(lines.field(QStringLiteral("all_price_gds")).asString()));
    // When the release is refused the list is not read again.
    if (!shown(o)) return;
    behaviours::reopenAt(lines, recNo);
}

// ---------------------------------------------------------------------------------------------

TForm59::TForm59(QWidget* parent) : FormBase(parent), m_demand(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Потребность ТМЦ (59)"));
    m_demand.setObjectName(QStringLiteral("gds_needed"));
    m_demand.setSql(demandSql);

    m_demandGrid = new DbGrid(this);
    m_demandGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_demandGrid->setColumns({{QStringLiteral("marka"), QStringLiteral("ТМЦ"), 280},
                              {QStringLiteral("all_gds_need"), QStringLiteral("Общая потреб.")},
                              {QStringLiteral("gds_stk"), QStringLiteral("На складах")},
                              {QStringLiteral("gds_need"), QStringLiteral("Купить")}});
    m_demandGrid->setMinimumSize(620, 380);
    // Rows with something to buy get a red tint, rows with a surplus a green one, and rows that
    // balance exactly keep the default colour (an empty QColor).
    m_demandGrid->setRowColor([](const Dataset& ds, int row) {
        const int sign = toBuySign(ds, row);
        return sign > 0 ? QColor(255, 238, 238) : sign < 0 ? QColor(238, 255, 238) : QColor();
    });
    m_demandGrid->setRowTextColor([](const Dataset& ds, int row) {
        const int sign = toBuySign(ds, row);
        return sign > 0 ? QColor(128, 0, 0) : sign < 0 ? QColor(0, 128, 0) : QColor();
    });
    m_demandGrid->setDataset(&m_demand);

    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    m_exitButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_demandGrid);
    layout->addLayout(buttons);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm59::showFromMenu() {
    // Closes the demand query whenever the modal window ends, so each opening reads the figures
    // anew.
    const auto release = qScopeGuard([this] { m_demand.close(); });
    m_demand.open();
    showModal();
}
