/*
 * Builds the nomenclature windows: the list of kinds (TForm28) and its edit form (TForm29). Both
 * work on the shared DataModule6->nomenclature. showFromMenu opens it around the modal loop, and
 * TForm29 reopens it after each save. The list's button column hands the current kind to the item
 * list, which shows that kind's items. Tag tells the edit form whether it is adding (1) or
 * changing (0).
 */
#include "reference/nomenclature.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QShowEvent>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/items.h"
#include "reference/lookups.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

namespace {

Dataset& kinds() { return DataModule6->nomenclature; }

}  // namespace

TForm28::TForm28(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Номенклатура"));
    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    addButton()->setObjectName(QStringLiteral("Button5"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    // The third column holds no data, only the button that lists the kind's items.
    GridColumn items{QString(), QString(), 40};
    items.cellButton = true;
    grid()->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 240},
                        {QStringLiteral("s_department"), QStringLiteral("Подразделение"), 220},
                        items});
    grid()->setMinimumSize(540, 360);
    buildLayout();
    addButton()->setDefault(true);
    // The kinds are searched by the start of their name.
    installSearch(captionStartsWith, behaviours::SearchKeys::ConsumeAll);
    onClicked(addButton(), this, [this] { addKind(); });
    onClicked(editButton(), this, [this] { editKind(); });
    onClicked(deleteButton(), this, [this] { deleteKind(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editKind(); }));
    // Any cell button opens the items. The button column is the only one that has one.
    connect(grid(), &DbGrid::cellButtonClicked, this, guard([this] { showItemsOfKind(); }));
    setupWindow();
    setListDataset(&DataModule6->nomenclature);
}

void TForm28::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    // The search box gets the focus on every show, while it is visible.
    if (searchEdit()->isVisible()) searchEdit()->setFocus();
}

void TForm28::addKind() {
    Form29->openForAdding();
    Form29->showModal();
}

void TForm28::editKind() {
    Dataset& list = kinds();
    // A closed or empty list has no kind to edit.
    if (!list.isOpen() || list.isEmpty()) return;
    const int recNo = list.recNo();
    Form29->openForEditing(list);
    Form29->showModal();
    // The save reopens the list. The old record number is only set back while rows remain.
    if (list.isOpen() && list.recordCount() > 0) list.setRecNo(recNo);
}

void TForm28::deleteKind() {
    behaviours::deleteCurrent(kinds(), [](qint64 id) {
        return reference::deleteNomenclatureKind(DataModule6->ADO_DB, id);
    });
}

void TForm28::showItemsOfKind() {
    Dataset& list = kinds();
    if (!list.isOpen() || list.isEmpty()) return;
    // The item list opens modally, filtered to this kind. "Добавить" there offers the kind.
    Form3->showKind(list.field(QStringLiteral("id")).asInteger());
}

void TForm28::showFromMenu() {
    DataModule6->nomenclature.open();
    showModal();
    // The shared kinds dataset is closed after the modal window returns.
    DataModule6->nomenclature.close();
}

// ---------------------------------------------------------------------------------------------

TForm29::TForm29(QWidget* parent) : EditForm(parent), m_departments(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Номенклатура"));
    m_departments.setObjectName(QStringLiteral("cb_department"));
    // The department box lists every department by name.
    m_departments.setSql(departmentsByNameSql);
    auto* group = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_captionEdit = new QLineEdit(group);
    m_captionEdit->setObjectName(QStringLiteral("Edit1"));
    m_captionEdit->setMinimumWidth(300);
    m_departmentBox = new DbLookupCombo(group);
    m_departmentBox->setObjectName(QStringLiteral("p_department"));
    m_departmentBox->setListSource(&m_departments, QStringLiteral("id"),
                                   QStringLiteral("s_caption"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), m_captionEdit);
    form->addRow(QStringLiteral("Склад"), m_departmentBox);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_captionEdit);
    behaviours::installWheelStepping(this, {m_departmentBox});
    setupWindow();
}

void TForm29::openForAdding() {
    Tag = 1;
    m_captionEdit->clear();
    // The departments are offered on adding too, with none chosen.
    m_departments.open();
    m_departmentBox->setKeyValue(QVariant());
}

void TForm29::openForEditing(const Dataset& kinds) {
    // Tag 0 makes save() change the kind with m_kindId.
    Tag = 0;
    m_kindId = kinds.field(QStringLiteral("id")).asInteger();
    m_captionEdit->setText(trimmedField(kinds, "s_caption"));
    m_departments.open();
    // The list is opened before the key is set, so the box can show the kind's department.
    m_departmentBox->setKeyValue(kinds.field(QStringLiteral("id_department")).asInteger());
}

bool TForm29::save() {
    if (!behaviours::allFilled({m_captionEdit->text()})) return false;
    // No department chosen is department 0, the "none" row, so the kind stays listed.
    const reference::NomenclatureKind kind{m_captionEdit->text(), lookupKey(m_departmentBox)};
    const Outcome o = Tag == 1
                          ? reference::addNomenclatureKind(DataModule6->ADO_DB, kind).outcome
                          : reference::changeNomenclatureKind(DataModule6->ADO_DB, m_kindId, kind);
    if (!shown(o)) return false;
    // The list is reopened so it shows the added or changed kind.
    kinds().reopen();
    return true;
}

// The department list is only needed while the form is open.
void TForm29::closed() { m_departments.close(); }
