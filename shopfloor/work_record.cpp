#include "shopfloor/work_record.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/forms.h"
#include "data/Command.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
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
#include "warehouse/issue.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

const QString productsSql = QStringLiteral(
    "SELECT sum(as1.cnt-as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, "
    "id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s "
    "%s'::text, ii.marka, sum(as1.cnt-as1.done)::numeric(10,2), m.s_identification) AS "
    "s_full_caption FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, "
    "cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 group by id_ii, "
    "ii.marka, m.s_identification");

const QString linesSql = QStringLiteral(
    "SELECT as1.id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as "
    "sum_all, (as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as "
    "msm_s_caption, format('%s - %s %s, Заявка №%s от %s'::text, ii.marka, "
    "(as1.cnt-as1.done)::numeric(10,2), m.s_identification, ad.id, to_char(ad.d_date, "
    "'dd.mm.yyyy')) AS s_full_caption, as1.id_ral from mnf_app.app_doc ad, mnf_app.app_spec "
    "as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = "
    "ii.id_msm and as1.state=2 and ad.id=as1.id_app_doc  and ii.id=:id_ii ");

const QString operationsSql = QStringLiteral(
    "select to2.*,ot.s_caption as vid_oper, o.price, pt.id_gds from mnf_proc_tech.tp_operation "
    "to2 left join  mnf_operation.operation o on o.id=to2.operation_id left join "
    "mnf_operation.operation_type ot on ot.id = o.id_type left join mnf_proc_tech.proc_tech pt "
    "on pt.id = to2.tp_id where to2.app_spec_id =:app_spec_id and to2.cnt> to2.done order by "
    "to2.orderby");

const QString openOperationsSql = QStringLiteral(
    "select to2.*,ot.s_caption, o.price  from mnf_proc_tech.tp_operation to2 left join  "
    "mnf_operation.operation o on o.id=to2.operation_id left join mnf_operation.operation_type "
    "ot on ot.id = o.id_type where to2.app_spec_id =:app_spec_id and to2.cnt> to2.done order by "
    "to2.orderby");

const QString remainingSql = QStringLiteral(
    "SELECT sum(as1.cnt-as1.done) as cnt_done FROM mnf_app.app_spec as1  where id = "
    ":app_spec_id");

const QString materialSql = QStringLiteral(
    "select o.*, ii.marka, ii.id as id_gds, (select ii1.massa*:kolvo1 from "
    "cmn_inventory_items.inventory_items ii1 where ii1.id = pt.id_inventory_items)::t_money as "
    "massa, (select ral_cons*:kolvo2 from cmn_inventory_items.inventory_items ii1 where ii1.id = "
    "pt.id_inventory_items)::t_money as ral_cons from mnf_operation.operation o, "
    "mnf_proc_tech.proc_tech pt, cmn_inventory_items.inventory_items ii where o.id_proc_tech = "
    "pt.id and o.id = :o_id and ii.id = pt.id_gds ");

const QString issueLineSql = QStringLiteral(
    "select * from stk_stocks.spec_out so where id_gds =:id_gds and id_app_spec=:id_app_spec");

const QString brigadeSql = QStringLiteral(
    "select person_temp.id ,person.s_caption as s_caption from accounts_dep.person_temp "
    "person_temp inner join cmn_contractor.person person on person.id = person_temp.id_person "
    "where person_temp.id_smena = :s_id");

const QString cannotSave = QStringLiteral("Невозможно сохранить данные в БД!");

// What a failed change of the brigade tells the foreman. A lost link says so in its own words:
// "cannot save" would be wrong when the server confirmed the commit only after reconnecting, and
// it hides that the next action reconnects.
QString brigadeFailure(const DbError& error) {
    return lostlink::isWorded(error) || error.isConnectionLost() ? error.message() : cannotSave;
}

// A query with its parameters, open on its first row.
struct Query {
    Dataset ds{&db()};
    Query(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params) {
        ds.setSql(sql);
        for (const auto& [name, value] : params) ds.setParam(QLatin1String(name), value);
        ds.open();
    }
};

// A piece count as the box holds it ("12,5", "12.5"); 0 when it is not a number.
double piecesIn(const QString& typed) {
    QString t = typed.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

QString shown(double value) { return formatDecimalText(QString::number(value, 'g', 15)); }

// Another workstation booked pieces on the line since it was chosen here.
class LineOutrun : public std::exception {};

}  // namespace

TForm11::TForm11(QWidget* parent)
    : EditForm(parent),
      m_products(&DataModule6->ADO_DB, this),
      m_lines(&DataModule6->ADO_DB, this),
      m_operations(&DataModule6->ADO_DB, this),
      m_brigade(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    m_products.setObjectName(QStringLiteral("app_spec"));
    m_products.setSql(productsSql);
    m_lines.setObjectName(QStringLiteral("app_doc_by_gds"));
    m_lines.setSql(linesSql);
    m_operations.setObjectName(QStringLiteral("tp_operation"));
    m_operations.setSql(operationsSql);
    m_brigade.setObjectName(QStringLiteral("fio_smena_gds"));
    m_brigade.setSql(brigadeSql);
    m_brigade.setParam(QStringLiteral("s_id"), -1);

    m_recordGroup = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    m_recordGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_productLabel = new QLabel(QStringLiteral("Продукция"), m_recordGroup);
    named(m_productLabel, "Label13");
    m_productBox = new DbLookupCombo(m_recordGroup);
    named(m_productBox, "LCB_id_doc");
    m_productBox->setMinimumWidth(480);
    m_lineBox = new DbLookupCombo(m_recordGroup);
    named(m_lineBox, "LCB_id_doc_item");
    m_operationText = new DbText(m_recordGroup);
    named(m_operationText, "DBText1");
    m_operationText->setDataSource(&m_operations, QStringLiteral("vid_oper"));
    m_workerEdit = new QLineEdit(m_recordGroup);
    named(m_workerEdit, "Edit1");
    m_workerEdit->setReadOnly(true);
    m_workerEdit->installEventFilter(this);
    m_workerButton = new QPushButton(QStringLiteral("..."), m_recordGroup);
    named(m_workerButton, "Button3");
    m_workerButton->setAutoDefault(false);
    m_piecesEdit = new QLineEdit(m_recordGroup);
    named(m_piecesEdit, "Edit3");
    installDecimalFilter(m_piecesEdit);
    m_piecesEdit->installEventFilter(this);
    m_rejectsEdit = new QLineEdit(m_recordGroup);
    named(m_rejectsEdit, "Edit4");
    installDigitFilter(m_rejectsEdit);
    m_rejectsEdit->installEventFilter(this);
    m_hoursEdit = new QLineEdit(m_recordGroup);
    named(m_hoursEdit, "Edit6");
    installDigitFilter(m_hoursEdit);
    m_hoursEdit->installEventFilter(this);
    m_dateEdit = new QDateEdit(m_recordGroup);
    named(m_dateEdit, "DTimeP");
    m_dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_dateEdit->setCalendarPopup(true);
    m_basePriceEdit = new QLineEdit(m_recordGroup);
    named(m_basePriceEdit, "Edit7");
    m_priceEdit = new QLineEdit(m_recordGroup);
    named(m_priceEdit, "Edit8");
    m_sumEdit = new QLineEdit(m_recordGroup);
    named(m_sumEdit, "Edit5");
    for (QLineEdit* e : {m_basePriceEdit, m_priceEdit, m_sumEdit}) e->setEnabled(false);

    auto* fields = new QGridLayout(m_recordGroup);
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        fields->addWidget(new QLabel(caption, m_recordGroup), row, 0);
        fields->addWidget(w, row, 1, 1, extra ? 1 : 2);
        if (extra) fields->addWidget(extra, row, 2);
        ++row;
    };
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

    m_recordLabel = new QLabel(this);
    named(m_recordLabel, "Label10");
    auto* brigadeLabel = new QLabel(QStringLiteral("Бригада"), this);
    named(brigadeLabel, "Label6");
    m_brigadeGrid = new DbGrid(this);
    named(m_brigadeGrid, "DBGrid2");
    m_brigadeGrid->setColumns(
        {{QStringLiteral("s_caption"), QStringLiteral("Фамилия Имя Отчество")}});
    m_brigadeGrid->setDataset(&m_brigade);
    m_brigadeGrid->setMinimumHeight(140);
    m_addMemberButton = new QPushButton(QStringLiteral("Добавить"), this);
    named(m_addMemberButton, "Button7");
    m_removeButton = new QPushButton(QStringLiteral("Удалить"), this);
    named(m_removeButton, "Button8");
    m_divideButton = new QPushButton(QStringLiteral("Сохранить"), this);
    named(m_divideButton, "Button9");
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

    buildLayout(page, QStringLiteral("Button1"), QStringLiteral("Button2"));
    saveButton()->setText(QStringLiteral("Запись"));
    cancelButton()->setText(QStringLiteral("Выход"));
    setInitialFocus(m_productBox);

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

    setupWindow(true);
}

void TForm11::openForAdding(const QDate& day) {
    Tag = 1;
    m_dateEdit->setDate(day);
    for (QLineEdit* e : {m_workerEdit, m_piecesEdit, m_sumEdit, m_basePriceEdit, m_priceEdit})
        e->clear();
    m_rejectsEdit->setText(QStringLiteral("0"));
    m_hoursEdit->setText(QStringLiteral("0"));
    m_pickedPerson = m_product = m_worker = m_mainWorker = 0;
    m_operation = m_request = m_line = m_material = 0;
    m_price = m_piecesNeeded = 0;
    m_recordId = 0;

    m_operations.close();
    m_products.close();
    m_products.open();
    m_lines.close();
    m_lines.setParam(QStringLiteral("id_ii"), 0);
    m_lines.open();
    m_productBox->setKeyValue(0);
    m_lineBox->setKeyValue(0);
    m_productLabel->setText(QStringLiteral("Продукция"));
    m_recordLabel->clear();
    showBrigadeMode(false);
}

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
        if (watched == m_piecesEdit) guarded([this] { showPrice(); });
        if ((watched == m_rejectsEdit || watched == m_hoursEdit) &&
            static_cast<QLineEdit*>(watched)->text().isEmpty())
            static_cast<QLineEdit*>(watched)->setText(QStringLiteral("0"));
    }
    if (watched == m_workerEdit && event->type() == QEvent::MouseButtonPress &&
        m_workerEdit->isEnabled())
        guarded([this] { pickWorker(); });
    return EditForm::eventFilter(watched, event);
}

void TForm11::productChosen() {
    m_lines.close();
    m_product = m_productBox->keyValue().toLongLong();
    m_lines.setParam(QStringLiteral("id_ii"), m_product);
    m_operations.close();
    m_lines.open();
}

void TForm11::lineChosen() {
    const qint64 line = m_lineBox->keyValue().toLongLong();
    if (m_lineBox->hasMatch() && m_lines.locate(QStringLiteral("id_app_spec"), line)) {
        m_workerEdit->setEnabled(true);
        m_workerButton->setEnabled(true);
        m_product = m_lines.field(QStringLiteral("id_ii")).asInteger();
        m_piecesNeeded = m_lines.field(QStringLiteral("cnt_done")).asFloat();
        m_piecesEdit->setText(shown(m_piecesNeeded));
        m_request = m_lines.field(QStringLiteral("id_app_doc")).asInteger();
        m_line = line;
        m_operations.close();
        m_operations.setParam(QStringLiteral("app_spec_id"), m_line);
        m_operations.open();
        m_operation = m_operations.isEmpty()
                          ? 0
                          : m_operations.field(QStringLiteral("operation_id")).asInteger();
    }
    m_workerEdit->clear();
    m_pickedPerson = 0;
    m_worker = 0;
}

void TForm11::pickWorker() {
    DataModule6->workers.open();
    const auto closeList = qScopeGuard([] { DataModule6->workers.close(); });
    Form5->pickFor(11);
    Form5->showModal();
}

void TForm11::showPrice() {
    if (m_hoursEdit->text().isEmpty()) m_hoursEdit->setText(QStringLiteral("0"));
    if (m_piecesEdit->text().isEmpty()) m_piecesEdit->setText(QStringLiteral("0"));
    m_price = m_operations.isOpen() && !m_operations.isEmpty()
                  ? m_operations.field(QStringLiteral("price")).asFloat()
                  : 0;
    m_priceEdit->setText(shown(m_price));
    m_basePriceEdit->setText(shown(m_price));
    m_sumEdit->setText(shown(round4(piecesIn(m_piecesEdit->text()) * m_price)));
}

bool TForm11::save() {
    showPrice();
    if (!behaviours::allFilled({m_workerEdit->text(), m_piecesEdit->text(), m_rejectsEdit->text(),
                                m_hoursEdit->text()}))
        return false;
    if (!m_productBox->hasMatch() || !m_lineBox->hasMatch() || m_worker == 0) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const QString piecesText =
        sql::number(m_piecesEdit->text(), QStringLiteral("Кол-во"), sql::Sign::NonNegative);
    const double pieces = typedQuantity(m_piecesEdit->text(), QStringLiteral("Кол-во"));
    sql::integer(m_rejectsEdit->text(), QStringLiteral("Брак"));
    sql::integer(m_hoursEdit->text(), QStringLiteral("Время"));
    if (m_operations.isEmpty()) return false;  // a line without open operations is not listed

    // The excess issue and the record are one action: both are written or neither (the issue
    // window's save joins this transaction), so a record refused or a link lost after the issue
    // leaves no material issued for pieces nobody recorded.
    Transaction t(db());
    const qint64 recordBefore = m_recordId;
    auto unsaved = qScopeGuard([this, recordBefore] { m_recordId = recordBefore; });
    const bool excess = pieces > m_piecesNeeded;
    if (excess) {
        if (m_lines.recordCount() >= 2) {
            Messages::error(QStringLiteral(
                "Указано кол-во изделий больше требуемого и есть невыполненные заявки. "
                "Необходимо выполнить все заявки."));
            return false;
        }
        if (!Messages::question(
                QStringLiteral("Внимание"),
                QStringLiteral("Указано больше требуемого кол-во изделий, списать МТР со склада?")))
            return false;
        // The issue window books the excess on a line of its own in its save, which the user
        // confirms there.
        if (Form48->reserveExcess(m_line, m_product, pieces - m_piecesNeeded) == 0) return false;
    }
    try {
        if (!writeRecord(pieces, piecesText, excess)) return false;
    } catch (const LineOutrun&) {
        Messages::error(QStringLiteral(
            "Строку заявки изменили с другого рабочего места: осталось сделать меньше "
            "указанного. Выберите строку заново."));
        return false;
    }
    t.commit();
    unsaved.dismiss();

    Form45->showRecord(m_recordId);
    m_recordLabel->setText(QString::number(m_recordId));
    m_brigade.close();
    m_brigade.setParam(QStringLiteral("s_id"), m_recordId);
    m_brigade.open();
    showBrigadeMode(true);
    return false;  // the window stays for the brigade
}

// Pieces on a line and on its current operation, added to what the database holds. `limited`:
// only as far as the line and the operation still need, else the save stops (another foreman
// got there first).
void TForm11::bookProgress(qint64 line, const QString& pieces, qint64 process, qint64 operation,
                           bool limited) {
    const QString lineLimit = limited ? QStringLiteral(" AND cnt-done>=") + pieces : QString();
    if (runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET done=done+") + pieces +
                               QStringLiteral(" WHERE id=") + sql::key(line) + lineLimit) < 1 &&
        limited)
        throw LineOutrun();
    if (runStatement(db(), QStringLiteral("UPDATE mnf_proc_tech.tp_operation SET done=done+") +
                               pieces + QStringLiteral(" WHERE app_spec_id=") + sql::key(line) +
                               QStringLiteral(" and tp_id=") + sql::key(process) +
                               QStringLiteral(" and operation_id=") + sql::key(operation) +
                               lineLimit) < 1 &&
        limited)
        throw LineOutrun();
}

// Material taken from the warehouse the line's issue row names; without such a row nothing is
// written off.
void TForm11::writeOff(qint64 item, qint64 line, double quantity) {
    Query issued(issueLineSql, {{"id_gds", item}, {"id_app_spec", line}});
    if (issued.ds.isEmpty()) return;
    const QString q = NormalizeDecimal(QString::number(quantity, 'g', 15));
    runStatement(db(), QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve-") + q +
                           QStringLiteral(", count=count-") + q + QStringLiteral(" WHERE id_ii=") +
                           sql::key(item) + QStringLiteral(" AND id_stock=") +
                           sql::key(issued.ds.field(QStringLiteral("id_stock")).asInteger()));
}

bool TForm11::writeRecord(double pieces, const QString& piecesText, bool excess) {
    const qint64 process = m_operations.field(QStringLiteral("tp_id")).asInteger();
    const qint64 operation = m_operations.field(QStringLiteral("operation_id")).asInteger();
    const int step = int(m_operations.field(QStringLiteral("orderby")).asInteger());
    const QString kind = m_operations.field(QStringLiteral("vid_oper")).asString();
    m_lines.locate(QStringLiteral("id_app_spec"), m_line);
    const qint64 paint = m_lines.field(QStringLiteral("id_ral")).asInteger();
    const qint64 extraLine = excess ? Form72->extraAppSpec() : 0;
    const QDate day = m_dateEdit->date();

    Transaction t(db());
    if (excess) {
        bookProgress(extraLine, NormalizeDecimal(QString::number(Form72->extraQty(), 'g', 15)),
                     process, operation, false);
        bookProgress(m_line, NormalizeDecimal(QString::number(m_piecesNeeded, 'g', 15)), process,
                     operation, true);
    } else {
        bookProgress(m_line, piecesText, process, operation, true);
    }

    // A finished step: the line counts its next operation from 0, or is made when none is left.
    Query remaining(remainingSql, {{"app_spec_id", m_line}});
    if (!(remaining.ds.field(QStringLiteral("cnt_done")).asFloat() > 0)) {
        Query open(openOperationsSql, {{"app_spec_id", m_line}});
        const QString change =
            open.ds.isEmpty() ? QStringLiteral("state=3") : QStringLiteral("done=0");
        runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET ") + change +
                               QStringLiteral(" WHERE id=") + sql::key(m_line));
        if (excess)
            runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET ") + change +
                                   QStringLiteral(" WHERE id=") + sql::key(extraLine));
    }

    Query material(materialSql, {{"o_id", operation}, {"kolvo1", pieces}, {"kolvo2", pieces}});
    const qint64 blank =
        material.ds.isEmpty() ? 0 : material.ds.field(QStringLiteral("id_gds")).asInteger();
    if (step == 1 && !material.ds.isEmpty())
        writeOff(blank, m_line, material.ds.field(QStringLiteral("massa")).asFloat());
    if (kind.trimmed().toUpper() == QStringLiteral("ПОКРАСКА") && !material.ds.isEmpty())
        writeOff(paint, m_line, material.ds.field(QStringLiteral("ral_cons")).asFloat());

    const QString price = QString::number(round4(m_price), 'f', 4);
    const int shift = Form45->cur_smena;
    Query inserted(
        QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, "
                       "smena, color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, "
                       "id_gds_use, id_cons_use) values(") +
            sql::key(m_worker) + QStringLiteral(", ") + sql::key(m_product) + QStringLiteral(", ") +
            sql::key(operation) + QStringLiteral(", ") + price + QStringLiteral(",") + piecesText +
            QStringLiteral(", ") + sql::integer(m_rejectsEdit->text(), QStringLiteral("Брак")) +
            QStringLiteral(", to_date('") + formatDate(day) +
            QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS'), ") + QString::number(shift) +
            QStringLiteral(", 0, ") + sql::integer(m_hoursEdit->text(), QStringLiteral("Время")) +
            QStringLiteral(", now(), 'no', 0, ") + sql::key(m_request) + QStringLiteral(", ") +
            sql::key(m_line) + QStringLiteral(", 0, ") + sql::key(blank) +
            QStringLiteral(", 0) returning id"),
        {});
    const qint64 id = inserted.ds.field(QStringLiteral("id")).asInteger();

    setTimeSheetCell(day);
    t.commit();
    m_operation = operation;
    m_material = blank;
    m_mainWorker = m_worker;
    m_recordId = id;
    return true;
}

// The worker's cell of the day holds his hours of all records of that shift and day. Only the
// shift's own row is looked at: the time-paid rows kept beside it are other kinds.
void TForm11::setTimeSheetCell(const QDate& day) {
    for (Dataset* sheet :
         {&DataModule6->H_Tabel_1, &DataModule6->H_Tabel_2, &DataModule6->H_Tabel_3})
        sheet->close();
    const QString shift = QString::number(Form45->cur_smena);
    const QString month = QString::number(day.month());
    const QString year = QString::number(day.year());
    const QString worker = sql::key(m_worker);
    const QString rowOf = QStringLiteral(" where w_id=") + worker + QStringLiteral(" and smena=") +
                          shift + QStringLiteral(" and month=") + month +
                          QStringLiteral(" and year=") + year + QStringLiteral(" and i_type=0");
    Dataset& control = DataModule6->Control;
    control.close();
    control.setSql(QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel") + rowOf);
    control.open();
    const qint64 rows = control.field(QStringLiteral("cnt")).asInteger();
    control.close();
    control.setSql(QStringLiteral("select sum(time) as tim from accounts_dep.smena where w_id=") +
                   worker + QStringLiteral(" and smena=") + shift +
                   QStringLiteral(" and data=to_date('") + formatDate(day) +
                   QStringLiteral("', 'DD.MM.YYYY') group by w_id, smena, data"));
    control.open();
    const QString hours = control.isEmpty()
                              ? QStringLiteral("0")
                              : QString::number(control.field(QStringLiteral("tim")).asInteger());
    control.close();
    const QString cell = QStringLiteral("d") + QString::number(day.day());
    DataModule6->H_Tabel_ins.setCommandText(
        rows != 0 ? QStringLiteral("update accounts_dep.h_tabel set ") + cell +
                        QStringLiteral("=") + hours + rowOf
                  : QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, ") +
                        cell + QStringLiteral(") values(") + shift + QStringLiteral(", ") + worker +
                        QStringLiteral(", ") + month + QStringLiteral(", ") + year +
                        QStringLiteral(", ") + hours + QStringLiteral(")"));
    DataModule6->H_Tabel_ins.execute();
}

void TForm11::addToBrigade() {
    pickWorker();
    if (Form5->picked == 0 || m_pickedPerson == 0) return;
    try {
        Transaction t(db());
        runStatement(
            db(),
            QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values(") +
                sql::key(m_recordId) + QStringLiteral(",") + sql::key(m_pickedPerson) +
                QStringLiteral(")"));
        t.commit();
    } catch (const DbError& e) {
        Messages::error(brigadeFailure(e));
    }
    m_brigade.close();
    m_brigade.open();
}

void TForm11::removeFromBrigade() {
    if (!m_brigade.isOpen() || m_brigade.isEmpty()) return;
    const int recNo = m_brigade.recNo();
    Transaction t(db());
    runStatement(db(), QStringLiteral("delete from accounts_dep.person_temp where id=") +
                           sql::key(m_brigade.field(QStringLiteral("id")).asInteger()));
    t.commit();
    behaviours::reopenAt(m_brigade, recNo);
}

void TForm11::divideRecord() {
    try {
        Transaction t(db());
        Query divided(QStringLiteral("select accounts_dep.divide_between_person(") +
                          sql::key(m_recordId) + QStringLiteral(")"),
                      {});
        t.commit();
    } catch (const DbError& e) {
        Messages::error(brigadeFailure(e));
    }
    accept();
}

// However the window closes: a brigade not divided is dropped (the record stays whole), and
// the window is ready for the next record.
void TForm11::closed() {
    if (m_recordId != 0) {
        guarded([this] {
            DataModule6->DelSmena.setCommandText(
                QStringLiteral("delete from accounts_dep.person_temp where id_smena = ") +
                sql::key(m_recordId));
            DataModule6->DelSmena.execute();
        });
    }
    showBrigadeMode(false);
    m_brigade.close();
    m_operations.close();
    m_brigade.setParam(QStringLiteral("s_id"), -1);
}
