/*
 * Enters one work record in production and then divides it over a brigade. Choosing a product
 * reopens the line query for that item, and choosing a line reopens that line's open operations,
 * which supply the operation, the price and the step. `save` gathers the typed fields and these
 * ids into a `shopfloor::WorkRecord`, settles any excess of pieces over what the line still needs,
 * and writes through `shopfloor::recordWork`. The returned record id then keys the brigade query,
 * and the window switches to brigade mode, where only the brigade buttons work. `closed` is the
 * counterpart of `openForAdding`: it drops an undivided brigade and closes the queries for the
 * next record.
 */
#include "shopfloor/work_record.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

#include "app/forms.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "plant/shopfloor.h"
#include "production/request_line.h"
#include "production/reserve.h"
#include "reference/persons.h"
#include "shopfloor/journal.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/Display.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"
#include "warehouse/issue.h"

namespace {

// Every write here goes through the data module's connection, the same one the four queries are
// built on.
odbc::Connection& db() { return DataModule6->ADO_DB; }

// One row per item that has lines in state 2, with what remains (cnt minus done) summed over those
// lines; s_full_caption puts the mark, the remaining count to two decimals and the unit into the
// combo's text.
const QString productsSql = QStringLiteral(
    "SELECT sum(as1.cnt-as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, "
    "id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s "
    "%s'::text, ii.marka, sum(as1.cnt-as1.done)::numeric(10,2), m.s_identification) AS "
    "s_full_caption FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, "
    "cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 group by id_ii, "
    "ii.marka, m.s_identification");

// The state-2 lines of the item in :id_ii, one row each, with the remaining count and the
// request's number and date in the caption; id_ral is read later as the record's paint.
const QString linesSql = QStringLiteral(
    "SELECT as1.id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as "
    "sum_all, (as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as "
    "msm_s_caption, format('%s - %s %s, Заявка №%s от %s'::text, ii.marka, "
    "(as1.cnt-as1.done)::numeric(10,2), m.s_identification, ad.id, to_char(ad.d_date, "
    "'dd.mm.yyyy')) AS s_full_caption, as1.id_ral from mnf_app.app_doc ad, mnf_app.app_spec "
    "as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = "
    "ii.id_msm and as1.state=2 and ad.id=as1.id_app_doc  and ii.id=:id_ii ");

// Only operations not yet fully done (cnt > done) of the line in :app_spec_id, in step order; the
// left joins keep an operation row even when its type or price row is missing.
const QString operationsSql = QStringLiteral(
    "select to2.*,ot.s_caption as vid_oper, o.price, pt.id_gds from mnf_proc_tech.tp_operation "
    "to2 left join  mnf_operation.operation o on o.id=to2.operation_id left join "
    "mnf_operation.operation_type ot on ot.id = o.id_type left join mnf_proc_tech.proc_tech pt "
    "on pt.id = to2.tp_id where to2.app_spec_id =:app_spec_id and to2.cnt> to2.done order by "
    "to2.orderby");

// The people stored against one record id in :s_id; `prepareQueries` and `closed` set it to -1
// while no record is saved.
const QString brigadeSql = QStringLiteral(
    "select person_temp.id ,person.s_caption as s_caption from accounts_dep.person_temp "
    "person_temp inner join cmn_contractor.person person on person.id = person_temp.id_person "
    "where person_temp.id_smena = :s_id");

const QString cannotSave = QStringLiteral("Невозможно сохранить данные в БД!");

// What a failed change of the brigade tells the foreman. A lost link says so in its own words:
// "cannot save" would be wrong when the server confirmed the commit only after reconnecting, and
// it hides that the next action reconnects. A refusal of rights names itself too.
QString brigadeFailure(const DbError& error) {
    // 42501 is the SQLSTATE for insufficient privilege.
    const bool toldAsSuch = lostlink::isWorded(error) || error.isConnectionLost() ||
                            error.sqlState() == QLatin1String("42501");
    return toldAsSuch ? dbErrorText(error) : cannotSave;
}

// A piece count as the box holds it ("12,5", "12.5"); 0 when it is not a number.
double piecesIn(const QString& typed) {
    QString t = typed.trimmed();
    // A comma decimal separator is accepted: "12,5" becomes "12.5" and gives 12.5, while "abc"
    // fails the conversion and gives 0.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 is shown as 0.3 rather than
// 0.30000000000000004.
QString shown(double value) { return formatDecimalText(QString::number(value, 'g', 15)); }

// A whole number typed in a digits-only box; empty counts as 0.
qint64 typedWhole(const QString& typed, const QString& box) {
    // At most 18 digits, so the value always fits in qint64 (whose limit has 19 digits) and
    // toLongLong cannot overflow.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
    const QString t = typed.trimmed();
    if (t.isEmpty()) return 0;
    if (!whole.match(t).hasMatch())
        throw InputError(QStringLiteral("«%1»: «%2» — не целое число").arg(box, t.left(40)));
    return t.toLongLong();
}

// A control under its designator.
template <typename W>
W* named(W* w, const char* name) {
    // The designator becomes the object name, which is how the window's controls can be looked up
    // by name.
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

TForm11::TForm11(QWidget* parent)
    : EditForm(parent),
      m_products(&DataModule6->ADO_DB, this),
      m_lines(&DataModule6->ADO_DB, this),
      m_operations(&DataModule6->ADO_DB, this),
      m_brigade(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    // The record box must exist before the brigade page, which places it, and `connectSignals`
    // needs every widget built.
    prepareQueries();
    buildRecordBox();
    buildLayout(buildBrigadePage(), QStringLiteral("Button1"), QStringLiteral("Button2"));
    saveButton()->setText(QStringLiteral("Запись"));
    cancelButton()->setText(QStringLiteral("Выход"));
    setInitialFocus(m_productBox);
    connectSignals();
    setupWindow(true);
}

void TForm11::prepareQueries() {
    m_products.setObjectName(QStringLiteral("app_spec"));
    m_products.setSql(productsSql);
    m_lines.setObjectName(QStringLiteral("app_doc_by_gds"));
    m_lines.setSql(linesSql);
    m_operations.setObjectName(QStringLiteral("tp_operation"));
    m_operations.setSql(operationsSql);
    m_brigade.setObjectName(QStringLiteral("fio_smena_gds"));
    m_brigade.setSql(brigadeSql);
    // The brigade query starts on -1 so it is set before any record exists.
    m_brigade.setParam(QStringLiteral("s_id"), -1);
}

// "Закрыто мастером": what was done, by whom, when and at what price.
void TForm11::buildRecordBox() {
    m_recordGroup = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    m_recordGroup->setObjectName(QStringLiteral("GroupBox1"));
    m_productLabel = named(new QLabel(QStringLiteral("Продукция"), m_recordGroup), "Label13");
    m_productBox = named(new DbLookupCombo(m_recordGroup), "LCB_id_doc");
    m_productBox->setMinimumWidth(480);
    m_lineBox = named(new DbLookupCombo(m_recordGroup), "LCB_id_doc_item");
    m_operationText = named(new DbText(m_recordGroup), "DBText1");
    m_operationText->setDataSource(&m_operations, QStringLiteral("vid_oper"));
    m_workerEdit = named(new QLineEdit(m_recordGroup), "Edit1");
    m_workerEdit->setReadOnly(true);
    // Clicks on the read-only worker box and focus leaving the number boxes are handled in
    // `eventFilter`.
    m_workerEdit->installEventFilter(this);
    m_workerButton = named(new QPushButton(QStringLiteral("..."), m_recordGroup), "Button3");
    m_workerButton->setAutoDefault(false);
    m_piecesEdit = named(new QLineEdit(m_recordGroup), "Edit3");
    installDecimalFilter(m_piecesEdit);
    m_piecesEdit->installEventFilter(this);
    m_rejectsEdit = named(new QLineEdit(m_recordGroup), "Edit4");
    // Rejects and hours accept digits only, matching what `typedWhole` parses at save.
    installDigitFilter(m_rejectsEdit);
    m_rejectsEdit->installEventFilter(this);
    m_hoursEdit = named(new QLineEdit(m_recordGroup), "Edit6");
    installDigitFilter(m_hoursEdit);
    m_hoursEdit->installEventFilter(this);
    m_dateEdit = named(new QDateEdit(m_recordGroup), "DTimeP");
    m_dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_dateEdit->setCalendarPopup(true);
    // The prices and the sum are worked out, never typed.
    m_basePriceEdit = named(new QLineEdit(m_recordGroup), "Edit7");
    m_priceEdit = named(new QLineEdit(m_recordGroup), "Edit8");
    m_sumEdit = named(new QLineEdit(m_recordGroup), "Edit5");
    // Disabled because `showPrice` fills them from the operation's price.
    for (QLineEdit* e : {m_basePriceEdit, m_priceEdit, m_sumEdit}) e->setEnabled(false);
    layOutRecordBox();
}

// A label before each field; the worker's box has its "..." beside it.
void TForm11::layOutRecordBox() {
    auto* fields = new QGridLayout(m_recordGroup);
    int row = 0;
    // A field spans both remaining columns unless an extra widget takes the third.
    auto addRow = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        fields->addWidget(new QLabel(caption, m_recordGroup), row, 0);
        fields->addWidget(w, row, 1, 1, extra ? 1 : 2);
        if (extra) fields->addWidget(extra, row, 2);
        ++row;
    };
    // The product label is a member whose text `openForAdding` resets, so it is placed directly
    // rather than through addRow.
    fields->addWidget(m_productLabel, row, 0);
    fields->addWidget(m_productBox, row++, 1, 1, 2);
    addRow(QStringLiteral("Строка"), m_lineBox);
    addRow(QStringLiteral("Операция"), m_operationText);
    addRow(QStringLiteral("ФИО"), m_workerEdit, m_workerButton);
    addRow(QStringLiteral("Кол-во"), m_piecesEdit);
    addRow(QStringLiteral("Брак"), m_rejectsEdit);
    addRow(QStringLiteral("Время"), m_hoursEdit);
    addRow(QStringLiteral("Дата"), m_dateEdit);
    addRow(QStringLiteral("Цена база"), m_basePriceEdit);
    addRow(QStringLiteral("Цена итог"), m_priceEdit);
    addRow(QStringLiteral("Сумма"), m_sumEdit);
}

// The record box above the saved record's number and the brigade it is divided over, with
// the brigade's buttons.
QWidget* TForm11::buildBrigadePage() {
    m_recordLabel = named(new QLabel(this), "Label10");
    auto* brigadeLabel = named(new QLabel(QStringLiteral("Бригада"), this), "Label6");
    m_brigadeGrid = named(new DbGrid(this), "DBGrid2");
    m_brigadeGrid->setColumns(
        {{QStringLiteral("s_caption"), QStringLiteral("Фамилия Имя Отчество")}});
    m_brigadeGrid->setDataset(&m_brigade);
    m_brigadeGrid->setMinimumHeight(140);
    m_addMemberButton = named(new QPushButton(QStringLiteral("Добавить"), this), "Button7");
    m_removeButton = named(new QPushButton(QStringLiteral("Удалить"), this), "Button8");
    m_divideButton = named(new QPushButton(QStringLiteral("Сохранить"), this), "Button9");
    // With autoDefault off, Enter does not press these buttons.
    for (QPushButton* b : {m_addMemberButton, m_removeButton, m_divideButton})
        b->setAutoDefault(false);

    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_recordGroup);
    pageLayout->addWidget(m_recordLabel);
    pageLayout->addWidget(brigadeLabel);
    pageLayout->addWidget(m_brigadeGrid);
    auto* brigadeButtons = new QHBoxLayout;
    brigadeButtons->addWidget(m_addMemberButton);
    brigadeButtons->addWidget(m_removeButton);
    brigadeButtons->addWidget(m_divideButton);
    brigadeButtons->addStretch();
    pageLayout->addLayout(brigadeButtons);
    return page;
}

void TForm11::connectSignals() {
    m_productBox->setListSource(&m_products, QStringLiteral("id_ii"),
                                QStringLiteral("s_full_caption"));
    m_lineBox->setListSource(&m_lines, QStringLiteral("id_app_spec"),
                             QStringLiteral("s_full_caption"));
    connect(m_productBox, &DbLookupCombo::keyChanged, this, guard([this] { productChosen(); }));
    connect(m_lineBox, &DbLookupCombo::keyChanged, this, guard([this] { lineChosen(); }));
    behaviours::installWheelStepping(this, {m_productBox, m_lineBox});
    onClicked(m_workerButton, this, [this] { pickWorker(); });
    onClicked(m_addMemberButton, this, [this] { addToBrigade(); });
    onClicked(m_removeButton, this, [this] { removeFromBrigade(); });
    onClicked(m_divideButton, this, [this] { divideRecord(); });

    // The employees list hands its choice back here. Once the record is saved its worker stays
    // in the box, and choosing him again for his own brigade is no choice.
    TForm5::registerPick(11, [this](const Dataset& worker) {
        if (m_mainWorker == 0)
            m_workerEdit->setText(worker.field(QStringLiteral("s_caption")).asString().trimmed());
        const qint64 id = worker.field(QStringLiteral("id")).asInteger();
        if (id == m_mainWorker) return false;
        m_worker = id;
        m_pickedPerson = id;
        return true;
    });
}

void TForm11::openForAdding(const QDate& day) {
    Tag = 1;
    m_dateEdit->setDate(day);
    for (QLineEdit* e : {m_workerEdit, m_piecesEdit, m_sumEdit, m_basePriceEdit, m_priceEdit})
        e->clear();
    m_rejectsEdit->setText(QStringLiteral("0"));
    m_hoursEdit->setText(QStringLiteral("0"));
    // Every id goes back to 0, so `save`'s check of m_worker and `closed`'s check of m_recordId
    // both see a new record.
    m_pickedPerson = m_product = m_worker = m_mainWorker = 0;
    m_operation = m_request = m_line = m_material = 0;
    m_price = 0;
    m_piecesNeeded = Decimal();
    m_recordId = 0;
    m_excessLine = 0;

    m_operations.close();
    m_products.close();
    m_products.open();
    m_lines.close();
    // The line list is opened with id_ii 0 until `productChosen` sets a real item.
    m_lines.setParam(QStringLiteral("id_ii"), 0);
    m_lines.open();
    m_productBox->setKeyValue(0);
    m_lineBox->setKeyValue(0);
    m_productLabel->setText(QStringLiteral("Продукция"));
    m_recordLabel->clear();
    // The window always starts in record mode.
    showBrigadeMode(false);
}

// The two modes exclude each other: once saved, the record cannot be edited or saved again, and
// the brigade cannot be edited before a save.
void TForm11::showBrigadeMode(bool on) {
    m_brigadeGrid->setEnabled(on);
    m_addMemberButton->setEnabled(on);
    m_removeButton->setEnabled(on);
    m_divideButton->setEnabled(on);
    m_recordGroup->setEnabled(!on);
    saveButton()->setEnabled(!on);
    m_productBox->setEnabled(!on);
    m_lineBox->setEnabled(!on);
}

bool TForm11::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Leaving the pieces box recomputes the price and the sum.
        if (watched == m_piecesEdit) guarded([this] { showPrice(); });
        // An emptied rejects or hours box goes back to "0", so `allFilled` and `typedWhole` see a
        // value.
        if ((watched == m_rejectsEdit || watched == m_hoursEdit) &&
            static_cast<QLineEdit*>(watched)->text().isEmpty())
            static_cast<QLineEdit*>(watched)->setText(QStringLiteral("0"));
    }
    // The read-only worker box opens the picker on a click, like its "..." button.
    if (watched == m_workerEdit && event->type() == QEvent::MouseButtonPress &&
        m_workerEdit->isEnabled())
        guarded([this] { pickWorker(); });
    // The event is still passed on, so the boxes keep their normal handling.
    return EditForm::eventFilter(watched, event);
}

void TForm11::productChosen() {
    m_lines.close();
    m_product = m_productBox->keyValue().toLongLong();
    m_lines.setParam(QStringLiteral("id_ii"), m_product);
    // The previous line's operations no longer apply once the product changes.
    m_operations.close();
    m_lines.open();
}

void TForm11::lineChosen() {
    const qint64 line = m_lineBox->keyValue().toLongLong();
    // Only a line that matches a list entry and is found in the query updates the ids; otherwise
    // they keep their earlier values.
    if (m_lineBox->hasMatch() && m_lines.locate(QStringLiteral("id_app_spec"), line)) {
        m_workerEdit->setEnabled(true);
        m_workerButton->setEnabled(true);
        m_product = m_lines.field(QStringLiteral("id_ii")).asInteger();
        m_piecesNeeded = Decimal::stored(m_lines.field(QStringLiteral("cnt_done")).asString());
        // The pieces box is prefilled with everything the line still needs.
        m_piecesEdit->setText(shown(m_piecesNeeded.toDouble()));
        m_request = m_lines.field(QStringLiteral("id_app_doc")).asInteger();
        m_line = line;
        m_operations.close();
        m_operations.setParam(QStringLiteral("app_spec_id"), m_line);
        m_operations.open();
        // The operation id comes from the operations query as it stands after opening, in step
        // order; it is 0 when the line has no open operation.
        m_operation = m_operations.isEmpty()
                          ? 0
                          : m_operations.field(QStringLiteral("operation_id")).asInteger();
    }
    // Whatever line was chosen, the worker is cleared and must be picked again.
    m_workerEdit->clear();
    m_pickedPerson = 0;
    m_worker = 0;
}

void TForm11::pickWorker() {
    DataModule6->workers.open();
    // The workers list closes however the modal picker ends, even when it throws.
    const auto closeList = qScopeGuard([] { DataModule6->workers.close(); });
    Form5->pickFor(11);
    Form5->showModal();
}

void TForm11::showPrice() {
    if (m_hoursEdit->text().isEmpty()) m_hoursEdit->setText(QStringLiteral("0"));
    if (m_piecesEdit->text().isEmpty()) m_piecesEdit->setText(QStringLiteral("0"));
    // Without an open, non-empty operation query the price is 0. For example, 12.5 pieces at
    // 40.1234 gives a sum of 501.5425, rounded to four places.
    m_price = m_operations.isOpen() && !m_operations.isEmpty()
                  ? m_operations.field(QStringLiteral("price")).asFloat()
                  : 0;
    m_priceEdit->setText(shown(m_price));
    m_basePriceEdit->setText(shown(m_price));
    m_sumEdit->setText(shown(round4(piecesIn(m_piecesEdit->text()) * m_price)));
}

bool TForm11::save() {
    // This first turns empty pieces and hours boxes into "0" and refreshes the price used below.
    showPrice();
    if (!behaviours::allFilled({m_workerEdit->text(), m_piecesEdit->text(), m_rejectsEdit->text(),
                                m_hoursEdit->text()}))
        return false;
    // Both combos must match a list entry and a worker id must be set; a name alone is not enough.
    if (!m_productBox->hasMatch() || !m_lineBox->hasMatch() || m_worker == 0) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    // `recordTyped` raises InputError for rejects or hours that are not whole numbers.
    shopfloor::WorkRecord work = recordTyped();
    if (m_operations.isEmpty()) return false;  // a line without open operations is not listed
    if (!shown(shopfloor::rejectsWithinPieces(work))) return false;

    // The questions and the choice of warehouses for an excess come first; the record and the
    // excess's issue are then written together, or neither.
    std::optional<reservation::IssuePlan> excess;
    const double pieces = work.pieces.toDouble();
    // For example, if 10 pieces are needed and 12 are typed, the excess reserved below is 2.
    if (pieces > m_piecesNeeded.toDouble()) {
        // Two or more open lines of this item refuse an excess.
        if (m_lines.recordCount() >= 2) {
            Messages::error(QStringLiteral(
                "Указано кол-во изделий больше требуемого и есть невыполненные заявки. "
                "Необходимо выполнить все заявки."));
            return false;
        }
        // Yes writes materials off the warehouse beyond the request: Enter answers No.
        if (!Messages::question(
                QStringLiteral("Внимание"),
                QStringLiteral("Указано больше требуемого кол-во изделий, списать МТР со склада?"),
                MsgIcon::Question, true))
            return false;
        // A result of 0 from the reservation ends the save without writing anything.
        if (Form48->reserveExcess(m_line, m_product, pieces - m_piecesNeeded.toDouble()) == 0)
            return false;
        excess = Form72->chosenIssue();
    }
    // The data module's copies of the time sheets are read again when next shown.
    for (Dataset* sheet :
         {&DataModule6->H_Tabel_1, &DataModule6->H_Tabel_2, &DataModule6->H_Tabel_3})
        sheet->close();
    const Result<shopfloor::RecordedWork> done = shopfloor::recordWork(db(), work, excess);
    if (!shown(done.outcome)) return false;
    // These results are kept for the brigade and for the accessors the journal reads.
    m_operation = work.operation;
    m_material = done.value.material;
    // From here on, the picker leaves the worker box alone and refuses this worker as a brigade
    // member.
    m_mainWorker = m_worker;
    m_recordId = done.value.record;
    m_excessLine = done.value.excessLine;

    Form45->showRecord(m_recordId);
    m_recordLabel->setText(QString::number(m_recordId));
    m_brigade.close();
    // The brigade query is now keyed to the saved record.
    m_brigade.setParam(QStringLiteral("s_id"), m_recordId);
    m_brigade.open();
    showBrigadeMode(true);
    return false;  // the window stays for the brigade
}

shopfloor::WorkRecord TForm11::recordTyped() {
    shopfloor::WorkRecord work;
    work.pieces =
        Decimal::typed(m_piecesEdit->text(), QStringLiteral("Кол-во"), Decimal::Sign::NonNegative);
    work.rejects = typedWhole(m_rejectsEdit->text(), QStringLiteral("Брак"));
    work.hours = typedWhole(m_hoursEdit->text(), QStringLiteral("Время"));
    work.worker = m_worker;
    work.product = m_product;
    work.request = m_request;
    work.line = m_line;
    // Paint is taken only when the chosen line is still found; otherwise the record's default
    // stays.
    if (m_lines.locate(QStringLiteral("id_app_spec"), m_line))
        work.paint = m_lines.field(QStringLiteral("id_ral")).asInteger();
    // With no open operation these fields keep their defaults; `save` refuses that case right
    // after calling this.
    if (!m_operations.isEmpty()) {
        work.process = m_operations.field(QStringLiteral("tp_id")).asInteger();
        work.operation = m_operations.field(QStringLiteral("operation_id")).asInteger();
        work.step = int(m_operations.field(QStringLiteral("orderby")).asInteger());
        work.operationKind = m_operations.field(QStringLiteral("vid_oper")).asString();
    }
    work.piecesNeeded = m_piecesNeeded;
    // The rate is rounded to four places, the same as the sum shown.
    work.rate = Decimal::fromDouble(round4(m_price));
    work.day = m_dateEdit->date();
    // The shift is the one the journal currently holds.
    work.shift = Form45->cur_smena;
    return work;
}

void TForm11::addToBrigade() {
    pickWorker();
    // Nothing is added when the picker closes without a choice or the pick was refused as the main
    // worker.
    if (Form5->picked == 0 || m_pickedPerson == 0) return;
    try {
        shopfloor::addToBrigade(db(), m_recordId, m_pickedPerson);
    } catch (const DbError& e) {
        Messages::error(brigadeFailure(e));
    }
    // The list is reread even after a failure, so it shows what the server holds.
    m_brigade.close();
    m_brigade.open();
}

void TForm11::removeFromBrigade() {
    if (!m_brigade.isOpen() || m_brigade.isEmpty()) return;
    // The row position is kept so the reopened list returns near the deleted row.
    const int recNo = m_brigade.recNo();
    shopfloor::removeFromBrigade(db(), m_brigade.field(QStringLiteral("id")).asInteger());
    behaviours::reopenAt(m_brigade, recNo);
}

void TForm11::divideRecord() {
    try {
        // The window closes afterwards whether or not the division succeeded.
        shopfloor::divideRecord(db(), m_recordId);
    } catch (const DbError& e) {
        Messages::error(brigadeFailure(e));
    }
    accept();
}

// However the window closes: a brigade not divided is dropped (the record stays whole), and
// the window is ready for the next record.
void TForm11::closed() {
    // m_recordId is nonzero only after a successful save.
    if (m_recordId != 0) {
        guarded([this] { shopfloor::dropBrigade(db(), m_recordId); });
    }
    showBrigadeMode(false);
    m_brigade.close();
    m_operations.close();
    // Back to -1, as set in `prepareQueries`, until the next save keys the brigade query.
    m_brigade.setParam(QStringLiteral("s_id"), -1);
}
