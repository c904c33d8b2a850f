/*
 * Four windows carry production requests: the request list (TForm41), one request's lines
 * (TForm42), the header editor (TForm43) and the editor of a new line (TForm44). The list works
 * over the data module's shared app_doc; it opens Form43 for a new or the current header and
 * Form42 for the current request's lines, and Form42 opens Form44 to add a line, reloading its
 * lines only when that dialog is accepted. Editing a header, adding or deleting lines and deleting
 * a request depend on the drafting state of the request or its lines, and deletes read fresh
 * counts before asking for confirmation. Writes go through the production functions; Form43's save
 * reopens app_doc itself, while deletes reopen their list at the kept row. The header and product
 * pickers hand their choice back under the keys 43 and 44 registered in the editors' constructors.
 */
#include "production/requests.h"

#include <QDateTime>
#include <QDateTimeEdit>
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
#include "app/history.h"
#include "data/DataModule.h"
#include "data/FreshRow.h"
#include "plant/production.h"
#include "plant/states.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "reference/persons.h"
#include "ui/Buttons.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "ui/ItemQuantityPrice.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"
#include "ui/Refusal.h"

namespace {

// Shown by both refusals in deleteLineGroup: when the folded row has no line left in drafting, and
// when any row of its product and colour has moved on.
const QString refusedLine =
    QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");

// The item list's text while it serves as the product picker of a request line.
const QString productPickSql = QStringLiteral(
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, "
    "n.s_caption as "
    "s_nom, s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where "
    "pt.id_inventory_items = ii.id) as tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from "
    "cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on ii.id_type "
    "= it.id "
    "left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on "
    "m.id = "
    "ii.id_msm left join mnf_proc_tech.proc_tech pt2 on ii.id=pt2.id_inventory_items left join "
    "cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where ii.id_type <> 0 and ii.id "
    "<> 0 "
    "order by ii.marka");

// The request editors' fields sit in one titled box, a label before each field.
QFormLayout* fieldsOf(QGroupBox* box) {
    // Every box passed in gets the name GroupBox1, and the form layout, built with the box as
    // parent, becomes the box's layout.
    box->setObjectName(QStringLiteral("GroupBox1"));
    return new QFormLayout(box);
}

QDateTimeEdit* datePicker(const QString& name, QWidget* parent) {
    auto* picker = new QDateTimeEdit(parent);
    picker->setObjectName(name);
    // The popup calendar picks the day; the display shows only day, month and year, and TForm43's
    // save reads only the date part.
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

// A list picking for the request header: the contractors or the employees, by the header's
// number. The list's dataset is open only while the list shows.
void pickForHeader(ListForm* list, Dataset& rows) {
    // 43 is the key under which TForm43's constructor registered its hand-backs with both the
    // contractor and the employee list, so the pick lands in the header editor.
    list->pickFor(43);
    // The guard is set up before open, so the rows are closed on any way out, a throw from open or
    // showModal included.
    const auto release = qScopeGuard([&rows] { rows.close(); });
    rows.open();
    list->showModal();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm41::TForm41(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent, Search::None),
      m_acceptedLines(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Заявки в производство (41)"));
    m_acceptedLines.setObjectName(QStringLiteral("cnt_order_in"));
    // Counts the request's lines whose state is not 0; deleteRequest refuses while this is
    // nonzero, e.g. one line in state 1 and two in state 0 give 1.
    m_acceptedLines.setSql(
        QStringLiteral("select count(as2.id) as cnt from mnf_app.app_spec as2 where as2.id_app_doc "
                       "= :id_app_doc and as2.state !=0"));

    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("id"), QStringLiteral("№ заявки")},
                        {QStringLiteral("s_person_caption"), QStringLiteral("Исполнитель")},
                        {QStringLiteral("s_jp_caption"), QStringLiteral("Контрагент")},
                        {QStringLiteral("d_mnf"), QStringLiteral("Дата пр-ва")},
                        {QStringLiteral("d_out"), QStringLiteral("Дата отгруз.")},
                        {QStringLiteral("d_date"), QStringLiteral("Дата заведения")},
                        {QStringLiteral("s_state"), QStringLiteral("Статус")},
                        {QString(), QString(), 30, true}});
    grid()->setMinimumSize(860, 420);
    // Enter presses the focused button, or else "Добавить".
    for (QPushButton* b : {addButton(), editButton(), deleteButton(), exitButton()})
        b->setAutoDefault(true);
    addButton()->setDefault(true);
    buildLayout();

    onClicked(addButton(), this, [this] { addRequest(); });
    onClicked(editButton(), this, [this] { editRequest(); });
    onClicked(deleteButton(), this, [this] { deleteRequest(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { openLines(); }));
    connect(grid(), &DbGrid::cellButtonClicked, this, guard([this] { openLines(); }));
    setupWindow(true);
    setListDataset(&DataModule6->app_doc);
    grid()->setHistorySource({QStringLiteral("mnf_app.app_doc"), QStringLiteral("id")});
}

void TForm41::showFromMenu() {
    openForWork();
    Dataset& requests = DataModule6->app_doc;
    // On every exit, a throw from open or showModal included, app_doc is closed and so is the data
    // module's stock, which this method does not open itself.
    const auto release = qScopeGuard([&requests] {
        requests.close();
        DataModule6->stock.close();
    });
    requests.open();
    // Set after open: newest creation date first, and requests of one date by executor name from A
    // to Z.
    requests.setSort(QStringLiteral("d_date DESC, s_person_caption ASC"));
    showModal();
}

void TForm41::addRequest() {
    // Form43's save reopens app_doc itself after writing, so nothing is refreshed here when the
    // dialog returns.
    Form43->openForAdding();
    Form43->showModal();
}

void TForm41::editRequest() {
    Dataset& requests = DataModule6->app_doc;
    // Only a request being drawn up may change; the others are silently left alone.
    if (!requests.isOpen() || requests.isEmpty() ||
        requests.field(QStringLiteral("state")).asInteger() != requestState::Drafting)
        return;
    // Form43 copies the row's id, dates, names and ids before it shows; its save then changes the
    // request of that id.
    Form43->openForEditing(requests);
    Form43->showModal();
}

void TForm41::deleteRequest() {
    Dataset& requests = DataModule6->app_doc;
    if (!requests.isOpen() || requests.isEmpty()) return;
    const qint64 id = requests.field(QStringLiteral("id")).asInteger();
    m_acceptedLines.setParam(QStringLiteral("id_app_doc"), id);
    // freshNumber reruns the count for this id; it is checked before the confirmation, so a
    // blocked delete asks nothing.
    if (freshNumber(m_acceptedLines, QStringLiteral("cnt")) != 0) {
        Messages::error(
            QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."));
        return;
    }
    // Kept before the dialog, while the cursor is still on the request, so reopenAt can put the
    // list back near it.
    const int recNo = requests.recNo();
    if (!Messages::confirmDelete(
            QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?")))
        return;
    // Refused only when a line was taken into work after the count above.
    if (!shown(production::deleteRequest(db(), id))) return;
    behaviours::reopenAt(requests, recNo);
}

void TForm41::openLines() {
    Dataset& requests = DataModule6->app_doc;
    if (!requests.isOpen() || requests.isEmpty()) return;
    // Form42 reads the request's id and state from the current row.
    Form42->showLinesOf(requests);
}

// ---------------------------------------------------------------------------------------------

TForm42::TForm42(QWidget* parent)
    : DocumentLinesForm(parent),
      m_lines(&DataModule6->ADO_DB, this),
      m_inWork(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение данных (42)"));
    m_lines.setObjectName(QStringLiteral("app_spec"));
    // Rows are grouped by product, colour, price and cost, so one grid row sums cnt and done of
    // several app_spec rows and shows their lowest state: rows in states 0 and 2 show 'Оформление'
    // with b_state 0. cost_price is the stored cost times 1.2, and stk_cnt sums all stock of the
    // same item and colour.
    m_lines.setSql(QStringLiteral(
        "select ad.id as id_app_doc, jp.s_full_caption, m.s_identification as msm_s_caption, "
        "ii.marka as "
        "ii_s_caption, ii1.marka as ral_s_code,p.s_caption as p_s_caption, as1.price, "
        "sum(as1.done) as "
        "done,sum(cnt) as cnt, min(as1.state) as state, (select sum(s.count) from stk_stocks.stock "
        "s where "
        "s.id_ii=as1.id_ii and s.id_ral=as1.id_ral) as stk_cnt, ad.d_out, "
        "(as1.cost_price*1.2)::t_money as "
        "cost_price, as1.id_ii, case when min(as1.state)=3 then 1 else 0 end as b_state, case when "
        "min(as1.state)=0 then 'Оформление' when min(as1.state)=1 then 'Склад' when "
        "min(as1.state)=2 then "
        "'Пр-во' when min(as1.state)=3 then 'Готово' when min(as1.state)=4 then 'Отгрузка' when "
        "min(as1.state)=5 then 'Отгружено' else '' end as s_state, ad.id_person, as1.id_ral from "
        "mnf_app.app_spec as1,cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
        "mnf_app.app_doc ad, "
        "cmn_contractor.jur_person jp,cmn_inventory_items.inventory_items ii1, "
        "cmn_contractor.person p where "
        "as1.id_ii = ii.id and m.id = ii.id_msm and ad.id =as1.id_app_doc and jp.id = "
        "ad.id_jur_person and "
        "as1.id_ral = ii1.id and ad.id_person = p.id and as1.id_app_doc=:id_app_doc group by "
        "jp.s_full_caption, m.s_identification, ii.marka, ii1.marka, "
        "as1.id_ii,as1.id_ral,ad.id_person,ad.d_out, "
        "as1.price, ad.id, as1.cost_price, as1.id_ii,p.s_caption order by ii.marka,ad.id"));
    m_inWork.setObjectName(QStringLiteral("in_work"));
    // Takes the highest state over every row of a product and colour in the request, whatever its
    // price, so it also sees rows that the grid folds into other groups.
    m_inWork.setSql(QStringLiteral(
        "select max(as1.state) as state from mnf_app.app_spec as1 where as1.id_ii = :id_ii and "
        "as1.id_ral=:id_ral and as1.id_app_doc=:id_app_doc"));

    // The header of the request the list stands on, read-only; the dates on the right.
    buildHeader(QStringLiteral("Заявка"),
                {{"DBEdit1", "Номер:", "id"},
                 {"DBEdit2", "Дата пр-ва:", "d_mnf"},
                 {"DBEdit3", "Контрагент:", "s_jp_caption"},
                 {"DBEdit4", "Дата отгр.:", "d_out"},
                 {"DBEdit5", "Исполнитель:", "s_person_caption"}},
                {.fieldsPerRow = 2, .disabled = true}, &DataModule6->app_doc);

    linesGrid()->setColumns({{QStringLiteral("ii_s_caption"), QStringLiteral("Изделие")},
                             {QStringLiteral("cnt"), QStringLiteral("Количество")},
                             {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("ral_s_code"), QStringLiteral("Цвет")},
                             {QStringLiteral("price"), QStringLiteral("Цена")},
                             {QStringLiteral("cost_price"), QStringLiteral("Себес.")},
                             {QStringLiteral("s_state"), QStringLiteral("Состояние")}});
    linesGrid()->setMinimumSize(760, 360);
    linesGrid()->setDataset(&m_lines);
    // Lines still being drawn up stand out: only they may be deleted.
    linesGrid()->setRowColor([](const Dataset& ds, int row) {
        return ds.integer(row, ds.fieldIndex(QStringLiteral("state"))) == 0 ? QColor(255, 238, 238)
                                                                            : QColor();
    });
    // The request's own changes and its lines', deleted lines too.
    auto* historyButton = namedButton("historyButton", QStringLiteral("История изменений"), this);
    // The request is found by the id kept in showLinesOf; lines are tied to it through their
    // id_app_doc column, and their titles come from the grid's columns.
    onClicked(historyButton, this, [this] {
        Form81->showDocument(
            {QStringLiteral("mnf_app.app_doc"), QStringLiteral("Заявка"), headerTitles()},
            QString::number(m_requestId),
            {QStringLiteral("mnf_app.app_spec"), QStringLiteral("Строка"),
             TForm81::titlesOf(linesGrid()->columns())},
            QStringLiteral("id_app_doc"));
    });
    buildLayout(new QLabel(QStringLiteral("Спецификация:"), this), {historyButton});

    onClicked(addButton(), this, [this] { addLine(); });
    onClicked(deleteButton(), this, [this] { deleteLineGroup(); });
    setupWindow(true);
}

void TForm42::showLinesOf(const Dataset& requests) {
    Tag = 1;
    // Kept for adding lines and for the history; the same id becomes the lines query's parameter.
    m_requestId = int(requests.field(QStringLiteral("id")).asInteger());
    m_lines.setParam(QStringLiteral("id_app_doc"), m_requestId);
    // A request past the first state is only looked at.
    showLines(m_lines,
              requests.field(QStringLiteral("state")).asInteger() <= requestState::Drafting);
}

void TForm42::addLine() {
    Form44->openForRequest(m_requestId);
    // Only an accepted dialog reloads; close then open reruns the query with the id_app_doc
    // already set.
    if (Form44->showModal() != QDialog::Accepted) return;
    m_lines.close();
    m_lines.open();
}

void TForm42::deleteLineGroup() {
    if (!m_lines.isOpen() || m_lines.isEmpty()) return;
    // The group's state is the lowest of its rows, so this refuses only when none of them is in
    // drafting; a group with mixed states passes here and is caught by the highest-state check
    // below.
    if (m_lines.field(QStringLiteral("state")).asInteger() != lineState::Drafting) {
        Messages::error(refusedLine);
        return;
    }
    const qint64 idIi = m_lines.field(QStringLiteral("id_ii")).asInteger();
    const qint64 idRal = m_lines.field(QStringLiteral("id_ral")).asInteger();
    const qint64 idDoc = m_lines.field(QStringLiteral("id_app_doc")).asInteger();
    // Another row of the same product and colour (at another price) may already be in work.
    m_inWork.setParam(QStringLiteral("id_ii"), idIi);
    m_inWork.setParam(QStringLiteral("id_ral"), idRal);
    m_inWork.setParam(QStringLiteral("id_app_doc"), idDoc);
    // Any nonzero highest state refuses: e.g. rows of this product and colour in states 0 and 1,
    // at any price, give 1.
    if (freshNumber(m_inWork, QStringLiteral("state")) != 0) {
        Messages::error(refusedLine);
        return;
    }
    // Kept before the dialog so the list can be reopened at about the same row after the delete.
    const int recNo = m_lines.recNo();
    if (!Messages::confirmDelete(QStringLiteral("Удалить строку?"))) return;
    if (!shown(production::deleteLineGroup(DataModule6->ADO_DB, idDoc, idIi, idRal))) return;
    behaviours::reopenAt(m_lines, recNo);
}

// ---------------------------------------------------------------------------------------------

TForm43::TForm43(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение данных (43)"));
    auto* box = new QGroupBox(QStringLiteral("Заявка в производство"), this);
    QFormLayout* fields = fieldsOf(box);
    m_contractorRow = new PickerRow(QStringLiteral("Edit1"), QStringLiteral("Button3"), box);
    m_contractorRow->edit()->setMinimumWidth(320);
    m_madeOnDate = datePicker(QStringLiteral("DateTimePicker1"), box);
    m_personRow = new PickerRow(QStringLiteral("Edit2"), QStringLiteral("Button5"), box);
    m_shippedOnDate = datePicker(QStringLiteral("DateTimePicker2"), box);
    fields->addRow(QStringLiteral("Контрагент:"), m_contractorRow);
    fields->addRow(QStringLiteral("Дата пр-ва:"), m_madeOnDate);
    fields->addRow(QStringLiteral("Исполнитель:"), m_personRow);
    fields->addRow(QStringLiteral("Дата отгрузки:"), m_shippedOnDate);
    buildLayout(box, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_contractorRow->edit());

    onClicked(m_contractorRow->button(), this, [this] { pickContractor(); });
    onClicked(m_personRow->button(), this, [this] { pickEmployee(); });
    // Both lists hand their pick back under key 43, used by pickForHeader; the hand-backs are
    // given the id fields that save checks and the edits that show the pick.
    TForm34::registerPick(43, TForm34::intoHeader(m_contractorId, m_contractorRow->edit()));
    TForm5::registerPick(43, TForm5::headerHandBack(&m_personId, m_personRow->edit()));
    setupWindow(false);
}

void TForm43::openForAdding() {
    // Tag 1 makes save add a new request; openForEditing sets 0, so save changes m_requestId
    // instead.
    Tag = 1;
    m_requestId = 0;
    const QDateTime now = QDateTime::currentDateTime();
    m_madeOnDate->setDateTime(now);
    m_shippedOnDate->setDateTime(now);
    m_contractorRow->clear();
    m_personRow->clear();
    // Zero ids mean nothing picked yet, so save refuses until both lists have handed back a
    // choice.
    m_contractorId = 0;
    m_personId = 0;
}

void TForm43::openForEditing(const Dataset& requests) {
    Tag = 0;
    m_requestId = int(requests.field(QStringLiteral("id")).asInteger());
    m_madeOnDate->setDate(requests.field(QStringLiteral("d_mnf")).asDate());
    m_shippedOnDate->setDate(requests.field(QStringLiteral("d_out")).asDate());
    // Names are trimmed for display; the ids below are what save writes.
    m_personRow->setText(requests.field(QStringLiteral("s_person_caption")).asString().trimmed());
    m_contractorRow->setText(requests.field(QStringLiteral("s_jp_caption")).asString().trimmed());
    m_personId = int(requests.field(QStringLiteral("id_person")).asInteger());
    // The contractor id is read from the id_jp column of app_doc.
    m_contractorId = int(requests.field(QStringLiteral("id_jp")).asInteger());
}

void TForm43::pickContractor() { pickForHeader(Form34, DataModule6->jur_person); }

void TForm43::pickEmployee() { pickForHeader(Form5, DataModule6->workers); }

bool TForm43::save() {
    // 0 stands for not picked; the dates need no check, as a date picker always holds a date.
    if (m_personId == 0 || m_contractorId == 0) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const production::RequestHeader header{m_contractorId, m_personId, m_madeOnDate->date(),
                                           m_shippedOnDate->date()};
    if (Tag == 1)
        production::addRequest(DataModule6->ADO_DB, header);
    else
        production::changeRequest(DataModule6->ADO_DB, m_requestId, header);
    // Reopened after either write so the list shows the new or changed header.
    Dataset& requests = DataModule6->app_doc;
    requests.close();
    requests.open();
    return true;
}

// ---------------------------------------------------------------------------------------------

TForm44::TForm44(QWidget* parent)
    : EditForm(parent),
      m_colours(&DataModule6->ADO_DB, this),
      m_cost(&DataModule6->ADO_DB, this),
      m_sameLines(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение данных (44)"));
    m_colours.setObjectName(QStringLiteral("ral"));
    // Colours are the items of type 3, without id 0, ordered by code.
    m_colours.setSql(
        QStringLiteral("select ii.id, ii.marka as s_code from cmn_inventory_items.inventory_items "
                       "ii where ii.id_type =3 and "
                       "id<>0  order by s_code"));
    m_cost.setObjectName(QStringLiteral("cost_price"));
    // cost_price is the stored cost times 1.2 and cost_price_20 the stored cost itself: a cost of
    // 100 gives 120 and 100; the label and save read cost_price.
    m_cost.setSql(
        QStringLiteral("select (ii.cost_price*1.2)::t_money as cost_price,(ii.cost_price)::t_money "
                       "as cost_price_20 from "
                       "cmn_inventory_items.inventory_items ii where ii.id=:id_ii"));
    m_sameLines.setObjectName(QStringLiteral("cnt_ii"));
    // Counts rows of this request with the same product and colour, at any price; save refuses
    // when there is one or more.
    m_sameLines.setSql(
        QStringLiteral("SELECT count(*) as cnt FROM mnf_app.app_spec as1 where id_ii =:id_ii and "
                       "as1.id_app_doc = :id_app_doc "
                       "and as1.id_ral = :id_ral"));

    // The plant types a point or a comma; both numbers show a comma.
    m_lineBox = new ItemQuantityPrice(QStringLiteral("Заявка в производство № "),
                                      {.itemCaption = QStringLiteral("Изделие:")},
                                      DecimalPoint::ToComma, this);
    m_colourBox = new DbLookupCombo(m_lineBox);
    m_colourBox->setObjectName(QStringLiteral("LCB_ral"));
    m_colourBox->setListSource(&m_colours, QStringLiteral("id"), QStringLiteral("s_code"));
    m_costLabel = new DbText(m_lineBox);
    m_costLabel->setObjectName(QStringLiteral("DBText1"));
    // The label shows cost_price of m_cost, so it follows each reopenCost.
    m_costLabel->setDataSource(&m_cost, QStringLiteral("cost_price"));
    // The colour row goes in before the price, and the cost row after everything.
    m_lineBox->insertRowBeforePrice(QStringLiteral("RAL:"), m_colourBox);
    m_lineBox->addRow(QStringLiteral("Себестоимость (с НДС):"), m_costLabel);
    buildLayout(m_lineBox, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_lineBox->itemRow()->edit());

    onClicked(m_lineBox->itemRow()->button(), this, [this] { pickProduct(); });
    // Key 44 matches pickProduct's call, so a product picked from the item list comes back to
    // takeProduct.
    TForm3::registerPick(44, [this](const Dataset& item) { takeProduct(item); });
    setupWindow(true);
}

void TForm44::openForRequest(int requestId) {
    Tag = 1;
    m_requestId = requestId;
    m_productId = m_blankId = 0;
    m_painted = false;
    m_lineBox->startLine(requestId);
    // Opens the colour list and clears the box to key 0; these and msm stay open until closed()
    // releases them.
    m_colours.open();
    m_colourBox->setKeyValue(0);
    DataModule6->msm.open();
}

void TForm44::closed() {
    // Releases what openForRequest and reopenCost opened.
    m_cost.close();
    m_colours.close();
    DataModule6->msm.close();
}

void TForm44::pickProduct() {
    // No process viewer from this picker: a product is chosen here, not its processes.
    Form3->pickItem(44, productPickSql, QStringLiteral("tp_cnt>0"), false);
    // Reopened right after the pick so the cost label shows the chosen product; with nothing
    // picked it is queried for the product kept before.
    reopenCost();
}

// The item list's hand-back, once it has found a process for the item.
void TForm44::takeProduct(const Dataset& item) {
    // The pick query joins every process of a product, so a product with two processes is offered
    // twice, once per blank; the row chosen decides m_blankId.
    m_lineBox->showItem(item.field(QStringLiteral("marka")).asString().trimmed(),
                        item.field(QStringLiteral("s_identification")).asString());
    m_productId = int(item.field(QStringLiteral("id")).asInteger());
    // A nonzero ral marks a painted product, for which save requires a colour.
    m_painted = item.field(QStringLiteral("ral")).asInteger() != 0;
    m_blankId = int(item.field(QStringLiteral("id_gds")).asInteger());
}

void TForm44::reopenCost() {
    m_cost.close();
    m_cost.setParam(QStringLiteral("id_ii"), m_productId);
    m_cost.open();
}

bool TForm44::save() {
    const QVariant key = m_colourBox->keyValue();
    // An unset box gives an invalid key, read as colour 0.
    const int chosenColour = key.isValid() ? key.toInt() : 0;
    // An unfilled field ends the save here, before any query runs.
    if (!m_lineBox->allFilled()) return false;
    // Both numbers are checked before anything is asked or written.
    production::NewLine line;
    line.request = m_requestId;
    line.product = m_productId;
    line.blank = m_blankId;
    line.painted = m_painted;
    line.colour = chosenColour;
    line.quantity = m_lineBox->quantity();
    line.price = m_lineBox->price();

    // The duplicate is looked for under the colour that would be written.
    m_sameLines.setParam(QStringLiteral("id_ii"), m_productId);
    m_sameLines.setParam(QStringLiteral("id_app_doc"), m_requestId);
    m_sameLines.setParam(QStringLiteral("id_ral"),
                         production::colourWritten(m_painted, chosenColour));
    // One or more rows of this product and colour in the request refuse the line, whatever price
    // they carry.
    if (freshNumber(m_sameLines, QStringLiteral("cnt")) >= 1) {
        Messages::error(QStringLiteral("Такая позиция есть в спецификации!"));
        return false;
    }
    // A painted product needs a real colour: the key 0 of a cleared box, or any key not above 0,
    // is refused.
    if (m_painted && chosenColour <= 0) {
        Messages::error(QStringLiteral("Необходимо указать RAL!"));
        return false;
    }
    // A price of zero or less keeps the editor open with no message here.
    if (!line.price.isPositive()) return false;

    // The cost of the product as it is now, also when nobody reopened the query since the pick.
    reopenCost();
    // No cost row reads as cost 0, so no warning. Example: a stored cost of 100 gives 120, and a
    // price of 110 asks the question.
    const double costWithVat =
        m_cost.isEmpty() ? 0 : m_cost.field(QStringLiteral("cost_price")).asFloat();
    // A price below cost is a loss on every piece: Enter keeps the editor open.
    if (line.price.toDouble() < costWithVat &&
        !Messages::question(QStringLiteral("Внимание"),
                            QStringLiteral("Цена НИЖЕ себестоимости! Принять цену?"),
                            MsgIcon::Warning, true))
        return false;

    // The line and its shipment quantity, both or neither.
    return shown(production::addLine(DataModule6->ADO_DB, line));
}
