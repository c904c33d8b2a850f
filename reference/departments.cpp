/*
 * Runs the department list and the editor of one department. The list shows the data module's
 * shared department dataset, open while the menu opening holds the window. The editor keeps its
 * own dataset of departments for the parent combo, reopened at each opening so newly added
 * departments appear and closed when the window closes. The warehouse box, the kind label and the
 * kind combo move together through showKind, and save writes the chosen kind index, or -1 for
 * none, through the reference calls before reading the department list again.
 */
#include "reference/departments.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

TForm30::TForm30(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Подразделения (30)"));
    addButton()->setObjectName(QStringLiteral("Button5"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 200},
                        {QStringLiteral("s_description"), QStringLiteral("Примечание"), 220},
                        {QStringLiteral("s_parent"), QStringLiteral("Род.  подразделение"), 180},
                        {QStringLiteral("s_type"), QStringLiteral("Тип склада"), 130}});
    grid()->setMinimumSize(760, 380);
    buildLayout();
    addButton()->setDefault(true);
    installSearch(captionStartsWith, behaviours::SearchKeys::ConsumeAll);
    onClicked(addButton(), this, [this] { addDepartment(); });
    onClicked(editButton(), this, [this] { editDepartment(); });
    onClicked(deleteButton(), this, [this] { deleteDepartment(); });
    // A double click edits; this list has no pick mode.
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editDepartment(); }));
    setupWindow();
    setListDataset(&DataModule6->department);
}

void TForm30::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    // Focus goes to the search box each time the window shows, so typing searches at once.
    searchEdit()->setFocus();
}

void TForm30::addDepartment() {
    Form31->openForAdding();
    Form31->showModal();
    // Read again whatever the editor returned; a cancel only costs an extra read.
    DataModule6->department.reopen();
}

void TForm30::editDepartment() {
    Dataset& list = DataModule6->department;
    if (list.isEmpty()) return;
    // The place is kept because both save and reopenAt read the list again.
    const int recNo = list.recNo();
    Form31->openForEditing(list);
    Form31->showModal();
    behaviours::reopenAt(list, recNo);
}

void TForm30::deleteDepartment() {
    behaviours::deleteCurrent(DataModule6->department, [](qint64 id) {
        return reference::deleteDepartment(DataModule6->ADO_DB, id);
    });
}

void TForm30::showFromMenu() {
    DataModule6->department.open();
    showModal();
    DataModule6->department.close();
}

// ---------------------------------------------------------------------------------------------

TForm31::TForm31(QWidget* parent) : EditForm(parent), m_parents(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение подразделений (31)"));
    m_parents.setObjectName(QStringLiteral("cb_department"));
    // A dataset separate from the list's, so reading the parent choices again does not move the
    // list's cursor.
    m_parents.setSql(departmentsByNameSql);

    auto* group = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    m_captionEdit = new QLineEdit(group);
    m_captionEdit->setObjectName(QStringLiteral("Edit1"));
    m_captionEdit->setMaxLength(254);
    m_captionEdit->setMinimumWidth(320);
    m_descriptionEdit = new QLineEdit(group);
    m_descriptionEdit->setObjectName(QStringLiteral("Edit2"));
    m_descriptionEdit->setMaxLength(4000);
    m_warehouseBox = new QCheckBox(QStringLiteral("Склад"), group);
    m_warehouseBox->setObjectName(QStringLiteral("CheckBox1"));
    m_kindLabel = new QLabel(QStringLiteral("Тип склада"), group);
    m_kindLabel->setObjectName(QStringLiteral("LabelType"));
    m_kindBox = new QComboBox(group);
    m_kindBox->setObjectName(QStringLiteral("type_combo"));
    m_kindBox->addItems(reference::warehouseKindCaptions());
    m_parentBox = new DbLookupCombo(group);
    m_parentBox->setObjectName(QStringLiteral("p_department"));
    m_parentBox->setListSource(&m_parents, QStringLiteral("id"), QStringLiteral("s_caption"));

    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), m_captionEdit);
    form->addRow(QStringLiteral("Описание"), m_descriptionEdit);
    form->addRow(QString(), m_warehouseBox);
    form->addRow(m_kindLabel, m_kindBox);
    form->addRow(QStringLiteral("Род. подразделение"), m_parentBox);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_captionEdit);
    // clicked, not toggled: only the user's click picks the first kind; showKind sets the box
    // without that.
    connect(m_warehouseBox, &QCheckBox::clicked, this,
            guard([this] { showKind(m_warehouseBox->isChecked() ? 0 : -1); }));
    behaviours::installWheelStepping(this, {m_parentBox});
    setupWindow();
    // Starts in the not-a-warehouse state: box unticked, kind disabled and unselected.
    showKind(-1);
}

void TForm31::openForAdding() {
    Tag = 1;
    // Reopened so that departments added since the last time are offered as parents.
    m_parents.reopen();
    m_parents.first();
    m_captionEdit->clear();
    m_descriptionEdit->clear();
    showKind(-1);
    // An empty key leaves no parent selected for a new department.
    m_parentBox->setKeyValue(QVariant());
}

void TForm31::openForEditing(const Dataset& departments) {
    Tag = 0;
    m_departmentId = departments.field(QStringLiteral("id")).asInteger();
    m_captionEdit->setText(trimmedField(departments, "s_caption"));
    m_descriptionEdit->setText(trimmedField(departments, "s_description"));
    // Reopened before the parent key is set, so the combo can find a parent added since the last
    // opening.
    m_parents.reopen();
    const Field type = departments.field(QStringLiteral("type"));
    // A missing kind is read as "not a warehouse", not as kind 0.
    showKind(type.isNull() ? -1 : int(type.asInteger()));
    m_parentBox->setKeyValue(departments.field(QStringLiteral("id_parent")).asInteger());
}

void TForm31::showKind(int type) {
    // Any index the combo lacks counts as no warehouse: with three kinds, 2 selects the third
    // kind, while 5 or -1 untick the box and clear the selection.
    const bool warehouse = type >= 0 && type < m_kindBox->count();
    // setChecked emits toggled but not clicked, so this does not call showKind again.
    m_warehouseBox->setChecked(warehouse);
    m_kindBox->setEnabled(warehouse);
    m_kindLabel->setEnabled(warehouse);
    m_kindBox->setCurrentIndex(warehouse ? type : -1);
}

bool TForm31::save() {
    // Only the name is required; the description and the parent may stay empty.
    if (!behaviours::allFilled({m_captionEdit->text()})) return false;
    // The kind is -1 when none is selected.
    const reference::Department department{m_captionEdit->text(), m_descriptionEdit->text(),
                                           lookupKey(m_parentBox), m_kindBox->currentIndex()};
    const Outcome o =
        Tag == 1 ? reference::addDepartment(DataModule6->ADO_DB, department).outcome
                 : reference::changeDepartment(DataModule6->ADO_DB, m_departmentId, department);
    if (!shown(o)) return false;
    // Read again so the list shows the saved row; when editing, TForm30 then moves it back to the
    // kept place.
    DataModule6->department.reopen();
    return true;
}

// The parents dataset is closed when the window closes; each opening reopens it.
void TForm31::closed() { m_parents.close(); }
