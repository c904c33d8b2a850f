/*
 * Two windows over operation types. TForm8 shows the shared operation_type list in two modes. In
 * ordinary work from the menu, its edit button opens TForm9 on the current row. In pick mode,
 * entered through pickType, the same button or a double click stores the current type in m_picked
 * and closes the list. TForm9 adds a type (Tag 1) or changes the one the list stood on (Tag 2),
 * and reloads the list after a successful save. Each entry point opens the shared dataset before
 * its modal loop and closes it afterwards.
 */
#include "reference/operations.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

TForm8::TForm8(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Операции"));
    grid()->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Операции"), 220},
                        {QStringLiteral("s_description"), QStringLiteral("Описание"), 320}});
    grid()->setMinimumSize(580, 360);
    buildLayout();
    installSearch(
        [](const QString& t) {
            // The search matches captions that start with the typed text: "св" becomes s_caption
            // like 'св%'.
            return QStringLiteral("s_caption like '") + t + QStringLiteral("%'");
        },
        behaviours::SearchKeys::ConsumeAll);
    onClicked(addButton(), this, [this] { addType(); });
    onClicked(editButton(), this, [this] { editOrPick(); });
    onClicked(deleteButton(), this, [this] { deleteType(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editOrPick(); }));
    setupWindow(false);
    // No close box: the list is left through "Выход" (or Esc).
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setListDataset(&DataModule6->operation_type);
}

void TForm8::showFromMenu() {
    openForWork();
    // A type pick leaves the search box hidden.
    searchEdit()->show();
    DataModule6->operation_type.open();
    showModal();
    DataModule6->operation_type.close();
}

std::optional<TForm8::OperationType> TForm8::pickType(int callerTag) {
    Dataset& types = DataModule6->operation_type;
    // Cleared first, so a list left without choosing returns nothing rather than the previous
    // pick.
    m_picked.reset();
    types.open();
    pickFor(callerTag);
    // Returns after editOrPick has accepted or the user has left; m_picked then holds the choice
    // or stays empty.
    showModal();
    // As the plant's list has always been left after a pick: no default button and no search
    // box until it is opened again.
    editButton()->setDefault(false);
    searchEdit()->hide();
    types.close();
    return m_picked;
}

void TForm8::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    // In pick mode the search box is hidden, so focus stays where the list put it.
    if (searchEdit()->isVisible()) searchEdit()->setFocus();
}

void TForm8::addType() {
    Form9->openForAdding();
    Form9->showModal();
}

void TForm8::editOrPick() {
    Dataset& list = DataModule6->operation_type;
    // A non-zero Tag means a pick. With an empty list it still closes, with m_picked left empty,
    // and the caption is stored trimmed.
    if (Tag != 0) {
        if (!list.isEmpty())
            m_picked = OperationType{int(list.field(QStringLiteral("id")).asInteger()),
                                     list.field(QStringLiteral("s_caption")).asString().trimmed()};
        accept();
        return;
    }
    if (list.isEmpty()) return;
    // The row number is kept because the editor's save closes and reopens the list. It is put back
    // only when the list still has rows.
    const int recNo = list.recNo();
    Form9->openForEditing(list);
    Form9->showModal();
    if (list.recordCount() > 0) list.setRecNo(recNo);
}

void TForm8::deleteType() {
    // deleteCurrent hands the current row's id to the deletion below.
    behaviours::deleteCurrent(DataModule6->operation_type, [](qint64 id) {
        return reference::deleteOperationType(DataModule6->ADO_DB, id);
    });
}

TForm9::TForm9(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение оераций"));
    auto* fields = new QWidget(this);
    m_captionEdit = new QLineEdit(fields);
    m_captionEdit->setObjectName(QStringLiteral("Edit1"));
    m_captionEdit->setMinimumWidth(320);
    m_descriptionEdit = new QLineEdit(fields);
    m_descriptionEdit->setObjectName(QStringLiteral("Edit2"));
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Операция"), m_captionEdit);
    form->addRow(QStringLiteral("Описание"), m_descriptionEdit);
    buildLayout(fields, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_captionEdit);
    setupWindow(false);
}

void TForm9::openForAdding() {
    Tag = 1;
    // Adding clears only the caption; m_typeId 0 is unused by an add.
    m_typeId = 0;
    m_captionEdit->clear();
}

void TForm9::openForEditing(const Dataset& types) {
    // save treats every Tag other than 1 as a change of m_typeId.
    Tag = 2;
    m_typeId = types.field(QStringLiteral("id")).asInteger();
    m_captionEdit->setText(types.field(QStringLiteral("s_caption")).asString().trimmed());
    m_descriptionEdit->setText(types.field(QStringLiteral("s_description")).asString().trimmed());
}

bool TForm9::save() {
    if (!behaviours::allFilled({m_captionEdit->text()})) return false;
    const reference::OperationType type{m_captionEdit->text(), m_descriptionEdit->text()};
    const Outcome o = Tag == 1
                          ? reference::addOperationType(DataModule6->ADO_DB, type).outcome
                          : reference::changeOperationType(DataModule6->ADO_DB, m_typeId, type);
    if (!shown(o)) return false;
    // Reloading puts the new or changed type into the list the window was opened from.
    Dataset& list = DataModule6->operation_type;
    list.close();
    list.open();
    return true;
}
