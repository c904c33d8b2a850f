/*
 * Runs the purchase request journal and its header editor. TForm60 keeps its own purchase_doc
 * dataset, open only while the journal shows, and hands its current row to the header editor
 * TForm61, to the lines window or to the contractor list. After each change the journal is read
 * again at the same record number. Both windows pick contractors through the shared TForm34 list
 * under the caller tags 60 and 61, each having registered its hand-back in its constructor.
 * TForm61 holds the picked ids itself and writes the header through the purchasing calls when
 * saved.
 */
#include "purchasing/purchase_requests.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/purchasing.h"
#include "plant/states.h"
#include "purchasing/purchase_lines.h"
#include "reference/contractors.h"
#include "reference/persons.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"

namespace {

// Reads every request with its contractor's full name, its executor's name, a state caption and
// the total of its lines. The total sums price times count per request: lines of 3 at 10 and 2 at
// 5 give 40, and a request with no lines gets NULL. States other than 0, 1 and 2 show an empty
// caption. Newest dates come first.
const QString requestsSql = QStringLiteral(
    "SELECT distinct pd.*, jp.s_full_caption s_jp_caption, p.s_caption s_person_caption, \n"
    "case \n"
    "when pd.state=0 then 'Оформление' \n"
    "when pd.state=1 then 'Закупка' \n"
    "when pd.state=2 then 'Готово' \n"
    "else '' end as s_state,\n"
    "(select sum(ps.gds_price*ps.cnt) from stk_purchase.purchase_spec ps  where "
    "ps.id_purchase_doc = pd.id) as all_price\n"
    "FROM stk_purchase.purchase_doc pd\n"
    "left join cmn_contractor.jur_person jp on pd.id_jur_person = jp.id \n"
    "left join cmn_contractor.person p on pd.id_person = p.id  \n"
    "order by d_date desc");

// Keys in the contractor list's pick registry: the journal registers under 60 and the header
// editor under 61, so one list serves both.
constexpr int journalTag = 60;
constexpr int headerTag = 61;

// A list picking for the request header or the journal, by the caller's number. The list's
// dataset is open only while the list shows.
void pickFrom(ListForm* list, Dataset& rows, int callerTag) {
    // The caller tag is set before the rows open, so the list is in pick mode when it first shows;
    // the scope guard closes the rows even if showModal throws.
    list->pickFor(callerTag);
    const auto release = qScopeGuard([&rows] { rows.close(); });
    rows.open();
    list->showModal();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm60::TForm60(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent, Search::None), m_requests(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Заявки на закупку (60)"));
    m_requests.setObjectName(QStringLiteral("purchase_doc"));
    m_requests.setSql(requestsSql);

    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("id"), QStringLiteral("№ заявки")},
                        {QStringLiteral("s_person_caption"), QStringLiteral("Исполнитель")},
                        {QStringLiteral("s_jp_caption"), QStringLiteral("Контрагент"), -1, true},
                        {QStringLiteral("s_state"), QStringLiteral("Состояние")},
                        {QStringLiteral("d_in"), QStringLiteral("Дата поставки")},
                        {QStringLiteral("d_date"), QStringLiteral("Дата заведения")},
                        {QStringLiteral("all_price"), QStringLiteral("Сумма")},
                        {QStringLiteral("id_app_doc"), QStringLiteral("Заявка")}});
    grid()->setMinimumSize(900, 420);
    // Each button takes Return when focused; with no button focused, Return adds a request.
    for (QPushButton* b : {addButton(), editButton(), deleteButton(), exitButton()})
        b->setAutoDefault(true);
    addButton()->setDefault(true);
    buildLayout();

    onClicked(addButton(), this, [this] { addRequest(); });
    onClicked(editButton(), this, [this] { editRequest(); });
    onClicked(deleteButton(), this, [this] { deleteRequest(); });
    // A double click opens the lines of the row; a cell button opens the contractor picker, which
    // acts only on a request being drawn up.
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { openLines(); }));
    connect(grid(), &DbGrid::cellButtonClicked, this, guard([this] { pickContractor(); }));
    // Under tag 60 the chosen contractor goes straight to the database as the supplier of the
    // current request, not into a header box.
    TForm34::registerPick(journalTag,
                          [this](const Dataset& contractor) { takeSupplier(contractor); });
    setupWindow(true);
    setListDataset(&m_requests);
    grid()->setHistorySource({QStringLiteral("stk_purchase.purchase_doc"), QStringLiteral("id")});
}

void TForm60::showFromMenu() {
    openForWork();
    // The guard closes the journal however showModal ends, so the next opening reads it fresh.
    const auto release = qScopeGuard([this] { m_requests.close(); });
    m_requests.open();
    showModal();
}

void TForm60::addRequest() {
    Form61->openForAdding();
    if (Form61->showModal() != QDialog::Accepted) return;
    // The new request is the newest: the journal stands on it.
    m_requests.reopen();
}

// Only released or received requests; one being drawn up is silently left alone.
void TForm60::editRequest() {
    if (!m_requests.isOpen() || m_requests.isEmpty() ||
        m_requests.field(QStringLiteral("state")).asInteger() <= purchaseRequestState::Drafting)
        return;
    // The record number is taken before the editor runs so the journal can return to the same row
    // once the changed header is read again.
    const int recNo = m_requests.recNo();
    Form61->openForEditing(m_requests);
    if (Form61->showModal() != QDialog::Accepted) return;
    behaviours::reopenAt(m_requests, recNo);
}

void TForm60::deleteRequest() {
    if (!m_requests.isOpen() || m_requests.isEmpty() ||
        m_requests.field(QStringLiteral("state")).asInteger() <= purchaseRequestState::Drafting)
        return;
    // The place is kept before the delete so reopenAt can bring the journal back to it after the
    // row is gone.
    const int recNo = m_requests.recNo();
    if (!Messages::confirmDelete(
            QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?")))
        return;
    purchasing::deleteRequest(db(), m_requests.field(QStringLiteral("id")).asInteger());
    behaviours::reopenAt(m_requests, recNo);
}

void TForm60::openLines() {
    if (!m_requests.isOpen() || m_requests.isEmpty()) return;
    // The journal itself is passed, so the lines window can read it again and keep it on this
    // request when it closes.
    Form62->showLinesOf(m_requests);
}

// The contractor of a request still being drawn up changes at once, without an editor.
void TForm60::pickContractor() {
    // Unlike editing and deleting, which need a state above drafting, this accepts only the
    // drafting state itself.
    if (!m_requests.isOpen() || m_requests.isEmpty() ||
        m_requests.field(QStringLiteral("state")).asInteger() != purchaseRequestState::Drafting)
        return;
    // The chosen contractor comes back through takeSupplier, registered under the same tag.
    pickFrom(Form34, DataModule6->jur_person, journalTag);
}

// The contractor list's hand-back: the supplier is written at once, the journal stays on the
// request.
void TForm60::takeSupplier(const Dataset& contractor) {
    if (!m_requests.isOpen() || m_requests.isEmpty()) return;  // no request to assign to
    const int recNo = m_requests.recNo();
    // The request id comes from the journal and the supplier id from the contractor list's current
    // row; the two are separate datasets, so neither cursor moves the other.
    purchasing::setSupplier(db(), m_requests.field(QStringLiteral("id")).asInteger(),
                            contractor.field(QStringLiteral("id")).asInteger());
    behaviours::reopenAt(m_requests, recNo);
}

// ---------------------------------------------------------------------------------------------

TForm61::TForm61(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение данных (61)"));
    auto* box = new QGroupBox(QStringLiteral("Заявка на закупку"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* fields = new QFormLayout(box);
    m_contractorRow = new PickerRow(QStringLiteral("Edit1"), QStringLiteral("Button3"), box);
    m_contractorRow->edit()->setMinimumWidth(320);
    m_deliveryDate = new QDateTimeEdit(box);
    m_deliveryDate->setObjectName(QStringLiteral("DateTimePicker1"));
    m_deliveryDate->setCalendarPopup(true);
    m_deliveryDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_executorRow = new PickerRow(QStringLiteral("Edit2"), QStringLiteral("Button5"), box);
    fields->addRow(QStringLiteral("Контрагент:"), m_contractorRow);
    fields->addRow(QStringLiteral("Дата поставки:"), m_deliveryDate);
    fields->addRow(QStringLiteral("Исполнитель:"), m_executorRow);
    buildLayout(box, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_contractorRow->edit());

    onClicked(m_contractorRow->button(), this, [this] { pickContractor(); });
    onClicked(m_executorRow->button(), this, [this] { pickExecutor(); });
    // Under tag 61 the contractor list writes its id into m_contractorId and its full name into
    // the contractor box; the executor list writes through a pointer to m_personId and into the
    // executor box.
    TForm34::registerPick(headerTag, TForm34::intoHeader(m_contractorId, m_contractorRow->edit()));
    TForm5::registerPick(headerTag, TForm5::headerHandBack(&m_personId, m_executorRow->edit()));
    setupWindow(true);
}

void TForm61::openForAdding() {
    // Tag 1 makes save add a new request instead of changing m_requestId.
    Tag = 1;
    m_requestId = 0;
    // Delivery defaults to the same time tomorrow; only the date part is saved.
    m_deliveryDate->setDateTime(QDateTime::currentDateTime().addDays(1));
}

void TForm61::openForEditing(const Dataset& requests) {
    Tag = 0;
    m_requestId = requests.field(QStringLiteral("id")).asInteger();
    m_deliveryDate->setDate(requests.field(QStringLiteral("d_in")).asDate());
    // Names are trimmed for display; the ids, not the names, are what save checks and writes.
    m_executorRow->setText(requests.field(QStringLiteral("s_person_caption")).asString().trimmed());
    m_contractorRow->setText(requests.field(QStringLiteral("s_jp_caption")).asString().trimmed());
    m_personId = int(requests.field(QStringLiteral("id_person")).asInteger());
    m_contractorId = int(requests.field(QStringLiteral("id_jur_person")).asInteger());
}

void TForm61::pickContractor() { pickFrom(Form34, DataModule6->jur_person, headerTag); }

void TForm61::pickExecutor() { pickFrom(Form5, DataModule6->workers, headerTag); }

bool TForm61::save() {
    // A zero id means no contractor or executor has been picked; the date picker always holds a
    // date, so it is not checked.
    if (m_personId == 0 || m_contractorId == 0) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const purchasing::RequestHeader header{m_contractorId, m_personId, m_deliveryDate->date()};
    // The Tag set by openForAdding or openForEditing chooses insert or update; the journal reads
    // itself again once this window is accepted.
    if (Tag == 1)
        purchasing::addRequest(DataModule6->ADO_DB, header);
    else
        purchasing::changeRequest(DataModule6->ADO_DB, m_requestId, header);
    return true;
}
