/*
 * Shipment requests are listed newest first and opened either for marketing, where requests are
 * added and edited, or for the finished-goods warehouse, where the list is only looked at; in both
 * modes a double click opens the request's lines. The header window is filled blank for a new
 * request or from the list's current row, and its save chooses between creating and changing by
 * Tag. The request list's dataset is open only while its modal window shows, and it is reopened
 * after each child window closes so that it shows what was changed. Contractor and executor are
 * chosen through lists that hand their row back into the header under key 68.
 */
#include "shipping/shipment_requests.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QScopeGuard>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/shipping.h"
#include "reference/contractors.h"
#include "reference/persons.h"
#include "shipping/shipment_lines.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/PickerRow.h"

namespace {

// The state text is computed: state 0 reads "Отгрузка", 1 reads "Отгружено", and any other value
// gives an empty text. Left joins keep requests whose contractor or executor row is missing.
const QString requestsSql = QStringLiteral(
    "select so.*, jp.s_full_caption as jp_caption, p.s_caption as p_caption, case when "
    "so.state=0 then 'Отгрузка' when so.state=1 then 'Отгружено' else '' end as s_state from "
    "stk_stocks.stock_out so left join cmn_contractor.jur_person jp on so.id_jur_pers = jp.id "
    "left join cmn_contractor.person p on so.id_person = p.id order by so.id DESC");

// Values stored in Tag: add and edit buttons show only in marketing mode (32), and the lines
// window gets the storekeeper's mode only when Tag is 50.
constexpr int marketingMode = 32;
constexpr int warehouseMode = 50;

// A list picking for the shipment request header. The list's dataset is open only while the
// list shows.
void pickForHeader(ListForm* list, Dataset& rows) {
    // 68 matches the key the header window registered its hand-back under in its constructor, so
    // the picked row lands in that header.
    list->pickFor(68);
    // The guard runs on return or on an exception from showModal, so the picked list's dataset
    // never stays open after the list closes.
    const auto release = qScopeGuard([&rows] { rows.close(); });
    rows.open();
    list->showModal();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm67::TForm67(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent, Search::None), m_requests(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Заявки на отгрузку (67)"));
    m_requests.setObjectName(QStringLiteral("stock_out"));
    m_requests.setSql(requestsSql);

    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("date_out"), QStringLiteral("Дата отгрузки")},
                        {QStringLiteral("id"), QStringLiteral("№ ордера")},
                        {QStringLiteral("p_caption"), QStringLiteral("Исполнитель")},
                        {QStringLiteral("jp_caption"), QStringLiteral("Контрагент")},
                        {QStringLiteral("s_state"), QStringLiteral("Состояние")}});
    grid()->setMinimumSize(800, 400);
    addButton()->setDefault(true);
    buildLayout();
    // The list has no deleting.
    deleteButton()->hide();

    onClicked(addButton(), this, [this] { addRequest(); });
    onClicked(editButton(), this, [this] { editRequest(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { openLines(); }));
    setupWindow(true);
    setListDataset(&m_requests);
    grid()->setHistorySource({QStringLiteral("stk_stocks.stock_out"), QStringLiteral("id")});
}

void TForm67::showFromMenu() { showInMode(marketingMode); }

void TForm67::showForWarehouse() { showInMode(warehouseMode); }

void TForm67::showInMode(int tag) {
    openForWork();
    // Hidden again on each showing, after openForWork.
    deleteButton()->hide();
    // openLines reads Tag later to pass the mode on to the lines window.
    Tag = tag;
    const bool marketing = tag == marketingMode;
    addButton()->setVisible(marketing);
    editButton()->setVisible(marketing);
    // Closing on scope exit lets the list go of its rows when the modal window returns, as the
    // header promises.
    const auto release = qScopeGuard([this] { m_requests.close(); });
    m_requests.open();
    showModal();
}

void TForm67::addRequest() {
    Form68->openForAdding();
    Form68->showModal();
    // Reopened whether the header was saved or cancelled, so a new request appears at the top.
    m_requests.reopen();
}

void TForm67::editRequest() {
    // Nothing to edit on a closed or empty list; the header would otherwise read fields of no row.
    if (!m_requests.isOpen() || m_requests.isEmpty()) return;
    Form68->openForEditing(m_requests);
    Form68->showModal();
    m_requests.reopen();
}

void TForm67::openLines() {
    if (!m_requests.isOpen() || m_requests.isEmpty()) return;
    Form69->showLinesOf(m_requests, Tag == warehouseMode);
    // Shipping may have closed the request: the list shows its state as it is now.
    behaviours::reopenKeepingPlace(m_requests);
}

// ---------------------------------------------------------------------------------------------

TForm68::TForm68(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение заявки(68)"));
    auto* box = new QGroupBox(QStringLiteral("Заявка на отгрузку"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* fields = new QFormLayout(box);
    m_contractorRow = new PickerRow(QStringLiteral("Edit1"), QStringLiteral("Button3"), box);
    m_contractorRow->edit()->setMinimumWidth(320);
    m_personRow = new PickerRow(QStringLiteral("Edit2"), QStringLiteral("Button5"), box);
    m_shipDate = new QDateTimeEdit(box);
    m_shipDate->setObjectName(QStringLiteral("DateT"));
    m_shipDate->setCalendarPopup(true);
    m_shipDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    fields->addRow(QStringLiteral("Контрагент:"), m_contractorRow);
    fields->addRow(QStringLiteral("Исполнитель:"), m_personRow);
    fields->addRow(QStringLiteral("Дата отгрузки:"), m_shipDate);
    buildLayout(box, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_contractorRow->edit());

    onClicked(m_contractorRow->button(), this, [this] { pickContractor(); });
    onClicked(m_personRow->button(), this, [this] { pickEmployee(); });
    TForm34::registerPick(68, TForm34::intoHeader(m_contractorId, m_contractorRow->edit()));
    TForm5::registerPick(68, TForm5::headerHandBack(&m_personId, m_personRow->edit()));
    setupWindow(true);
}

void TForm68::openForAdding() {
    // Tag 1 marks adding; save tests it to create rather than change.
    Tag = 1;
    // Ids are zeroed so that no contractor or executor from an earlier edit carries over into a
    // new request.
    m_requestId = 0;
    m_contractorId = 0;
    m_personId = 0;
    m_contractorRow->clear();
    m_personRow->clear();
    m_shipDate->setDateTime(QDateTime::currentDateTime());
}

void TForm68::openForEditing(const Dataset& requests) {
    Tag = 0;
    m_requestId = requests.field(QStringLiteral("id")).asInteger();
    // The ids are narrowed to int to fit the header's fields and RequestHeader.
    m_contractorId = int(requests.field(QStringLiteral("id_jur_pers")).asInteger());
    m_personId = int(requests.field(QStringLiteral("id_person")).asInteger());
    m_personRow->setText(requests.field(QStringLiteral("p_caption")).asString());
    m_contractorRow->setText(requests.field(QStringLiteral("jp_caption")).asString());
    m_shipDate->setDate(requests.field(QStringLiteral("date_out")).asDate());
}

void TForm68::pickContractor() { pickForHeader(Form34, DataModule6->jur_person); }

void TForm68::pickEmployee() { pickForHeader(Form5, DataModule6->workers); }

bool TForm68::save() {
    // Only the two shown names are checked, not the ids behind them; false is returned without
    // writing anything.
    if (!behaviours::allFilled({m_contractorRow->text(), m_personRow->text()})) return false;
    // Only the date part of the editor goes into the request; the time set by openForAdding is
    // dropped.
    const shipping::RequestHeader header{m_personId, m_contractorId, m_shipDate->date()};
    if (Tag == 1)
        shipping::createRequest(DataModule6->ADO_DB, header);
    else
        shipping::changeRequest(DataModule6->ADO_DB, m_requestId, header);
    return true;
}
