#include "production/reserve.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/Command.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "production/current_production.h"
#include "ui/DbGrid.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "warehouse/issue.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

const QString purchaseLinesSql = QStringLiteral(
    "select ps.* from stk_purchase.purchase_spec ps where ps.id_app_spec =:id_app_spec");
const QString openPurchaseSql = QStringLiteral(
    "select pd.* from stk_purchase.purchase_doc pd, stk_purchase.purchase_spec ps where ps.id_gds "
    "= :id_ii and ps.id_purchase_doc =pd.id and pd.state=0 and is_ai=1");
const QString derivedRequestSql =
    QStringLiteral("select * from mnf_app.app_doc ad where ad.id_app_spec =:id_app_spec");
const QString blankMaterialSql = QStringLiteral(
    "select pt.*, ii.massa from mnf_proc_tech.proc_tech pt, cmn_inventory_items.inventory_items ii "
    "where pt.id_inventory_items = :id_ii and ii.id = pt.id_inventory_items");
const QString blankCostSql = QStringLiteral(
    "select ii.cost_price from cmn_inventory_items.inventory_items ii where ii.id=:id_ii");

// The first row's field of a query with one parameter; empty when there is no row.
QString firstValue(const QString& sql, const QString& param, qint64 value, const char* field,
                   bool* found = nullptr) {
    Dataset q(&db());
    q.setSql(sql);
    if (!param.isEmpty()) q.setParam(param, value);
    q.open();
    if (found) *found = !q.isEmpty();
    return q.isEmpty() ? QString() : q.field(QLatin1String(field)).asString();
}

bool exists(const QString& sql, const QString& param, qint64 value) {
    bool found = false;
    firstValue(sql, param, value, "id", &found);
    return found;
}

// Two planners ordering for one line at the same moment: the second waits here and then finds
// the first one's order.
void lockLine(qint64 line) {
    firstValue(QStringLiteral("select id from mnf_app.app_spec where id=") + sql::key(line) +
                   QStringLiteral(" for update"),
               QString(), 0, "id");
}

// The open automatic purchase request that already holds the item, or a new one for the line's
// executor and production date.
QString purchaseRequestFor(qint64 item, const RequestLine& line) {
    bool found = false;
    const QString open = firstValue(openPurchaseSql, QStringLiteral("id_ii"), item, "id", &found);
    if (found) return open;
    return firstValue(QStringLiteral("select stk_purchase.ins_purch_doc(") +
                          sql::key(line.idPerson) + QStringLiteral(", ") + sql::date(line.dMnf) +
                          QLatin1Char(')'),
                      QString(), 0, "ins_purch_doc");
}

QString purchaseLine(qint64 item, double shortage, const QString& request, qint64 line) {
    const QString qty = sqlQuantity(shortage);
    return QStringLiteral(
               "INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need, "
               "id_app_spec)VALUES(") +
           sql::key(item) + QStringLiteral(", ") + qty + QStringLiteral(", ") + request +
           QStringLiteral(", ") + qty + QLatin1Char(',') + sql::key(line) + QLatin1Char(')');
}

void refreshLines() {
    Dataset& lines = DataModule6->app_spec;
    if (lines.isOpen()) behaviours::reopenKeepingPlace(lines);
}

void refreshProducts() {
    if (Form46) Form46->refreshKeepingPlace();
}

bool ask(const QString& question) { return Messages::question(QStringLiteral("Запрос"), question); }

}  // namespace

TForm48::TForm48(QWidget* parent) : FormBase(parent), m_workLine(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Резерв ТМЦ (48)"));
    // The work record's line: the same view, narrowed to one line.
    m_workLineSql = DataModule6->app_spec.sql();
    m_workLineSql.insert(m_workLineSql.lastIndexOf(QStringLiteral(" order by")),
                         QStringLiteral(" and as1.id=:id_app_spec"));
    m_workLine.setObjectName(QStringLiteral("app_spec"));
    m_workLine.setSql(m_workLineSql);

    Dataset* lines = &DataModule6->app_spec;
    m_productText = new DbText(this);
    m_productText->setObjectName(QStringLiteral("DBEdit1"));
    m_productText->setDataSource(lines, QStringLiteral("ii_s_caption"));
    m_blankText = new DbText(this);
    m_blankText->setObjectName(QStringLiteral("DBEdit2"));
    m_blankText->setDataSource(lines, QStringLiteral("gds_s_caption"));
    for (DbText* t : {m_productText, m_blankText}) {
        t->setFrameShape(QFrame::StyledPanel);
        t->setMinimumWidth(300);
    }
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Продукция:"), this), 0, 0);
    head->addWidget(m_productText, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("ТМЦ:"), this), 1, 0);
    head->addWidget(m_blankText, 1, 1);
    head->setColumnStretch(2, 1);

    m_linesGrid = new DbGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_linesGrid->setColumns({{QStringLiteral("id_app_doc"), QStringLiteral("Заявка")},
                             {QStringLiteral("done"), QStringLiteral("Готово")},
                             {QStringLiteral("cnt_done"), QStringLiteral("Сделать")},
                             {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("yesno"), QStringLiteral("Резерв")},
                             {QStringLiteral("ral_s_caption"), QStringLiteral("Краска")},
                             {QStringLiteral("ral_need"), QStringLiteral("Потреб. краски")},
                             {QStringLiteral("stk_ral"), QStringLiteral("Склад краска")},
                             {QStringLiteral("gds_need"), QStringLiteral("Потреб. ТМЦ")},
                             {QStringLiteral("stk_gds"), QStringLiteral("Склад ТМЦ")},
                             {QStringLiteral("ad_id_app_doc"), QStringLiteral("Основание")},
                             {QStringLiteral("s_state"), QStringLiteral("Состояние")},
                             {QStringLiteral("d_mnf"), QStringLiteral("Дата пр-ва")},
                             {QStringLiteral("d_out"), QStringLiteral("Дата отгр.")},
                             {QStringLiteral("id_ad"), QStringLiteral("Заготовки")},
                             {QStringLiteral("id_ps"), QStringLiteral("Материалы")}});
    const int columns = int(m_linesGrid->columns().size());
    m_linesGrid->setColumnHidden(columns - 2, true);
    m_linesGrid->setColumnHidden(columns - 1, true);
    m_linesGrid->setMinimumSize(980, 400);
    m_linesGrid->setDataset(lines);

    m_reserveButton = new QPushButton(QStringLiteral("Резерв"), this);
    m_reserveButton->setObjectName(QStringLiteral("Button1"));
    m_reserveButton->setDefault(true);
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button2"));
    m_exitButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_reserveButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);

    onClicked(m_reserveButton, this, [this] { Reserve(0); });
    connect(m_linesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { Reserve(0); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(false);
}

void TForm48::showForProduct(qint64 product, int state) {
    Dataset& lines = DataModule6->app_spec;
    lines.close();
    lines.setParam(QStringLiteral("ii_id1"), product);
    lines.setParam(QStringLiteral("ii_id2"), product);
    lines.setFilter(QStringLiteral("cnt_done>0 and state=") + QString::number(state));
    lines.setFiltered(true);
    const auto restore = qScopeGuard([&lines] {
        lines.setFiltered(false);
        lines.close();
    });
    lines.open();
    Tag = 46;
    showModal();
}

int TForm48::reserveExcess(qint64 line, qint64 product, double excess) {
    Tag = 11;
    m_workLine.close();
    m_workLine.setParam(QStringLiteral("id_app_spec"), line);
    m_workLine.setParam(QStringLiteral("ii_id1"), product);
    m_workLine.setParam(QStringLiteral("ii_id2"), product);
    const auto closeLine = qScopeGuard([this] { m_workLine.close(); });
    m_workLine.open();
    m_excess = excess;
    return Reserve(1);
}

int TForm48::Reserve(int from_work_record) {
    const bool workRecord = from_work_record != 0;
    Dataset& lines = workRecord ? m_workLine : DataModule6->app_spec;
    if (!lines.isOpen() || lines.isEmpty()) return workRecord ? 0 : 1;
    const RequestLine line = RequestLine::current(lines);

    const double quantity = workRecord ? m_excess : line.cntDone;
    const double blankNeed = workRecord ? line.massa1 * m_excess : line.gdsNeed;
    const double paintNeed = workRecord ? line.ralCons * m_excess : line.ralNeed;
    const bool taken = workRecord ? false : line.accept;
    const double blankStock = line.stkGds;
    const double paintStock = line.stkRal;

    if (taken) {
        Messages::error(QStringLiteral("Позиция уже в работе!"));
        return 1;
    }
    if (!(blankStock > 0)) {
        if (workRecord) {
            Messages::error(QStringLiteral("Заготовок на складе недостаточно!"));
            return 0;
        }
        orderShortage(0, line);
        const RequestLine now = lineNow(line);
        if (now.gdsNeed - now.stkGds > 0) return orderShortage(1, now);
        return 1;
    }
    if (blankNeed == 0) {
        Messages::error(QStringLiteral("Потребность ТМЦ не может быть 0"));
        return 0;
    }
    if (paintNeed == 0 && line.idRal != 0) {
        Messages::error(QStringLiteral("Потребность краски не может быть 0"));
        return 0;
    }
    const bool paintShort = round4(paintNeed - paintStock) > 0;
    if (round4(blankNeed - blankStock) > 0) {
        if (workRecord) {
            Messages::error(QStringLiteral("Заготовок на складе недостаточно!"));
            return 0;
        }
        if (ask(QStringLiteral("Заготовок на складе недостаточно. Создать заявку?"))) {
            orderShortage(0, line);
            if (paintShort && ask(QStringLiteral("Краски на складе недостаточно. Создать заявку?")))
                return orderShortage(1, lineNow(line));
        }
    }
    if (paintShort) {
        if (workRecord) {
            Messages::error(QStringLiteral("Краски на складе недостаточно!"));
            return 0;
        }
        if (ask(QStringLiteral("Краски на складе недостаточно. Создать заявку?")))
            return orderShortage(1, lineNow(line));
    }

    Form72->prepareIssue(Tag == 11 ? 48 : 0, line, lines, quantity, blankNeed);
    Form72->showModal();
    return Form72->issueDone() ? 1 : 0;
}

int TForm48::OrderShortage(int kind) {
    return orderShortage(kind, RequestLine::current(DataModule6->app_spec));
}

RequestLine TForm48::lineNow(const RequestLine& line) {
    Dataset now(&db());
    now.setSql(m_workLineSql);
    now.setParam(QStringLiteral("id_app_spec"), line.id);
    now.setParam(QStringLiteral("ii_id1"), line.idIi);
    now.setParam(QStringLiteral("ii_id2"), line.idIi);
    now.open();
    return now.isEmpty() ? line : RequestLine::current(now);
}

int TForm48::orderShortage(int kind, const RequestLine& line) {
    if (line.id == 0) return 1;
    const double blankShortage = round4(line.gdsNeed - line.stkGds);
    const double paintShortage = round4(line.ralNeed - line.stkRal);
    if (kind == 0 && blankShortage > 0) {
        if (line.typeGds == 0) {
            const QString refusal = orderBoughtBlanks(line, blankShortage);
            if (!refusal.isEmpty()) {
                Messages::error(refusal);
                return 0;
            }
            refreshLines();
            refreshProducts();
            Messages::info(QStringLiteral("Создана заявка на закупку МТР"));
        } else if (exists(derivedRequestSql, QStringLiteral("id_app_spec"), line.id)) {
            Messages::error(QStringLiteral("Заявка на производство заготовок уже создана"));
            return 0;
        } else if (!exists(processesWithBlankPriceSql, QStringLiteral("id_ii"), line.idGds)) {
            Messages::error(QStringLiteral("Нет ТП для производства заготовок"));
        } else {
            const qint64 material =
                firstValue(blankMaterialSql, QStringLiteral("id_ii"), line.idGds, "id_gds")
                    .toLongLong();
            const QString refusal = orderMadeBlanks(line, blankShortage, material);
            if (!refusal.isEmpty()) {
                Messages::error(refusal);
                return 0;
            }
            refreshProducts();
            refreshLines();
            Messages::info(QStringLiteral("Создана заявка на производство заготовок"));
        }
    }
    if (kind == 1 && paintShortage > 0) {
        const QString refusal = orderPaint(line, paintShortage);
        if (!refusal.isEmpty()) {
            Messages::error(refusal);
            return 0;
        }
        refreshProducts();
        Messages::info(QStringLiteral("Создана заявка на закупку краски"));
        return 0;
    }
    return 1;
}

QString TForm48::orderBoughtBlanks(const RequestLine& line, double shortage) {
    Transaction t(db());
    lockLine(line.id);
    if (exists(purchaseLinesSql, QStringLiteral("id_app_spec"), line.id))
        return QStringLiteral("Заявка на закупку МТР уже создана");
    const QString request = purchaseRequestFor(line.idGds, line);
    runStatement(db(), purchaseLine(line.idGds, shortage, request, line.id));
    runStatement(
        db(), QStringLiteral("UPDATE mnf_app.app_spec SET state=1 WHERE id=") + sql::key(line.id));
    t.commit();
    return {};
}

QString TForm48::orderMadeBlanks(const RequestLine& line, double shortage, qint64 material) {
    const QString cost = NormalizeDecimal(
        firstValue(blankCostSql, QStringLiteral("id_ii"), line.idGds, "cost_price"));
    Transaction t(db());
    lockLine(line.id);
    if (exists(derivedRequestSql, QStringLiteral("id_app_spec"), line.id))
        return QStringLiteral("Заявка на производство заготовок уже создана");
    const QString request = firstValue(
        QStringLiteral("INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, "
                       "id_app_doc, id_app_spec)VALUES(") +
            sql::key(line.idJurPerson) + QStringLiteral(", ") + sql::key(line.idPerson) +
            QStringLiteral(", ") + sql::date(line.dMnf) + QStringLiteral(", ") +
            sql::date(line.dOut) + QLatin1Char(',') + sql::key(line.idAppDoc) + QLatin1Char(',') +
            sql::key(line.id) + QStringLiteral(") returning id"),
        QString(), 0, "id");
    runStatement(
        db(), QStringLiteral("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, "
                             "price, cost_price, master_id)VALUES(") +
                  sql::key(line.idGds) + QStringLiteral(", ") + sqlQuantity(shortage) +
                  QStringLiteral(", ") + request + QStringLiteral(", 0,") + sql::key(material) +
                  QStringLiteral(", ") + NormalizeDecimal(line.price) + QStringLiteral(", ") +
                  cost + QStringLiteral(",-1)"));
    runStatement(
        db(), QStringLiteral("UPDATE mnf_app.app_spec SET state=1 WHERE id=") + sql::key(line.id));
    t.commit();
    return {};
}

// A purchase line already placed for the line's blank blocks the paint order as well.
QString TForm48::orderPaint(const RequestLine& line, double shortage) {
    Transaction t(db());
    lockLine(line.id);
    if (exists(purchaseLinesSql, QStringLiteral("id_app_spec"), line.id))
        return QStringLiteral("Заявка на закупку краски уже создана");
    const QString request = purchaseRequestFor(line.idRal, line);
    runStatement(db(), purchaseLine(line.idRal, shortage, request, line.id));
    t.commit();
    return {};
}
