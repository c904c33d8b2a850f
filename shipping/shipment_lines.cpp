#include "shipping/shipment_lines.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/Command.h"
#include "data/DataModule.h"
#include "data/FreshRow.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "production/request_line.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Display.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

// The customer whose goods stay with us on safe keeping: shipping to it releases the reserve
// and leaves the goods counted in the warehouse.
constexpr qint64 safeKeepingCustomer = 7777;

const QString linesSql = QStringLiteral(
    "SELECT ii.marka as s_ii, m.s_identification as s_msm, ii1.marka as s_ral, d.s_caption as "
    "s_stock_out, ii.id as id_ii, so2.id_jur_pers, case when so.so_state=0 then 'Отгрузка' when "
    "so.so_state=1 then 'Отгружено' else '' end as s_state, so.* FROM stk_stocks.spec_out so, "
    "cmn_inventory_items.inventory_items ii, cmn_department.department d, "
    "cmn_inventory_items.inventory_items ii1, cmn_msm.msm m, stk_stocks.stock_out so2 where "
    "so.id_stock_out =:id_stock_out and ii.id = so.id_gds and so.id_stock = d.id and "
    "ii1.id=so.id_ral and m.id =ii.id_msm and so2.id=so.id_stock_out order by s_ii, id");

const QString allShippedSql = QStringLiteral(
    "select cnt - shipped as all_shipped from mnf_app.app_spec_ship ash where id_ii = :id_ii and "
    "id_ral=:id_ral and id_app_doc =:id_app_doc");

const QString minStateSql = QStringLiteral(
    "select min(state) as min_state from mnf_app.app_spec ad where id_app_doc =:id_app_doc");

const QString minSoStateSql = QStringLiteral(
    "select min(so_state) as min_state from stk_stocks.spec_out ad where id_stock_out "
    "=:id_stock_out");

const QString goodsSql = QStringLiteral(
    "select ad.id as id_app_doc, jp.s_full_caption, m.s_identification, ii.marka as "
    "ii_s_caption, ii1.marka as ral_s_caption,p.s_caption as p_s_caption, as1.price, "
    "sum(as1.done) as done, ash.shipped, sum(as1.done)-ash.shipped as done_shipped, ash.cnt, "
    "(select sum(s.count-s.reserve) from stk_stocks.stock s where s.id_ii=as1.id_ii and "
    "s.id_ral=as1.id_ral) as stk_cnt, ad.d_out, as1.id_ii, ad.id_person, as1.id_ral from "
    "mnf_app.app_spec as1,cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
    "mnf_app.app_doc ad, cmn_contractor.jur_person jp,cmn_inventory_items.inventory_items ii1, "
    "cmn_contractor.person p, mnf_app.app_spec_ship ash where(as1.state=3 or as1.state=4) and "
    "as1.accept_stock =2 and as1.id_ii = ii.id and m.id = ii.id_msm and ad.id =as1.id_app_doc "
    "and jp.id = ad.id_jur_person and as1.id_ral = ii1.id and ad.id_person = p.id and ash.id_ii "
    "= as1.id_ii and ash.id_ral = as1.id_ral and ash.id_app_doc = as1.id_app_doc group by "
    "jp.s_full_caption, m.s_identification, ii.marka, ii1.marka, "
    "ash.shipped,as1.id_ii,as1.id_ral,ad.id_person,ad.d_out, as1.price, "
    "as1.cost_price,as1.id_ii,p.s_caption, ad.id, ash.cnt order by d_out, p.s_caption, "
    "ii.marka");

const QString stocksSql = QStringLiteral(
    "SELECT d.id as id_stock, d.s_caption, s.count-s.reserve as cnt, s.id_ii, ii.marka as "
    "ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s - свободно %s "
    "%s'::text,d.s_caption, ii.marka, (s.count-s.reserve)::numeric(10,2), m.s_identification) "
    "AS s_full_caption FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, "
    "cmn_msm.msm m, stk_stocks.stock s where s.id_ii = ii.id and m.id = ii.id_msm and d.id = "
    "s.id_stock and ii.id=:id_ii and s.count-s.reserve>0 and s.id_ral=:id_ral");

const QString tooMuch = QStringLiteral("Количество не может быть больше потребности");
const QString notEnough = QStringLiteral("Недостаточно ресурсов!");

// The row of a request line's counters, of one warehouse's stock, by product and colour.
QString itemWhere(qint64 item, qint64 colour) {
    return QStringLiteral(" WHERE id_ii=") + sql::key(item) + QStringLiteral(" AND id_ral=") +
           sql::key(colour);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm69::TForm69(QWidget* parent)
    : FormBase(parent),
      m_lines(&DataModule6->ADO_DB, this),
      m_allShipped(&DataModule6->ADO_DB, this),
      m_minState(&DataModule6->ADO_DB, this),
      m_minSoState(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Спецификация (69)"));
    m_lines.setObjectName(QStringLiteral("app_spec"));
    m_lines.setSql(linesSql);
    m_allShipped.setObjectName(QStringLiteral("all_shipped"));
    m_allShipped.setSql(allShippedSql);
    m_minState.setObjectName(QStringLiteral("min_state"));
    m_minState.setSql(minStateSql);
    m_minSoState.setObjectName(QStringLiteral("min_so_state"));
    m_minSoState.setSql(minSoStateSql);

    auto* header = new QGroupBox(QStringLiteral("Заявка"), this);
    header->setObjectName(QStringLiteral("GroupBox1"));
    auto* headerLayout = new QGridLayout(header);
    const auto headerText = [&](const char* name, const char* label, int row, int column) {
        auto* text = new QLineEdit(header);
        text->setObjectName(QLatin1String(name));
        text->setEnabled(false);
        headerLayout->addWidget(new QLabel(QString::fromUtf8(label), header), row, column);
        headerLayout->addWidget(text, row, column + 1);
        return text;
    };
    m_numberText = headerText("DBEdit1", "Номер:", 0, 0);
    m_dateText = headerText("DBEdit3", "Дата отгр.:", 0, 2);
    m_contractorText = headerText("DBEdit2", "Контрагент:", 1, 0);
    m_personText = headerText("DBEdit4", "Исполнитель:", 1, 2);

    m_shipButton = namedButton("Button5", QStringLiteral("Отгрузить"), this);
    m_linesGrid = new DbGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_linesGrid->setColumns({{QStringLiteral("s_ii"), QStringLiteral("Изделие")},
                             {QStringLiteral("s_stock_out"), QStringLiteral("Склад")},
                             {QStringLiteral("s_ral"), QStringLiteral("Цвет")},
                             {QStringLiteral("cnt_gds"), QStringLiteral("Требуется")},
                             {QStringLiteral("s_msm"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("price"), QStringLiteral("Цена")},
                             {QStringLiteral("s_state"), QStringLiteral("Состояние")}});
    m_linesGrid->setMinimumSize(760, 340);
    m_linesGrid->setDataset(&m_lines);

    m_addButton = namedButton("Button1", QStringLiteral("Добавить"), this);
    m_addButton->setDefault(true);
    m_deleteButton = namedButton("Button3", QStringLiteral("Удалить"), this);
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);

    auto* linesTitle = new QHBoxLayout;
    linesTitle->addWidget(new QLabel(QStringLiteral("Спецификация:"), this));
    linesTitle->addStretch();
    linesTitle->addWidget(m_shipButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(linesTitle);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);

    onClicked(m_addButton, this, [this] { addLines(); });
    onClicked(m_deleteButton, this, [this] { deleteLine(); });
    onClicked(m_shipButton, this, [this] { shipCurrentLine(); });
    connect(m_linesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { lineDoubleClicked(); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm69::showLinesOf(const Dataset& requests, bool warehouse) {
    m_warehouse = warehouse;
    Tag = 67;
    m_stockOut = requests.field(QStringLiteral("id")).asInteger();
    m_person = requests.field(QStringLiteral("id_person")).asInteger();
    m_contractor = requests.field(QStringLiteral("id_jur_pers")).asInteger();
    m_numberText->setText(requests.field(QStringLiteral("id")).asString());
    m_contractorText->setText(requests.field(QStringLiteral("jp_caption")).asString());
    m_dateText->setText(formatDate(requests.field(QStringLiteral("date_out")).asDate()));
    m_personText->setText(requests.field(QStringLiteral("p_caption")).asString());

    // Marketing draws the lines up, the warehouse ships them.
    m_addButton->setEnabled(!warehouse);
    m_deleteButton->setEnabled(!warehouse);
    m_shipButton->setVisible(warehouse);
    if (requests.field(QStringLiteral("state")).asInteger() == 1) lockChanges();
    const auto release = qScopeGuard([this] {
        m_lines.close();
        for (QPushButton* b : {m_addButton, m_deleteButton, m_shipButton}) b->setEnabled(true);
    });
    m_lines.setParam(QStringLiteral("id_stock_out"), m_stockOut);
    m_lines.open();
    showModal();
}

// A shipped request is only looked at.
void TForm69::lockChanges() {
    for (QPushButton* b : {m_addButton, m_deleteButton, m_shipButton}) b->setEnabled(false);
}

void TForm69::addLines() {
    if (Form70->chooseForShipment(m_stockOut, m_person)) m_lines.reopen();
}

void TForm69::deleteLine() {
    if (!m_lines.isOpen() || m_lines.isEmpty()) return;
    if (m_lines.field(QStringLiteral("so_state")).asInteger() != 0) {
        Messages::error(
            QStringLiteral("Невозможно удалить принятую в работу строку спецификации!"));
        return;
    }
    const int recNo = m_lines.recNo();
    if (!Messages::confirmDelete(QStringLiteral("Удалить строку?"))) return;
    const qint64 item = m_lines.field(QStringLiteral("id_ii")).asInteger();
    const qint64 colour = m_lines.field(QStringLiteral("id_ral")).asInteger();
    const QString quantity = NormalizeDecimal(m_lines.field(QStringLiteral("cnt_gds")).asString());
    {
        Transaction t(db());
        // Only a line still to ship goes, and only once: a line another workstation shipped or
        // deleted meanwhile gives back nothing.
        if (runStatement(db(), QStringLiteral("delete from  stk_stocks.spec_out where id=") +
                                   sql::key(m_lines.field(QStringLiteral("id")).asInteger()) +
                                   QStringLiteral(" and so_state=0")) > 0) {
            runStatement(
                db(), QStringLiteral("UPDATE mnf_app.app_spec_ship SET shipped=shipped-") +
                          quantity + itemWhere(item, colour) + QStringLiteral(" AND id_app_doc=") +
                          sql::key(m_lines.field(QStringLiteral("id_app_doc")).asInteger()));
            runStatement(db(), QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve-") +
                                   quantity + itemWhere(item, colour) +
                                   QStringLiteral(" and id_stock=") +
                                   sql::key(m_lines.field(QStringLiteral("id_stock")).asInteger()));
            t.commit();
        }
    }
    behaviours::reopenAt(m_lines, recNo);
}

void TForm69::lineDoubleClicked() {
    // The storekeeper's double click also flips the line's mark; in both modes it ships.
    const bool toggle = m_warehouse && m_lines.isOpen() && !m_lines.isEmpty() &&
                        m_lines.field(QStringLiteral("so_state")).asInteger() == 0;
    shipCurrentLine(toggle);
}

void TForm69::shipCurrentLine(bool toggleAccept) {
    if (!m_lines.isOpen() || m_lines.isEmpty() ||
        m_lines.field(QStringLiteral("so_state")).asInteger() != 0)
        return;
    const int recNo = m_lines.recNo();
    bool requestClosed = false;
    const auto reopen = qScopeGuard([this, recNo] { behaviours::reopenAt(m_lines, recNo); });
    writeShipment(toggleAccept, &requestClosed);
    if (requestClosed) lockChanges();
}

bool TForm69::writeShipment(bool toggleAccept, bool* requestClosed) {
    const QString line = sql::key(m_lines.field(QStringLiteral("id")).asInteger());
    const qint64 item = m_lines.field(QStringLiteral("id_ii")).asInteger();
    const qint64 colour = m_lines.field(QStringLiteral("id_ral")).asInteger();
    const qint64 doc = m_lines.field(QStringLiteral("id_app_doc")).asInteger();
    const QString quantity = NormalizeDecimal(m_lines.field(QStringLiteral("cnt_gds")).asString());

    Transaction t(db());
    // The request first: two lines of one request shipped at once from two workstations see
    // each other's state when the last of them decides whether the request is shipped.
    runStatement(db(), QStringLiteral("select id from stk_stocks.stock_out where id=") +
                           sql::key(m_stockOut) + QStringLiteral(" for update"));
    if (toggleAccept)
        runStatement(
            db(), QStringLiteral("UPDATE stk_stocks.spec_out SET accept=(not accept) where id=") +
                      line + QStringLiteral(" and so_state=0"));
    // A line is shipped once: a second click or a second workstation changes no row here.
    if (runStatement(db(), QStringLiteral("UPDATE stk_stocks.spec_out SET so_state=1 where id=") +
                               line + QStringLiteral(" and so_state=0")) == 0)
        return false;

    m_allShipped.setParam(QStringLiteral("id_ii"), item);
    m_allShipped.setParam(QStringLiteral("id_ral"), colour);
    m_allShipped.setParam(QStringLiteral("id_app_doc"), doc);
    if (freshNumber(m_allShipped, QStringLiteral("all_shipped")) == 0) {
        runStatement(db(), QStringLiteral("select id from mnf_app.app_doc where id=") +
                               sql::key(doc) + QStringLiteral(" for update"));
        runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET state=5") +
                               itemWhere(item, colour) + QStringLiteral(" AND id_app_doc=") +
                               sql::key(doc) + QStringLiteral(" AND state=4"));
        m_minState.setParam(QStringLiteral("id_app_doc"), doc);
        if (freshNumber(m_minState, QStringLiteral("min_state")) == 5)
            runStatement(db(), QStringLiteral("UPDATE mnf_app.app_doc SET state=1 WHERE id=") +
                                   sql::key(doc));
    }

    const QString stockRow = itemWhere(item, colour) + QStringLiteral(" and id_stock=") +
                             sql::key(m_lines.field(QStringLiteral("id_stock")).asInteger());
    if (m_contractor == safeKeepingCustomer)
        runStatement(db(), QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve-") +
                               quantity + stockRow);
    else
        runStatement(db(), QStringLiteral("UPDATE stk_stocks.stock SET count=count-") + quantity +
                               QStringLiteral(", reserve=reserve-") + quantity + stockRow);

    m_minSoState.setParam(QStringLiteral("id_stock_out"), m_stockOut);
    *requestClosed = freshNumber(m_minSoState, QStringLiteral("min_state")) == 1;
    if (*requestClosed)
        runStatement(db(), QStringLiteral("UPDATE stk_stocks.stock_out SET state=1 WHERE id=") +
                               sql::key(m_stockOut));
    t.commit();
    return true;
}

// ---------------------------------------------------------------------------------------------

TForm70::TForm70(QWidget* parent) : FormBase(parent), m_goods(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Спецификация (70)"));
    m_goods.setObjectName(QStringLiteral("app_spec"));
    m_goods.setSql(goodsSql);

    m_goodsGrid = new DbGrid(this);
    m_goodsGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_goodsGrid->setColumns({{QStringLiteral("id_app_doc"), QStringLiteral("Заявка")},
                             {QStringLiteral("d_out"), QStringLiteral("Дата отгр.")},
                             {QStringLiteral("s_full_caption"), QStringLiteral("Контрагент")},
                             {QStringLiteral("p_s_caption"), QStringLiteral("Исполнитель")},
                             {QStringLiteral("ii_s_caption"), QStringLiteral("Изделие")},
                             {QStringLiteral("ral_s_caption"), QStringLiteral("Цвет")},
                             {QStringLiteral("s_identification"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("done"), QStringLiteral("Готово")},
                             {QStringLiteral("shipped"), QStringLiteral("Отгружено")},
                             {QStringLiteral("cnt"), QStringLiteral("Требуется")},
                             {QStringLiteral("stk_cnt"), QStringLiteral("На складе")},
                             {QStringLiteral("price"), QStringLiteral("Цена")}});
    m_goodsGrid->setMinimumSize(980, 400);
    m_goodsGrid->setDataset(&m_goods);

    m_chooseButton = namedButton("Button1", QStringLiteral("Выбрать"), this);
    m_chooseButton->setDefault(true);
    m_allBox = new QCheckBox(QStringLiteral("Все"), this);
    m_allBox->setObjectName(QStringLiteral("CheckBox1"));
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_chooseButton);
    buttons->addWidget(m_allBox);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_goodsGrid);
    layout->addLayout(buttons);

    onClicked(m_chooseButton, this, [this] { choose(); });
    connect(m_goodsGrid, &DbGrid::rowDoubleClicked, this, guard([this] { choose(); }));
    connect(m_allBox, &QCheckBox::toggled, this, guard([this](bool on) { showAll(on); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm70::showFromMenu() {
    Tag = 0;
    m_goods.setFiltered(false);
    m_allBox->setChecked(true);
    m_chooseButton->setEnabled(false);
    const auto release = qScopeGuard([this] {
        m_chooseButton->setEnabled(true);
        m_goods.close();
    });
    m_goods.open();
    showModal();
}

bool TForm70::chooseForShipment(qint64 stockOut, qint64 person) {
    Tag = 1;
    m_stockOut = stockOut;
    m_added = false;
    m_goods.setFilter(QStringLiteral("id_person=") + sql::key(person));
    m_goods.setFiltered(true);
    m_allBox->setChecked(false);
    const auto release = qScopeGuard([this] { m_goods.close(); });
    m_goods.open();
    showModal();
    return m_added;
}

void TForm70::showAll(bool all) {
    // From the main menu no executor was ever given: there is nothing to narrow to.
    if (!all && m_goods.filter().isEmpty()) return;
    m_goods.setFiltered(!all);
}

void TForm70::choose() {
    if (Tag != 1 || !m_goods.isOpen() || m_goods.isEmpty()) return;
    const double left = m_goods.field(QStringLiteral("done_shipped")).asFloat();
    if (qint64(left) <= 0) return;
    Form71->prepareQuantity(left, m_goods.field(QStringLiteral("id_ii")).asInteger(),
                            m_goods.field(QStringLiteral("id_ral")).asInteger());
    Form71->showModal();
    m_shipQty = Form71->quantity();
    m_shipStock = Form71->stock();
    if (!(m_shipQty > 0) || m_shipStock <= 0) return;
    const QString refusal = writeLine();
    if (!refusal.isEmpty()) {
        Messages::error(refusal);
        behaviours::reopenKeepingPlace(m_goods);
        return;
    }
    m_added = true;
    accept();
}

QString TForm70::writeLine() {
    const qint64 item = m_goods.field(QStringLiteral("id_ii")).asInteger();
    const qint64 colour = m_goods.field(QStringLiteral("id_ral")).asInteger();
    const QString doc = sql::key(m_goods.field(QStringLiteral("id_app_doc")).asInteger());
    const QString quantity = sqlQuantity(m_shipQty);
    const QString where = itemWhere(item, colour);

    Transaction t(db());
    // The reserve goes up only as far as the row's free stock, in one statement: two
    // workstations reserving the same goods at once cannot both get them.
    if (runStatement(db(), QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve+") +
                               quantity + where + QStringLiteral(" and id_stock=") +
                               sql::key(m_shipStock) + QStringLiteral(" and count-reserve>=") +
                               quantity) == 0)
        return notEnough;
    // Nor can the same produced pieces go on two shipments: what is on shipment lines stays
    // within what was made and received.
    if (runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec_ship SET shipped=shipped+") +
                               quantity + where + QStringLiteral(" AND id_app_doc=") + doc +
                               QStringLiteral(" AND shipped+") + quantity +
                               QStringLiteral("<=(select coalesce(sum(done),0) from "
                                              "mnf_app.app_spec") +
                               where + QStringLiteral(" AND id_app_doc=") + doc +
                               QStringLiteral(" AND accept_stock=2)")) == 0)
        return tooMuch;
    runStatement(db(),
                 QStringLiteral("INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, "
                                "price, id_app_spec, id_app_doc, id_stock, id_ral)VALUES(") +
                     sql::key(item) + QStringLiteral(", ") + sql::key(m_stockOut) +
                     QStringLiteral(", ") + quantity + QStringLiteral(", ") +
                     NormalizeDecimal(m_goods.field(QStringLiteral("price")).asString()) +
                     QStringLiteral(", 0, ") + doc + QStringLiteral(", ") + sql::key(m_shipStock) +
                     QStringLiteral(", ") + sql::key(colour) + QLatin1Char(')'));
    runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET state=4 ") + where +
                           QStringLiteral(" AND id_app_doc=") + doc +
                           QStringLiteral(" AND state=3"));
    t.commit();
    return {};
}

// ---------------------------------------------------------------------------------------------

TForm71::TForm71(QWidget* parent) : EditForm(parent), m_stocks(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ввод количества (71)"));
    m_stocks.setObjectName(QStringLiteral("stock"));
    m_stocks.setSql(stocksSql);

    auto* box = new QGroupBox(QStringLiteral("Заявка на отгрузку №"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* fields = new QFormLayout(box);
    m_quantityEdit = new QLineEdit(box);
    m_quantityEdit->setObjectName(QStringLiteral("Edit1"));
    installDecimalFilter(m_quantityEdit, false, DecimalPoint::ToComma);
    m_stockBox = new DbLookupCombo(box);
    m_stockBox->setObjectName(QStringLiteral("cb_stock"));
    m_stockBox->setListSource(&m_stocks, QStringLiteral("id_stock"),
                              QStringLiteral("s_full_caption"));
    m_stockBox->setMinimumWidth(420);
    fields->addRow(QStringLiteral("Количество:"), m_quantityEdit);
    fields->addRow(QStringLiteral("Склад отгрузки ГП:"), m_stockBox);
    buildLayout(box, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_quantityEdit);
    setupWindow(true);
}

void TForm71::prepareQuantity(double left, qint64 item, qint64 colour) {
    m_left = left;
    m_quantity = 0;
    m_stock = 0;
    m_quantityEdit->setText(formatDecimalText(QString::number(left, 'g', 15)));
    m_stocks.close();
    m_stocks.setParam(QStringLiteral("id_ii"), item);
    m_stocks.setParam(QStringLiteral("id_ral"), colour);
    m_stocks.open();
    m_stockBox->setKeyValue(QVariant());
}

void TForm71::closed() { m_stocks.close(); }

bool TForm71::save() {
    if (m_quantityEdit->text().trimmed().isEmpty() || !m_stockBox->hasMatch()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const double quantity = typedQuantity(m_quantityEdit->text(), QStringLiteral("Количество"));
    if (quantity > m_left) {
        Messages::error(tooMuch);
        return false;
    }
    m_quantity = quantity;
    // The lookup box stands its list on the chosen warehouse.
    if (m_stocks.field(QStringLiteral("cnt")).asFloat() < quantity) {
        Messages::error(notEnough);
        return false;
    }
    m_stock = m_stockBox->keyValue().toLongLong();
    return true;
}
