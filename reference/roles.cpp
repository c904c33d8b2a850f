/*
 * Keeps the role windows over the shared DataModule6->role dataset. TForm32 is a list with search
 * only, and TForm35 adds and edits roles through TForm58. TForm58 writes through
 * reference::addRole or changeRole. TForm35 opens the dataset each time it is shown and closes it
 * in done, and rereads it after every editor session. In TForm58, Tag is set by openForAdding (0)
 * or openForEditing (1) and decides whether save adds or changes.
 */
#include "reference/roles.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

TForm32::TForm32(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Роли"));
    addButton()->setObjectName(QStringLiteral("Button5"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 240},
                        {QStringLiteral("s_name"), QStringLiteral("Системное имя"), 180}});
    grid()->setMinimumSize(460, 340);
    buildLayout();
    // The typed text narrows the list through captionStartsWith.
    installSearch(captionStartsWith, behaviours::SearchKeys::ConsumeAll);
    setupWindow();
    setListDataset(&DataModule6->role);
}

void TForm32::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    searchEdit()->setFocus();
}

// Unlike TForm35, this list is opened only for the time showModal runs and is closed again after
// it.
void TForm32::showFromMenu() {
    DataModule6->role.open();
    showModal();
    DataModule6->role.close();
}

// ---------------------------------------------------------------------------------------------

TForm35::TForm35(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Роли"));
    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns(
        {{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 220},
         {QStringLiteral("s_name"), QStringLiteral("Системное имя"), 150},
         {QStringLiteral("d_begin"), QStringLiteral("Дата начала"), 90},
         {QStringLiteral("d_end"), QStringLiteral("Дата оконч."), 90},
         {QStringLiteral("yesno"), QStringLiteral("Активна"), 70, false, Qt::AlignCenter}});
    grid()->setMinimumSize(660, 340);
    buildLayout();
    addButton()->setDefault(true);
    onClicked(addButton(), this, [this] { addRole(); });
    onClicked(editButton(), this, [this] { editRole(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editRole(); }));
    setupWindow(true);
    setListDataset(&DataModule6->role);
}

void TForm35::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    // The list is read afresh on every show; done closes it again.
    guarded([] { DataModule6->role.open(); });
}

// The dataset is closed in done, so it is closed however the dialog ends: accept, reject or the
// exit button.
void TForm35::done(int result) {
    DataModule6->role.close();
    ListForm::done(result);
}

void TForm35::addRole() {
    Form58->openForAdding();
    Form58->showModal();
    // The list is reread after the editor closes, whether or not it saved. The cursor position is
    // not kept, unlike in editRole.
    DataModule6->role.reopen();
}

void TForm35::editRole() {
    Dataset& list = DataModule6->role;
    if (list.isEmpty()) return;
    // The row number is taken before editing and restored after the reread, so the cursor stays on
    // the same position, for example row 3.
    const int recNo = list.recNo();
    Form58->openForEditing(list);
    Form58->showModal();
    behaviours::reopenAt(list, recNo);
}

void TForm35::showFromMenu() {
    openForWork();
    DataModule6->role.open();
    showModal();
    DataModule6->role.close();
}

// ---------------------------------------------------------------------------------------------

TForm58::TForm58(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение ролей (58)"));
    auto* group = new QGroupBox(QStringLiteral("Данные о роли"), this);
    m_captionEdit = new QLineEdit(group);
    m_captionEdit->setObjectName(QStringLiteral("Edit2"));
    m_captionEdit->setMaxLength(254);
    m_captionEdit->setMinimumWidth(280);
    m_nameEdit = new QLineEdit(group);
    m_nameEdit->setObjectName(QStringLiteral("Edit1"));
    m_nameEdit->setMaxLength(30);  // the column's width
    m_activeBox = new QCheckBox(QStringLiteral("Активна"), group);
    m_activeBox->setObjectName(QStringLiteral("CheckBox1"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), m_captionEdit);
    form->addRow(QStringLiteral("Ситемное имя"), m_nameEdit);
    form->addRow(QString(), m_activeBox);

    buildLayout(group, QStringLiteral("Button5"), QStringLiteral("Button4"));
    cancelButton()->setText(QStringLiteral("Выход"));
    setInitialFocus(m_captionEdit);
    setupWindow(true);
}

void TForm58::openForAdding() {
    // Tag 0 makes save add. A new role starts ticked active.
    Tag = 0;
    m_nameEdit->clear();
    m_captionEdit->clear();
    m_activeBox->setChecked(true);
}

void TForm58::openForEditing(const Dataset& roles) {
    // Tag 1 makes save change the role with m_roleId; any nonzero b_active ticks the box.
    Tag = 1;
    m_roleId = roles.field(QStringLiteral("id")).asInteger();
    m_captionEdit->setText(trimmedField(roles, "s_caption"));
    m_nameEdit->setText(trimmedField(roles, "s_name"));
    m_activeBox->setChecked(roles.field(QStringLiteral("b_active")).asInteger() != 0);
}

// The list reopens the roles itself.
bool TForm58::save() {
    // save returns false when either the system name or the caption is empty.
    if (!behaviours::allFilled({m_nameEdit->text(), m_captionEdit->text()})) return false;
    const reference::Role role{m_nameEdit->text(), m_captionEdit->text(), m_activeBox->isChecked()};
    // shown reports a refusal and yields whether the write succeeded; the id of the added role is
    // not kept.
    if (Tag == 0) return shown(reference::addRole(DataModule6->ADO_DB, role).outcome);
    return shown(reference::changeRole(DataModule6->ADO_DB, m_roleId, role));
}
