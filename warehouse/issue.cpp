#include "warehouse/issue.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <functional>
#include <initializer_list>

#include "data/Command.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "ui/DbLookupCombo.h"
#include "ui/Display.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "warehouse/reserve_statement.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

const QString stockColumns = QStringLiteral(
    "SELECT d.id, d.s_caption, s.count-s.reserve as cnt, s.id_ii, ii.marka as ii_s_caption, "
    "m.s_identification as msm_s_caption,\n"
    "format('%s - %s - свободно %s %s'::text,d.s_caption, ii.marka, "
    "(s.count-s.reserve)::numeric(10,2), m.s_identification) AS s_full_caption\n");

const QString stockSql =
    stockColumns + QStringLiteral(
                       "FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, "
                       "cmn_msm.msm m, stk_stocks.stock s \n"
                       "where s.id_ii = ii.id and m.id = ii.id_msm and d.id = s.id_stock and "
                       "ii.id=:id_ii and s.count-s.reserve>0");

const QString ralStockSql =
    stockColumns + QStringLiteral(
                       "FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, "
                       "cmn_msm.msm m, stk_stocks.stock s where s.id_ii = ii.id and m.id = "
                       "ii.id_msm and d.id = s.id_stock\n"
                       "and ii.id=:id_ii");

const QString specOutSql = QStringLiteral(
    "SELECT ii.marka, ii.id as ii_id, ii.id_nom, d.s_caption , id_stock_out, id_stock, cnt_gds, "
    "d_datetime, so.accept, so.id, so.id_app_doc, m.s_identification as msm_caption, "
    "as2.id_ral,\n"
    "case when so.accept then 'Да' else 'Нет' end as yesno, id_app_spec, ii.ral_cons, "
    "so.price, so.price*so.cnt_gds::t_money as all_price_gds\n"
    "FROM stk_stocks.spec_out so, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
    "cmn_department.department d, mnf_app.app_spec as2 \n"
    "where ii.id = so.id_gds and ii.id_msm = m.id and d.id = so.id_stock and "
    "as2.id=id_app_spec and id_app_spec=:id_app_spec\n"
    "order by so.accept, id_app_spec, ii.marka");

const QString ralPriceSql = QStringLiteral(
    "SELECT (so.price*so.cnt_gds)::t_money as price, so.id_stock_out \n"
    "FROM stk_stocks.spec_out so where so.id_gds = :ii_id and id_app_spec=:id_app_spec");

const QString priceRalSql =
    QStringLiteral("SELECT s.price FROM stk_stocks.stock s  where s.id_ii = :id_ii");

// False when the row lacks the free stock (see reserveOnRowStatement).
bool reserveOnRow(qint64 item, qint64 stock, double quantity) {
    Command c(&db());
    c.setCommandText(reserveOnRowStatement(item, stock, quantity));
    c.execute();
    return c.rowsAffected() > 0;
}

// A query's first row (parameters given as name/value pairs), read into `read`.
void readFirst(const QString& sql, std::initializer_list<std::pair<const char*, qint64>> params,
               const std::function<void(const Dataset&)>& read) {
    Dataset q(&db());
    q.setSql(sql);
    for (const auto& [name, value] : params) q.setParam(QLatin1String(name), value);
    q.open();
    read(q);
}

qint64 keyOf(const DbLookupCombo* box) { return box->keyValue().toLongLong(); }

}  // namespace

TForm72::TForm72(QWidget* parent)
    : EditForm(parent),
      m_stock(&DataModule6->ADO_DB, this),
      m_ralStock(&DataModule6->ADO_DB, this),
      m_processes(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Отпуск в производство (72)"));
    m_stock.setObjectName(QStringLiteral("Stock"));
    m_stock.setSql(stockSql);
    m_ralStock.setObjectName(QStringLiteral("ral_stock"));
    m_ralStock.setSql(ralStockSql);
    m_processes.setObjectName(QStringLiteral("proc_tech"));
    m_processes.setSql(processesWithBlankPriceSql);

    auto* group = new QGroupBox(QStringLiteral("Заявка в производство №"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_quantityEdit = new QLineEdit(group);
    m_quantityEdit->setObjectName(QStringLiteral("Edit1"));
    installDecimalFilter(m_quantityEdit, false, DecimalPoint::ToComma);
    m_quantityEdit->installEventFilter(this);
    m_blankNeedLabel = new QLabel(group);
    m_blankNeedLabel->setObjectName(QStringLiteral("Label5"));
    m_stockBox = new DbLookupCombo(group);
    m_stockBox->setObjectName(QStringLiteral("cb_stock"));
    m_stockBox->setListSource(&m_stock, QStringLiteral("id"), QStringLiteral("s_full_caption"));
    m_stockBox->setMinimumWidth(420);
    m_ralStockBox = new DbLookupCombo(group);
    m_ralStockBox->setObjectName(QStringLiteral("cb_ral_stock"));
    m_ralStockBox->setListSource(&m_ralStock, QStringLiteral("id"),
                                 QStringLiteral("s_full_caption"));

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Количество:"), group), 0, 0);
    grid->addWidget(m_quantityEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Потребность ТМЦ:"), group), 1, 0);
    grid->addWidget(m_blankNeedLabel, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Склад расхода ТМЦ:"), group), 2, 0);
    grid->addWidget(m_stockBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Склад расхода краски:"), group), 3, 0);
    grid->addWidget(m_ralStockBox, 3, 1);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_quantityEdit);
    setupWindow(true);
}

void TForm72::prepareIssue(int tag, const RequestLine& line, Dataset& lines, double quantity,
                           double blankNeed) {
    Tag = tag;
    m_line = line;
    m_lines = &lines;
    // Cleared first: only a save of this showing may tell the caller to go on.
    m_issueDone = false;
    m_extraAppSpec = 0;

    m_stock.close();
    m_stock.setParam(QStringLiteral("id_ii"), line.idGds);
    m_stock.open();
    m_stockBox->setKeyValue(QVariant());
    m_ralStock.close();
    m_ralStockBox->setKeyValue(QVariant());
    if (line.idRal < 1) {
        m_ralStockBox->setEnabled(false);
    } else {
        m_ralStock.setParam(QStringLiteral("id_ii"), line.idRal);
        m_ralStock.open();
        m_ralStockBox->setEnabled(true);
    }
    m_quantityEdit->setText(formatDecimalText(QString::number(quantity, 'g', 15)));
    m_quantityEdit->setEnabled(!issuing());
    m_blankNeedLabel->setText(formatDecimalText(QString::number(round2(blankNeed), 'f', 2)));
}

void TForm72::showEvent(QShowEvent* event) {
    EditForm::showEvent(event);
    showBlankNeed();
}

bool TForm72::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_quantityEdit && event->type() == QEvent::FocusOut) showBlankNeed();
    return EditForm::eventFilter(watched, event);
}

// While reserving, the need follows the quantity typed; an issue's need is fixed.
void TForm72::showBlankNeed() {
    if (issuing() || !m_lines) return;
    QString typed = m_quantityEdit->text().trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double quantity = typed.toDouble(&ok);
    if (!ok) return;
    m_blankNeedLabel->setText(
        formatDecimalText(QString::number(round2(m_line.massa1 * quantity), 'f', 2)));
}

void TForm72::closed() {
    m_quantityEdit->setEnabled(true);
    m_stock.close();
    m_ralStock.close();
    m_processes.close();
}

bool TForm72::save() {
    m_issueDone = false;
    if (!m_lines) return false;
    const auto closeProcesses = qScopeGuard([this] { m_processes.close(); });
    m_processes.close();
    m_processes.setParam(QStringLiteral("id_ii"), m_line.idIi);
    m_processes.open();

    if (m_quantityEdit->text().trimmed().isEmpty() || !m_stockBox->hasMatch()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const QString quantityText = sql::number(m_quantityEdit->text(), QStringLiteral("Количество"));
    const double quantity = typedQuantity(m_quantityEdit->text(), QStringLiteral("Количество"));
    m_extraQty = quantity;
    const double blankNeed = m_line.massa1 * quantity;
    const double paintNeed = m_line.ralCons * quantity;
    const double blankShortage = round4(blankNeed - m_line.stkGds);

    if (m_line.idRal >= 1 && !m_ralStockBox->hasMatch()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    QString refusal;
    if (!issuing() && quantity > m_line.cntDone)
        refusal = QStringLiteral("Указано избыточное кол-во изделий!");
    else if (blankShortage > 0)
        refusal = QStringLiteral("Недостаточно ТМЦ!");
    else if (round4(paintNeed - m_line.stkRal) > 0)
        refusal = QStringLiteral("Недостаточно краски!");
    else if (m_processes.isEmpty())
        refusal = QStringLiteral("Техпроцесс не найден!");
    qint64 newLine = 0;
    if (refusal.isEmpty())
        refusal = issuing() ? writeIssue(blankNeed, paintNeed, &newLine)
                            : writeReserve(quantity, quantityText, blankNeed, paintNeed);
    if (!refusal.isEmpty()) {
        Messages::error(refusal);
        return false;
    }
    if (issuing()) m_extraAppSpec = newLine;
    m_issueDone = true;
    if (m_lines->isOpen()) behaviours::reopenKeepingPlace(*m_lines);
    return true;
}

void TForm72::writeIssueRow(qint64 item, double quantity, const QString& price, qint64 line,
                            qint64 stock, bool accepted) {
    runStatement(
        db(),
        QStringLiteral("INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, "
                       "d_datetime, accept, id_app_doc, id_app_spec,id_stock) VALUES(") +
            sql::key(item) + QStringLiteral(", 0, ") + sqlQuantity(quantity) +
            QStringLiteral(", ") + NormalizeDecimal(price) +
            QStringLiteral(", now()::t_datetime, ") + sql::flag(accepted) + QStringLiteral(", ") +
            sql::key(m_line.idAppDoc) + QStringLiteral(", ") + sql::key(line) +
            QStringLiteral(", ") + sql::key(stock) + QLatin1Char(')'));
}

QString TForm72::paintPrice() {
    QString price;
    readFirst(priceRalSql, {{"id_ii", m_line.idRal}}, [&](const Dataset& q) {
        if (!q.isEmpty()) price = q.field(QStringLiteral("price")).asString();
    });
    return price;
}

QString TForm72::writeReserve(double quantity, const QString& quantityText, double blankNeed,
                              double paintNeed) {
    Transaction t(db());
    // The line as it is now, locked to the end: another workstation may have taken it into work
    // or reserved part of it since this window read it.
    bool taken = true;
    double remaining = 0;
    readFirst(
        QStringLiteral("select accept, cnt-done as cnt_done from mnf_app.app_spec where id=") +
            sql::key(m_line.id) + QStringLiteral(" for update"),
        {}, [&](const Dataset& q) {
            if (q.isEmpty()) return;
            taken = q.field(QStringLiteral("accept")).asInteger() != 0;
            remaining = q.field(QStringLiteral("cnt_done")).asFloat();
        });
    if (taken) return QStringLiteral("Позиция уже в работе!");
    if (quantity > remaining) return QStringLiteral("Указано избыточное кол-во изделий!");

    qint64 line = m_line.id;
    if (remaining != quantity) {
        readFirst(
            QStringLiteral("select mnf_app.ins_app_spec(") + sql::key(m_line.idIi) +
                QLatin1Char(',') + quantityText + QLatin1Char(',') + sql::key(m_line.idAppDoc) +
                QStringLiteral(", ") + sql::key(m_line.idRal) + QLatin1Char(',') +
                sql::key(m_line.idGds) + QStringLiteral(", ") + NormalizeDecimal(m_line.price) +
                QStringLiteral(", ") + NormalizeDecimal(m_line.costPrice) + QLatin1Char(')'),
            {},
            [&](const Dataset& q) { line = q.field(QStringLiteral("ins_app_spec")).asInteger(); });
        runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET cnt=cnt-") + quantityText +
                               QStringLiteral(" WHERE id=") + sql::key(m_line.id));
    }
    writeIssueRow(m_processes.field(QStringLiteral("id_gds")).asInteger(), blankNeed,
                  m_processes.field(QStringLiteral("price")).asString(), line, keyOf(m_stockBox),
                  false);
    runStatement(db(),
                 QStringLiteral("UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=") +
                     sql::key(line));
    if (!reserveOnRow(m_line.idGds, keyOf(m_stockBox), blankNeed))
        return QStringLiteral("Недостаточно ТМЦ!");
    if (m_line.idRal > 0) {
        writeIssueRow(m_line.idRal, paintNeed, paintPrice(), line, keyOf(m_ralStockBox), false);
        if (!reserveOnRow(m_line.idRal, keyOf(m_ralStockBox), paintNeed))
            return QStringLiteral("Недостаточно краски!");
    }
    t.commit();
    return {};
}

QString TForm72::writeIssue(double blankNeed, double paintNeed, qint64* newLine) {
    Transaction t(db());
    // The excess always gets a line of its own; the server turns the blank quantity back into
    // pieces and gives the line the plan of the line in production.
    qint64 line = 0;
    readFirst(
        QStringLiteral("select mnf_app.ins_app_spec(") + sql::key(m_line.idIi) + QLatin1Char(',') +
            sqlQuantity(blankNeed) + QLatin1Char(',') + sql::key(m_line.idAppDoc) +
            QStringLiteral(", ") + sql::key(m_line.idRal) + QLatin1Char(',') +
            sql::key(m_line.idGds) + QStringLiteral(", ") + NormalizeDecimal(m_line.price) +
            QStringLiteral(", ") + NormalizeDecimal(m_line.costPrice) + QStringLiteral(",1)"),
        {}, [&](const Dataset& q) { line = q.field(QStringLiteral("ins_app_spec")).asInteger(); });
    writeIssueRow(m_processes.field(QStringLiteral("id_gds")).asInteger(), blankNeed,
                  m_processes.field(QStringLiteral("price")).asString(), line, keyOf(m_stockBox),
                  true);
    runStatement(db(),
                 QStringLiteral("UPDATE mnf_app.app_spec SET accept=true, state=2 WHERE id=") +
                     sql::key(line));
    if (!reserveOnRow(m_line.idGds, keyOf(m_stockBox), blankNeed))
        return QStringLiteral("Недостаточно ТМЦ!");
    runStatement(db(),
                 QStringLiteral("UPDATE stk_stocks.spec_out SET accept=true WHERE id_app_spec=") +
                     sql::key(line));

    // The material cost of the new line: its blank row, and a paint row when there is one (the
    // paint row is written below, so only the blank counts here).
    double cost = 0;
    readFirst(specOutSql, {{"id_app_spec", line}}, [&](const Dataset& q) {
        if (!q.isEmpty()) cost += q.field(QStringLiteral("all_price_gds")).asFloat();
    });
    readFirst(ralPriceSql, {{"ii_id", m_line.idRal}, {"id_app_spec", line}}, [&](const Dataset& q) {
        if (!q.isEmpty()) cost += q.field(QStringLiteral("price")).asFloat();
    });
    runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET state=2, gds_price=") +
                           sqlQuantity(cost) + QStringLiteral(" WHERE id=") + sql::key(line));

    if (m_line.idRal > 0) {
        writeIssueRow(m_line.idRal, paintNeed, paintPrice(), line, keyOf(m_ralStockBox), true);
        if (!reserveOnRow(m_line.idRal, keyOf(m_ralStockBox), paintNeed))
            return QStringLiteral("Недостаточно краски!");
    }
    t.commit();
    *newLine = line;
    return {};
}
