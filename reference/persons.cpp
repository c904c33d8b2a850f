/*
 * Holds the employee list TForm5 and the person editor TForm2. TForm5 shows the shared workers
 * dataset. In ordinary work (Tag 0) it edits the current person in TForm2. In pick mode it finds
 * the hand-back registered for its Tag in a registry private to this file, calls it with the list
 * standing on the chosen row, and closes. Callers register hand-backs through registerPick, and
 * headerHandBack builds the one the request headers share. TForm2 fills three lookup lists for
 * position, department and role, saves a reference::Person by adding or changing it, and then
 * reopens workers so the list shows the result.
 */
#include "reference/persons.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QShowEvent>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

namespace {

// A function-local static is built on first use, so registerPick works before any TForm5 exists.
PickRegistry<PersonPickHandBack>& personPicks() {
    static PickRegistry<PersonPickHandBack> picks;
    return picks;
}

// A shorthand for the shared employees dataset that every method here goes through.
Dataset& workers() { return DataModule6->workers; }

}  // namespace

TForm5::TForm5(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Список сотрудников (5)"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("s_caption"), QStringLiteral("ФИО"), 240},
                        {QStringLiteral("s_staffpos"), QStringLiteral("Должность"), 160},
                        {QStringLiteral("s_department"), QStringLiteral("Подразделение"), 160},
                        {QStringLiteral("s_role"), QStringLiteral("Роль"), 120}});
    grid()->setMinimumSize(720, 400);
    addButton()->setDefault(true);
    buildLayout();
    installSearch(
        [](const QString& t) {
            // Matches the name or the position by prefix: "Ив" becomes s_caption like 'Ив%' or
            // s_staffpos like 'Ив%'.
            return QStringLiteral("s_caption like '") + t +
                   QStringLiteral("%' or s_staffpos like '") + t + QStringLiteral("%'");
        },
        behaviours::SearchKeys::ConsumeAll);
    onClicked(addButton(), this, [this] { addPerson(); });
    onClicked(editButton(), this, [this] { editOrPick(); });
    onClicked(deleteButton(), this, [this] { deletePerson(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editOrPick(); }));
    setupWindow(true);
    setListDataset(&DataModule6->workers);
    grid()->setHistorySource({QStringLiteral("cmn_contractor.person"), QStringLiteral("id")});
}

void TForm5::registerPick(int callerTag, PersonPickHandBack handBack) {
    personPicks().set(callerTag, std::move(handBack));
}

PersonPickHandBack TForm5::headerHandBack(int* idPerson, QLineEdit* edit) {
    // Captures the two pointers, so the caller's int and line edit must outlive the registration.
    // Example: if *idPerson is 7 and the chosen id is 9, then *idPerson becomes 9, the name goes
    // into the box, and the result is true. A chosen id of 0 leaves the box alone.
    return [idPerson, edit](const Dataset& worker) {
        const int id = int(worker.field(QStringLiteral("id")).asInteger());
        const bool changed = *idPerson != id;
        *idPerson = id;
        if (*idPerson != 0) edit->setText(trimmedField(worker, "s_caption"));
        return changed;
    };
}

void TForm5::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    // Show events from outside the application, such as a restore, end here. Only the list's own
    // showing resets picked and moves focus.
    if (event->spontaneous()) return;
    picked = 0;
    if (searchEdit()->isVisible()) searchEdit()->setFocus();
}

void TForm5::addPerson() {
    Form2->openForAdding();
    Form2->showModal();
    // The list is reloaded whether or not the editor saved, so a new person appears at once.
    workers().reopen();
}

void TForm5::editOrPick() {
    if (Tag != 0)
        pick();
    else
        editPerson();
}

void TForm5::pick() {
    const PersonPickHandBack* handBack = personPicks().find(Tag);
    // Looked up by the current Tag; with no entry, the list stays open and unchanged.
    if (!handBack) return;  // a caller this list does not serve
    Dataset& list = workers();
    bool changed = false;
    // A closed or empty list skips the hand-back, leaves changed false and still closes.
    if (list.isOpen() && !list.isEmpty()) changed = (*handBack)(list);
    // Only caller 11 can get a 1. Tag 43 with a change still leaves picked at 0.
    picked = (Tag == 11 && changed) ? 1 : 0;
    accept();
}

void TForm5::editPerson() {
    Dataset& list = workers();
    if (list.isEmpty()) return;
    // Taken before the editor can reload the list, then handed to reopenAt afterwards.
    const int recNo = list.recNo();
    Form2->openForEditing(list);
    Form2->showModal();
    behaviours::reopenAt(list, recNo);
}

// A refusal (the person is referenced) ends in the error display; the list stays as it was.
void TForm5::deletePerson() {
    behaviours::deleteCurrent(
        workers(), [](qint64 id) { return reference::deletePerson(DataModule6->ADO_DB, id); },
        QStringLiteral("Удалить работника?"));
}

void TForm5::showFromMenu() {
    // A picking caller hid "Добавить" and "Удалить" and renamed "Изменить": ordinary work gets
    // them back.
    openForWork();
    // Opened around the modal loop only; picking callers open workers themselves.
    DataModule6->workers.open();
    showModal();
    DataModule6->workers.close();
}

// ---------------------------------------------------------------------------------------------

TForm2::TForm2(QWidget* parent)
    : EditForm(parent),
      m_positions(&DataModule6->ADO_DB, this),
      m_roles(&DataModule6->ADO_DB, this),
      m_departments(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Работники"));
    m_positions.setObjectName(QStringLiteral("staffpos"));
    m_positions.setSql(QStringLiteral("select * from hrms_staffpos.staffpos order by s_caption"));
    m_roles.setObjectName(QStringLiteral("roles"));
    m_roles.setSql(QStringLiteral("select * from adm_role.roles order by s_caption"));
    m_departments.setObjectName(QStringLiteral("department"));
    m_departments.setSql(departmentsByNameSql);

    auto* group = new QGroupBox(QStringLiteral("Данные о работнике"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    const auto edit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_surnameEdit = edit("Edit1");
    m_surnameEdit->setMinimumWidth(300);
    m_nameEdit = edit("Edit2");
    m_patronymicEdit = edit("Edit3");
    const auto lookup = [group](const char* name, Dataset* list) {
        auto* box = new DbLookupCombo(group);
        box->setObjectName(QString::fromLatin1(name));
        box->setListSource(list, QStringLiteral("id"), QStringLiteral("s_caption"));
        box->setMaxVisibleItems(10);
        return box;
    };
    m_positionBox = lookup("LCB_staffpos", &m_positions);
    m_departmentBox = lookup("LCB_department", &m_departments);
    m_roleBox = lookup("LCB_roles", &m_roles);

    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Фамилия"), m_surnameEdit);
    form->addRow(QStringLiteral("Имя"), m_nameEdit);
    form->addRow(QStringLiteral("Отчество"), m_patronymicEdit);
    form->addRow(QStringLiteral("Должность"), m_positionBox);
    form->addRow(QStringLiteral("Подразделение"), m_departmentBox);
    form->addRow(QStringLiteral("Роль"), m_roleBox);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_surnameEdit);
    behaviours::installWheelStepping(this, {m_roleBox, m_positionBox, m_departmentBox});
    setupWindow(true);
}

void TForm2::openForAdding() {
    // The title tells adding from editing, since both use the same fields.
    setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    Tag = 1;
    m_surnameEdit->clear();
    m_nameEdit->clear();
    m_patronymicEdit->clear();
    // Each lookup list is opened and moved to its first row; no key is set on the boxes here.
    for (Dataset* ds : {&m_positions, &m_roles, &m_departments}) {
        ds->open();
        ds->first();
    }
}

void TForm2::openForEditing(const Dataset& workers) {
    setWindowTitle(QStringLiteral("Изменение данных работника"));
    Tag = 2;
    // The lists are reopened before the keys are set, so the boxes find the person's current
    // position, department and role.
    for (Dataset* ds : {&m_positions, &m_roles, &m_departments}) ds->reopen();
    m_surnameEdit->setText(trimmedField(workers, "s_second_name"));
    m_nameEdit->setText(trimmedField(workers, "s_first_name"));
    m_patronymicEdit->setText(trimmedField(workers, "s_third_name"));
    m_roleBox->setKeyValue(workers.field(QStringLiteral("role_id")).asInteger());
    m_departmentBox->setKeyValue(workers.field(QStringLiteral("dep_id")).asInteger());
    m_positionBox->setKeyValue(workers.field(QStringLiteral("staff_id")).asInteger());
    // Only editing sets the id. An add ignores it, since save changes m_personId only when Tag is
    // not 1.
    m_personId = int(workers.field(QStringLiteral("id")).asInteger());
}

bool TForm2::save() {
    // All six must be filled, including the shown text of the three boxes, so a person is never
    // saved without a position, department or role.
    if (!behaviours::allFilled({m_surnameEdit->text(), m_nameEdit->text(), m_patronymicEdit->text(),
                                m_roleBox->currentText(), m_departmentBox->currentText(),
                                m_positionBox->currentText()}))
        return false;
    // lookupKey reads the key each box has chosen, in the field order reference::Person expects.
    const reference::Person person{m_surnameEdit->text(),      m_nameEdit->text(),
                                   m_patronymicEdit->text(),   lookupKey(m_positionBox),
                                   lookupKey(m_departmentBox), lookupKey(m_roleBox)};
    // Tag 1 adds a new person; any other Tag changes m_personId.
    const Outcome o = Tag == 1 ? reference::addPerson(DataModule6->ADO_DB, person).outcome
                               : reference::changePerson(DataModule6->ADO_DB, m_personId, person);
    if (!shown(o)) return false;
    // Reloading lets the list that opened the editor show the saved person.
    workers().reopen();
    return true;
}

// The next openForAdding or openForEditing opens them again.
void TForm2::closed() {
    m_positions.close();
    m_roles.close();
    m_departments.close();
}
