/*
 * Shows the lines of one product's requests from the data module's app_spec in a grid and runs the
 * reservation check on one line. The check compares that line's blank and paint needs with stock,
 * offers to order any shortage, and opens Form72's issue window when stock covers the need.
 * showForProduct fills the shared app_spec for the grid path, which has Tag 46. reserveExcess uses
 * the form's own m_workLine, narrowed to one line, and has Tag 11. Orders go through the
 * reservation functions, after which the line view and Form46 are reopened in place.
 */
#include "production/reserve.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reservation.h"
#include "production/current_production.h"
#include "ui/DbGrid.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "warehouse/issue.h"

namespace {

// Every query and order below runs on this one connection of the data module.
odbc::Connection& db() { return DataModule6->ADO_DB; }

// A row here means a request document already hangs on the line, so orderShortage refuses a second
// request for made blanks.
const QString derivedRequestSql =
    QStringLiteral("select * from mnf_app.app_doc ad where ad.id_app_spec =:id_app_spec");
// Read only for id_gds, which is passed to orderMadeBlanks as the material.
const QString blankMaterialSql = QStringLiteral(
    "select pt.*, ii.massa from mnf_proc_tech.proc_tech pt, cmn_inventory_items.inventory_items ii "
    "where pt.id_inventory_items = :id_ii and ii.id = pt.id_inventory_items");

// The first row's field of a query with one parameter; empty when there is no row.
QString firstValue(const QString& sql, const QString& param, qint64 value, const char* field,
                   bool* found = nullptr) {
    // A fresh dataset on each call. An empty parameter name runs the query without binding
    // anything.
    Dataset q(&db());
    q.setSql(sql);
    if (!param.isEmpty()) q.setParam(param, value);
    q.open();
    if (found) *found = !q.isEmpty();
    return q.isEmpty() ? QString() : q.field(QLatin1String(field)).asString();
}

// True when the query returns at least one row; the returned value is ignored.
bool exists(const QString& sql, const QString& param, qint64 value) {
    bool found = false;
    firstValue(sql, param, value, "id", &found);
    return found;
}

// The line and what its orders need of it.
reservation::OrderLine orderLine(const RequestLine& line) {
    // Prices pass through Decimal::stored, and the ids are copied unchanged.
    reservation::OrderLine o;
    o.material.line = line.id;
    o.material.request = line.idAppDoc;
    o.material.product = line.idIi;
    o.material.blank = line.idGds;
    o.material.paint = line.idRal;
    o.material.price = Decimal::stored(line.price);
    o.material.costPrice = Decimal::stored(line.costPrice);
    o.person = line.idPerson;
    o.jurPerson = line.idJurPerson;
    o.made = line.dMnf;
    o.shipped = line.dOut;
    return o;
}

// Only an open view is reopened. reopenKeepingPlace leaves the user on the same row.
void refreshLines() {
    Dataset& lines = DataModule6->app_spec;
    if (lines.isOpen()) behaviours::reopenKeepingPlace(lines);
}

void refreshProducts() {
    if (Form46) Form46->refreshKeepingPlace();
}

bool ask(const QString& question) { return Messages::question(QStringLiteral("Запрос"), question); }

}  // namespace

// m_workLine uses the same connection as app_spec, so lineNow and the work record read the same
// data.
TForm48::TForm48(QWidget* parent) : FormBase(parent), m_workLine(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Резерв ТМЦ (48)"));
    // The work record's line: the same view, narrowed to one line.
    m_workLineSql = DataModule6->app_spec.sql();
    // The filter goes just before the last " order by", and its leading " and" needs the view's
    // SQL to already have a where clause. For example, "… where x order by y" becomes "… where x
    // and as1.id=:id_app_spec order by y".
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
    // Hidden by position: id_ad and id_ps must stay the last two entries of the column list above.
    const int columns = int(m_linesGrid->columns().size());
    m_linesGrid->setColumnHidden(columns - 2, true);
    m_linesGrid->setColumnHidden(columns - 1, true);
    m_linesGrid->setMinimumSize(980, 400);
    m_linesGrid->setDataset(lines);
    m_linesGrid->setHistorySource({QStringLiteral("mnf_app.app_spec"), QStringLiteral("id")});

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

    // The button and the double click both check the grid's current line.
    onClicked(m_reserveButton, this, [this] { Reserve(0); });
    connect(m_linesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { Reserve(0); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(false);
}

// Closes app_spec, binds the product to both ii_id parameters and filters it. For state 2 the
// filter reads "cnt_done>0 and state=2". The scope guard runs after the modal window returns, so
// app_spec ends up unfiltered and closed.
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
    // Tag 46 is not 11, so Reserve hands 0 to prepareIssue on this path.
    Tag = 46;
    showModal();
}

// Tag 11 marks the work record for Reserve. The scope guard closes m_workLine only after Reserve,
// including the issue window it opens, has returned.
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
    // With no line to check, the grid path may go on (1) and the work record must stop (0).
    if (!lines.isOpen() || lines.isEmpty()) return workRecord ? 0 : 1;
    const RequestLine line = RequestLine::current(lines);

    // The work record scales by the excess. For example, massa1 2.5 with an excess of 4 gives a
    // blank need of 10. The grid path takes the line's own need columns.
    const double quantity = workRecord ? m_excess : line.cntDone;
    const double blankNeed = workRecord ? line.massa1 * m_excess : line.gdsNeed;
    const double paintNeed = workRecord ? line.ralCons * m_excess : line.ralNeed;
    // The work record is never stopped by the line's accept flag.
    const bool taken = workRecord ? false : line.accept;
    const double blankStock = line.stkGds;
    const double paintStock = line.stkRal;

    if (taken) {
        Messages::error(QStringLiteral("Позиция уже в работе!"));
        return 1;
    }
    // Stock that is zero, negative or not a number counts as none. The work record stops here,
    // while the grid path orders blanks without asking.
    if (!(blankStock > 0)) {
        if (workRecord) {
            Messages::error(QStringLiteral("Заготовок на складе недостаточно!"));
            return 0;
        }
        orderShortage(0, line);
        // The line is reread so the order just placed is reflected in its need and stock.
        const RequestLine now = lineNow(line);
        if (now.gdsNeed - now.stkGds > 0) return orderShortage(1, now);
        return 1;
    }
    if (blankNeed == 0) {
        Messages::error(QStringLiteral("Потребность ТМЦ не может быть 0"));
        return 0;
    }
    // A zero paint need is allowed only for a line with no paint (idRal 0).
    if (paintNeed == 0 && line.idRal != 0) {
        Messages::error(QStringLiteral("Потребность краски не может быть 0"));
        return 0;
    }
    // Both differences pass through round4 before being compared with zero.
    const bool paintShort = round4(paintNeed - paintStock) > 0;
    if (round4(blankNeed - blankStock) > 0) {
        if (workRecord) {
            Messages::error(QStringLiteral("Заготовок на складе недостаточно!"));
            return 0;
        }
        // Declining a question does not end the check: it moves on to the paint check and then to
        // the issue window.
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

    // The issue window receives 48 only on the work record path (Tag 11), otherwise 0. The check
    // returns 1 only when the issue window reports the issue done.
    Form72->prepareIssue(Tag == 11 ? 48 : 0, line, lines, quantity, blankNeed);
    Form72->showModal();
    return Form72->issueDone() ? 1 : 0;
}

// Uses the current line of app_spec, whatever the grid stands on.
int TForm48::OrderShortage(int kind) {
    return orderShortage(kind, RequestLine::current(DataModule6->app_spec));
}

// Reruns the narrowed work-line SQL for the line's id and product. When that finds no row, the
// given line is returned unchanged.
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
    // A line with id 0 orders nothing and lets the caller go on.
    if (line.id == 0) return 1;
    const double blankShortage = round4(line.gdsNeed - line.stkGds);
    const double paintShortage = round4(line.ralNeed - line.stkRal);
    if (kind == 0 && blankShortage > 0) {
        // typeGds 0 means bought blanks, which get a purchase request. Any other value means made
        // blanks, which need no earlier request and at least one process for the blank.
        if (line.typeGds == 0) {
            const Outcome o = reservation::orderBoughtBlanks(db(), orderLine(line),
                                                             Decimal::fromDouble(blankShortage));
            if (!o) {
                Messages::error(o.refusal());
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
            // With no process row, firstValue returns an empty string, which converts to 0.
            const qint64 material =
                firstValue(blankMaterialSql, QStringLiteral("id_ii"), line.idGds, "id_gds")
                    .toLongLong();
            const Outcome o = reservation::orderMadeBlanks(
                db(), orderLine(line), Decimal::fromDouble(blankShortage), material);
            if (!o) {
                Messages::error(o.refusal());
                return 0;
            }
            refreshProducts();
            refreshLines();
            Messages::info(QStringLiteral("Создана заявка на производство заготовок"));
        }
    }
    // Only the product list is refreshed after the paint order. The return value is 0 even when
    // the order succeeds, so Reserve stops instead of opening the issue window.
    if (kind == 1 && paintShortage > 0) {
        const Outcome o =
            reservation::orderPaint(db(), orderLine(line), Decimal::fromDouble(paintShortage));
        if (!o) {
            Messages::error(o.refusal());
            return 0;
        }
        refreshProducts();
        Messages::info(QStringLiteral("Создана заявка на закупку краски"));
        return 0;
    }
    // Also reached after a successful blank order, and when nothing of the requested kind is
    // short.
    return 1;
}
