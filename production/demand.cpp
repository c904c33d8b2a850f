#include "production/demand.h"

#include <QColor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "data/Command.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "production/request_line.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }
Dataset& materialLines() { return DataModule6->spec_out; }

// Paints are handed out with the blank of their line, never on their own.
constexpr qint64 paintKind = 7;

const QString paintLineSql = QStringLiteral(
    "SELECT so.id_stock, so.id_gds FROM stk_stocks.spec_out so, mnf_app.app_spec as2 where "
    "so.id_gds = as2.id_ral and so.id_app_spec=:id_app_spec");

const QString operationsSql = QStringLiteral(
    "SELECT as1.id , as1.cnt, pt.id as id_tp, o.id as id_operation, o.orderby from "
    "mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, "
    "mnf_operation.operation o, mnf_operation.operation_type ot where id_ii = ii.id and "
    "as1.state=1 and pt.id_inventory_items = ii.id and o.id_proc_tech = pt.id and o.id_type "
    "=ot.id and as1.id=:id_app_spec");

const QString paintTotalSql = QStringLiteral(
    "SELECT (so.price*so.cnt_gds)::t_money as price, so.id_stock_out FROM stk_stocks.spec_out so "
    "where so.id_gds = :ii_id and id_app_spec=:id_app_spec");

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
    return toBuy > 0 ? 1 : toBuy < 0 ? -1 : 0;
}

}  // namespace

TForm47::TForm47(QWidget* parent)
    : FormBase(parent),
      m_paintLine(&DataModule6->ADO_DB, this),
      m_operations(&DataModule6->ADO_DB, this),
      m_paintTotal(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Потребность ТМЦ (47)"));
    m_paintLine.setObjectName(QStringLiteral("ral_stk"));
    m_paintLine.setSql(paintLineSql);
    m_operations.setObjectName(QStringLiteral("tp_operation"));
    m_operations.setSql(operationsSql);
    m_paintTotal.setObjectName(QStringLiteral("ral_price"));
    m_paintTotal.setSql(paintTotalSql);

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

    m_releaseButton = namedButton("Button1", QStringLiteral("Отгрузить"), this);
    m_releaseButton->setDefault(true);
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_releaseButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);

    onClicked(m_releaseButton, this, [this] { releaseCurrent(); });
    connect(m_linesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { releaseCurrent(); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm47::showForRelease() {
    Tag = 0;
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
    if (lines.field(QStringLiteral("id_nom")).asInteger() == paintKind ||
        lines.field(QStringLiteral("accept")).asInteger() != 0)
        return;
    if (lines.field(QStringLiteral("id_stock")).asInteger() == 0) {
        Messages::error(QStringLiteral("Необходимо указать склад отгрузки ТМЦ!"));
        return;
    }
    const qint64 line = lines.field(QStringLiteral("id_app_spec")).asInteger();
    const auto closeQueries = qScopeGuard([this] {
        m_operations.close();
        m_paintTotal.close();
        m_paintLine.close();
    });
    m_paintLine.close();
    m_paintLine.setParam(QStringLiteral("id_app_spec"), line);
    m_paintLine.open();
    const bool painted = lines.field(QStringLiteral("id_ral")).asInteger() > 0;
    if (painted &&
        (m_paintLine.isEmpty() || m_paintLine.field(QStringLiteral("id_stock")).asInteger() == 0)) {
        Messages::error(QStringLiteral("Необходимо указать склад отгрузки для краски!"));
        return;
    }
    const qint64 paintItem =
        m_paintLine.isEmpty() ? 0 : m_paintLine.field(QStringLiteral("id_gds")).asInteger();
    const int recNo = lines.recNo();
    const QString refusal =
        writeRelease(line, paintItem, lines.field(QStringLiteral("all_price_gds")).asFloat());
    if (!refusal.isEmpty()) {
        Messages::error(refusal);
        return;
    }
    behaviours::reopenAt(lines, recNo);
}

QString TForm47::writeRelease(qint64 line, qint64 paintItem, double blankTotal) {
    const QString lineKey = sql::key(line);
    Transaction t(db());
    // A line released on two workstations at once gets one plan: the second waits here and
    // then finds the line in production, with no operations left to copy.
    runStatement(DataModule6->ADO_DB, QStringLiteral("select id from mnf_app.app_spec where id=") +
                                          lineKey + QStringLiteral(" for update"));
    m_operations.close();
    m_operations.setParam(QStringLiteral("id_app_spec"), line);
    m_operations.open();
    if (m_operations.isEmpty()) return QStringLiteral("Нет операций!");

    const Dataset& ops = m_operations;
    const int process = ops.fieldIndex(QStringLiteral("id_tp"));
    const int operation = ops.fieldIndex(QStringLiteral("id_operation"));
    const int pieces = ops.fieldIndex(QStringLiteral("cnt"));
    const int position = ops.fieldIndex(QStringLiteral("orderby"));
    for (int row = 0; row < ops.recordCount(); ++row)
        runStatement(DataModule6->ADO_DB,
                     QStringLiteral("INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, "
                                    "operation_id, done, cnt, orderby)VALUES(") +
                         lineKey + QStringLiteral(", ") + sql::key(ops.integer(row, process)) +
                         QStringLiteral(", ") + sql::key(ops.integer(row, operation)) +
                         QStringLiteral(", 0, ") + NormalizeDecimal(ops.text(row, pieces)) +
                         QStringLiteral(", ") + sql::key(ops.integer(row, position)) +
                         QLatin1Char(')'));

    m_paintTotal.close();
    m_paintTotal.setParam(QStringLiteral("ii_id"), paintItem);
    m_paintTotal.setParam(QStringLiteral("id_app_spec"), line);
    m_paintTotal.open();
    const double paint =
        m_paintTotal.isEmpty() ? 0 : m_paintTotal.field(QStringLiteral("price")).asFloat();

    runStatement(
        DataModule6->ADO_DB,
        QStringLiteral("UPDATE stk_stocks.spec_out SET accept=true WHERE id_app_spec=") + lineKey);
    runStatement(DataModule6->ADO_DB,
                 QStringLiteral("UPDATE mnf_app.app_spec SET state=2, gds_price=") +
                     sqlQuantity(blankTotal + paint) + QStringLiteral(" WHERE id=") + lineKey);
    t.commit();
    return {};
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
    const auto release = qScopeGuard([this] { m_demand.close(); });
    m_demand.open();
    showModal();
}
