/*
 * Runs the contractor list, used for ordinary work from the menu and as a picker for document
 * headers, and the editor of one contractor. List and editor both work on the data module's shared
 * jur_person dataset; the list swaps its SQL text between all contractors and those with a
 * purchase document, and every close restores the all-contractors text. A picking window registers
 * a hand-back under its tag and sets the list's Tag; "Выбрать" then passes the current row to that
 * hand-back and closes the list. The editor writes through the reference calls and reads
 * jur_person again after a successful save.
 */
#include "reference/contractors.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

namespace {

// The text of jur_person while "Заявки" is ticked.
const QString purchaseDocsSql = QStringLiteral(
    "SELECT distinct  jp.* FROM cmn_contractor.jur_person jp, stk_purchase.purchase_doc pd where "
    "pd.id_jur_person = jp.id  order by jp.id");

// A function-local static, built on first use, so the registry exists before any window's
// constructor registers into it.
PickRegistry<ContractorPickHandBack>& contractorPicks() {
    static PickRegistry<ContractorPickHandBack> picks;
    return picks;
}

Dataset& contractors() { return DataModule6->jur_person; }

}  // namespace

TForm34::TForm34(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Контрагенты (34)"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("s_full_caption"), QStringLiteral("Наименование"), 320},
                        {QStringLiteral("s_ogrn"), QStringLiteral("ОГРН"), 140},
                        {QStringLiteral("s_inn"), QStringLiteral("ИНН"), 120}});
    grid()->setMinimumSize(620, 380);
    m_requestsBox = new QCheckBox(QStringLiteral("Заявки"), this);
    m_requestsBox->setObjectName(QStringLiteral("CheckBox1"));
    buildLayout();
    // The box gets a place in the layout only when that layout is a QVBoxLayout, where it goes in
    // at position 1.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(1, m_requestsBox);
    addButton()->setDefault(true);
    // Contractors are found by any part of the short name, not only its beginning.
    installSearch(
        [](const QString& t) {
            // Typed text becomes a contains pattern: abc gives s_caption like '%abc%'.
            return QStringLiteral("s_caption like '%") + t + QStringLiteral("%'");
        },
        behaviours::SearchKeys::ConsumeAll);
    onClicked(addButton(), this, [this] { addContractor(); });
    onClicked(editButton(), this, [this] { editOrPick(); });
    onClicked(deleteButton(), this, [this] { deleteContractor(); });
    // A double click serves both modes: it edits in ordinary work and picks when a caller has set
    // Tag.
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editOrPick(); }));
    connect(m_requestsBox, &QCheckBox::toggled, this,
            guard([this](bool on) { showRequestsOnly(on); }));
    setupWindow(true);
    setListDataset(&DataModule6->jur_person);
    grid()->setHistorySource({QStringLiteral("cmn_contractor.jur_person"), QStringLiteral("id")});
}

void TForm34::registerPick(int callerTag, ContractorPickHandBack handBack) {
    contractorPicks().set(callerTag, std::move(handBack));
}

void TForm34::pickSupplierFor(int callerTag) {
    pickFor(callerTag);
    // Put back as a close of the list puts it back, however the list was left.
    const auto release = qScopeGuard([this] {
        contractors().close();
        contractors().setSql(TDataModule6::jurPersonSql);
        const QSignalBlocker block(m_requestsBox);
        m_requestsBox->setChecked(false);
    });
    {
        // Signals are blocked so that toggled does not run showRequestsOnly here; it runs once,
        // explicitly, on the next line.
        const QSignalBlocker block(m_requestsBox);
        m_requestsBox->setChecked(true);
    }
    showRequestsOnly(true);
    showModal();
}

void TForm34::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (searchEdit()->isVisible()) searchEdit()->setFocus();
}

void TForm34::done(int result) {
    // Whoever opens the list next expects all contractors; the box follows the text so that
    // it does not claim a selection the list no longer has.
    contractors().setSql(TDataModule6::jurPersonSql);
    {
        const QSignalBlocker block(m_requestsBox);
        m_requestsBox->setChecked(false);
    }
    ListForm::done(result);
}

void TForm34::showRequestsOnly(bool requestsOnly) {
    Dataset& list = contractors();
    // The dataset is closed before its text changes and opened with the new text, so the grid
    // shows the narrowed or full list at once.
    list.close();
    list.setSql(requestsOnly ? purchaseDocsSql : TDataModule6::jurPersonSql);
    list.open();
}

void TForm34::addContractor() {
    Form14->openForAdding();
    // No reopen here: TForm14::save reads jur_person again itself after a successful save.
    Form14->showModal();
}

void TForm34::editOrPick() {
    if (Tag != 0)
        pick();
    else
        editContractor();
}

void TForm34::pick() {
    // Tag is the caller's number set by pickFor; its hand-back is looked up at click time, so a
    // window may register after the list was built.
    const ContractorPickHandBack* handBack = contractorPicks().find(Tag);
    if (!handBack) return;  // a caller this list does not serve
    Dataset& list = contractors();
    // A closed or empty list skips the hand-back but still accepts, so the caller's fields stay as
    // they were.
    if (list.isOpen() && !list.isEmpty()) (*handBack)(list);
    accept();
}

// The list stays open and comes back to the same record number.
void TForm34::editContractor() {
    Dataset& list = contractors();
    if (!list.isOpen() || list.isEmpty()) return;
    const int recNo = list.recNo();
    Form14->openForEditing(list);
    Form14->showModal();
    // The editor may have reopened jur_person and moved its cursor; the old record number is
    // restored only while records remain.
    if (list.isOpen() && list.recordCount() > 0) list.setRecNo(recNo);
}

void TForm34::deleteContractor() {
    behaviours::deleteCurrent(contractors(), [](qint64 id) {
        return reference::deleteContractor(DataModule6->ADO_DB, id);
    });
}

void TForm34::showFromMenu() {
    openForWork();
    // Hidden for menu work, where no caller needs the narrowed list, and shown again afterwards
    // for the pick openings.
    m_requestsBox->hide();
    DataModule6->jur_person.open();
    showModal();
    DataModule6->jur_person.close();
    m_requestsBox->show();
}

// ---------------------------------------------------------------------------------------------

TForm14::TForm14(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение контрагентов"));
    auto* group = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    const auto edit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_shortNameEdit = edit("Edit2");
    m_fullNameEdit = edit("Edit1");
    m_fullNameEdit->setMinimumWidth(360);
    m_innEdit = edit("Edit3");
    m_ogrnEdit = edit("Edit4");
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), m_shortNameEdit);
    form->addRow(QStringLiteral("Полное ниамен."), m_fullNameEdit);
    form->addRow(QStringLiteral("ИНН"), m_innEdit);
    form->addRow(QStringLiteral("ОГРН"), m_ogrnEdit);

    buildLayout(group, QStringLiteral("Button5"), QStringLiteral("Button6"));
    setInitialFocus(m_shortNameEdit);
    setupWindow();
}

void TForm14::openForAdding() {
    Tag = 1;
    // The fields are cleared; the id left from an earlier edit goes unused while Tag is 1.
    for (QLineEdit* e : {m_fullNameEdit, m_shortNameEdit, m_innEdit, m_ogrnEdit}) e->clear();
}

void TForm14::openForEditing(const Dataset& contractors) {
    Tag = 0;
    m_contractorId = contractors.field(QStringLiteral("id")).asInteger();
    m_shortNameEdit->setText(trimmedField(contractors, "s_caption"));
    m_fullNameEdit->setText(trimmedField(contractors, "s_full_caption"));
    m_innEdit->setText(trimmedField(contractors, "s_inn"));
    m_ogrnEdit->setText(trimmedField(contractors, "s_ogrn"));
}

bool TForm14::save() {
    // Only the full name is required; it is checked trimmed but stored as typed.
    if (!behaviours::allFilled({m_fullNameEdit->text()})) return false;
    const reference::Contractor contractor{m_shortNameEdit->text(), m_fullNameEdit->text(),
                                           m_innEdit->text(), m_ogrnEdit->text()};
    const Outcome o =
        Tag == 1 ? reference::addContractor(DataModule6->ADO_DB, contractor).outcome
                 : reference::changeContractor(DataModule6->ADO_DB, m_contractorId, contractor);
    // When shown reports a failed outcome, save returns false and jur_person is not read again.
    if (!shown(o)) return false;
    contractors().reopen();
    return true;
}
