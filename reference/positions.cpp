/*
 * Job positions. TForm26 lists the shared staffpos dataset and is opened from the menu; adding and
 * editing open TForm27 modally, and deleting goes through deleteCurrent. TForm27 edits the
 * caption, description and department. It changes the position the list currently stands on rather
 * than a stored id, so the list's cursor decides which row is changed. After a successful save it
 * reopens staffpos, and TForm26 then returns to the row it remembered.
 */
#include "reference/positions.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

TForm26::TForm26(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Должности"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 220},
                        {QStringLiteral("s_description"), QStringLiteral("Описание"), 260},
                        {QStringLiteral("s_dep"), QStringLiteral("Подразделение"), 180}});
    grid()->setMinimumSize(680, 380);
    addButton()->setDefault(true);
    buildLayout();
    // The search filters the list by the start of the caption.
    installSearch(captionStartsWith, behaviours::SearchKeys::ConsumeAll);
    onClicked(addButton(), this, [this] { addPosition(); });
    onClicked(editButton(), this, [this] { editPosition(); });
    onClicked(deleteButton(), this, [this] { deletePosition(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editPosition(); }));
    setupWindow(false);
    setListDataset(&DataModule6->staffpos);
}

void TForm26::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (searchEdit()->isVisible()) searchEdit()->setFocus();
}

void TForm26::addPosition() {
    Form27->openForAdding();
    Form27->showModal();
}

void TForm26::editPosition() {
    Dataset& list = DataModule6->staffpos;
    if (list.isEmpty()) return;
    // Kept because the editor's save reopens the list. It is put back only when the list is open
    // and still has rows.
    const int recNo = list.recNo();
    Form27->openForEditing(list);
    Form27->showModal();
    if (list.isOpen() && list.recordCount() > 0) list.setRecNo(recNo);
}

void TForm26::deletePosition() {
    // deleteCurrent hands the current row's id to the deletion below.
    behaviours::deleteCurrent(DataModule6->staffpos, [](qint64 id) {
        return reference::deletePosition(DataModule6->ADO_DB, id);
    });
}

TForm27::TForm27(QWidget* parent) : EditForm(parent), m_departments(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение должностей"));
    m_departments.setObjectName(QStringLiteral("cb_department"));
    m_departments.setSql(departmentsByNameSql);

    auto* group = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_captionEdit = new QLineEdit(group);
    m_captionEdit->setObjectName(QStringLiteral("Edit1"));
    m_captionEdit->setMinimumWidth(320);
    m_descriptionEdit = new QLineEdit(group);
    m_descriptionEdit->setObjectName(QStringLiteral("Edit2"));
    m_departmentBox = new DbLookupCombo(group);
    m_departmentBox->setObjectName(QStringLiteral("p_department"));
    m_departmentBox->setListSource(&m_departments, QStringLiteral("id"),
                                   QStringLiteral("s_caption"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), m_captionEdit);
    form->addRow(QStringLiteral("Описание"), m_descriptionEdit);
    form->addRow(QStringLiteral("Подразделение"), m_departmentBox);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_captionEdit);
    behaviours::installWheelStepping(this, {m_departmentBox});
    setupWindow(false);
}

void TForm27::openForAdding() {
    Tag = 1;
    // Adding opens the departments and moves to the first row; the box gets no key here.
    m_departments.open();
    m_captionEdit->clear();
    m_descriptionEdit->clear();
    m_departments.first();
}

void TForm27::openForEditing(const Dataset& positions) {
    // Tag 0 marks editing; save treats every Tag other than 1 as a change.
    Tag = 0;
    m_captionEdit->setText(trimmedField(positions, "s_caption"));
    m_descriptionEdit->setText(trimmedField(positions, "s_description"));
    // The department list is opened before the key is set, so the box can find the position's
    // department.
    m_departments.open();
    m_departmentBox->setKeyValue(positions.field(QStringLiteral("id_department")).asInteger());
}

bool TForm27::save() {
    // Only the name is required; the description and the department may be left empty.
    if (!behaviours::allFilled({m_captionEdit->text()})) return false;
    Dataset& list = DataModule6->staffpos;
    const reference::Position position{m_captionEdit->text(), m_descriptionEdit->text(),
                                       lookupKey(m_departmentBox)};
    Outcome o;
    if (Tag == 1) {
        o = reference::addPosition(DataModule6->ADO_DB, position).outcome;
    } else {
        // A change takes the id of the list's current row; an empty list refuses before anything
        // is sent.
        if (list.isEmpty()) return false;
        o = reference::changePosition(DataModule6->ADO_DB,
                                      list.field(QStringLiteral("id")).asInteger(), position);
    }
    if (!shown(o)) return false;
    // Reloading shows the saved position; TForm26 then puts the cursor back on its remembered row.
    list.reopen();
    return true;
}

// Editing lets go of the department list when the window closes; adding keeps it open for
// the next position.
void TForm27::closed() {
    if (Tag != 1) m_departments.close();
}

void TForm26::showFromMenu() {
    // Opened only for the modal loop and closed when the window is left.
    DataModule6->staffpos.open();
    showModal();
    DataModule6->staffpos.close();
}
