/*
 * Keeps the list of technological processes and the editor for one process with its operations.
 * TForm4 shows the shared proc_tech dataset with search and title sorting, and hands adding and
 * editing to Form33. TForm33 edits the header (caption, product and material) and writes it
 * through reference::addProcess or changeProcess. It also lists the process's operations from the
 * shared operation dataset, with a summed piece-rate total in m_total. Tag sets the mode: 2 in the
 * list means item mode; in the editor, 1 or 11 means an unsaved new process and 0 an existing one.
 * For a new process the operation buttons stay disabled until saveHeader has written the header
 * and taken the new id.
 */
#include "reference/processes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/items.h"
#include "reference/lookups.h"
#include "reference/operation_editor.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"

namespace {

const QString processDeleteQuestion =
    QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?");
// Header title; showProcessNumber appends the number once the process has one and leaves the title
// bare while m_processId is 0.
const QString processCaption = QStringLiteral("Техпроцесс № ");

// The pick numbers the item lists know the process editor by.
constexpr int productPick = 33;
// The material number is registered with both item lists, TForm3 and TForm303, so a pick from
// either one lands in the same handler.
constexpr int materialPick = 3;

// Item query of the pickers: every item but the service row, narrowed by the condition.
QString itemSql(const QString& where) {
    // The condition is appended after "where" as it stands, so it must be a complete SQL
    // predicate. tp_cnt counts the processes an item already has. The left join to proc_tech
    // repeats an item once for each process it has, bringing that process's material in id_gds and
    // s_caption_gds.
    return QStringLiteral(
               "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as "
               "s_type, n.s_caption as s_nom, s_identification,(select count(pt.id) from  "
               "mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, "
               "pt2.id_gds, ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items "
               "ii left join cmn_inventory_items.ii_type it on ii.id_type = it.id left join "
               "cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m "
               "on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
               "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on "
               "ii2.id=pt2.id_gds where ") +
           where;
}

}  // namespace

// ---- TForm4 ----

TForm4::TForm4(QWidget* parent) : ListForm(DataModule6->ADO_DB, parent) {
    setWindowTitle(QStringLiteral("Техпроцессы (4)"));
    grid()->setColumns({{QStringLiteral("id"), QStringLiteral("Номер"), 60},
                        {QStringLiteral("s_ii"), QStringLiteral("Изделие"), 200},
                        {QStringLiteral("s_gds"), QStringLiteral("Материал"), 200},
                        {QStringLiteral("s_caption"), QStringLiteral("Наименование"), 220},
                        {QStringLiteral("full_price"), QStringLiteral("Цена"), 80}});
    grid()->setMinimumSize(800, 400);
    // The list works on the shared proc_tech dataset, which TForm33::saveHeader also closes and
    // reopens after writing.
    setListDataset(&DataModule6->proc_tech);
    addButton()->setDefault(true);
    buildLayout();
    // Typed text becomes a prefix match on the product name: "Ст" gives the filter s_ii like
    // 'Ст%'.
    installSearch(
        [](const QString& t) { return QStringLiteral("s_ii like '") + t + QStringLiteral("%'"); },
        behaviours::SearchKeys::ConsumeAll);
    // Each sortable title has two orders that clicks switch between. Ties are broken by s_ii and
    // id, so rows with equal values keep a fixed order.
    behaviours::installTitleSort(
        grid(),
        {{QStringLiteral("id"), {QStringLiteral("id DESC, s_ii ASC"), QStringLiteral("id ASC")}},
         {QStringLiteral("s_ii"),
          {QStringLiteral("s_ii DESC, id ASC"), QStringLiteral("s_ii ASC")}},
         {QStringLiteral("s_caption"),
          {QStringLiteral("s_caption DESC, s_ii, id ASC"), QStringLiteral("s_caption  ASC")}},
         {QStringLiteral("full_price"),
          {QStringLiteral("full_price DESC, s_ii, id ASC"),
           QStringLiteral("full_price, s_ii, id ASC")}}});

    onClicked(addButton(), this, [this] { addProcess(); });
    onClicked(editButton(), this, [this] { editProcess(); });
    onClicked(deleteButton(), this, [this] { deleteProcess(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editProcess(); }));
    // The column "ТП" of the item list: the processes of one item, new ones for that item.
    TForm3::registerProcessViewer(
        [this](qint64 itemId, const QString& marka) { showForItem(itemId, marka); });
    setupWindow(false);
}

// The list is open only while the window is shown; showModal blocks until the window closes, and
// the dataset is closed after that.
void TForm4::showFromMenu() {
    openForWork();
    DataModule6->proc_tech.open();
    showModal();
    DataModule6->proc_tech.close();
}

void TForm4::showForItem(qint64 itemId, const QString& itemCaption) {
    m_itemId = int(itemId);
    m_itemCaption = itemCaption;
    // Tag 2 is the item mode that addProcess reads. The scope guard puts Tag back to 0 when
    // showModal returns or throws, so a later opening from the menu adds processes with no preset
    // item.
    Tag = 2;
    const auto back = qScopeGuard([this] { Tag = 0; });
    showModal();
}

void TForm4::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (searchEdit()->isVisible()) searchEdit()->setFocus();
    // The shared list may have been reopened or filtered elsewhere meanwhile.
    if (!searchEdit()->text().trimmed().isEmpty())
        emit searchEdit()->textChanged(searchEdit()->text());
}

void TForm4::addProcess() {
    searchEdit()->clear();
    // In item mode the new process is preset to that item; otherwise the editor starts with no
    // product.
    if (Tag == 2)
        Form33->showForNewProcess(m_itemId, m_itemCaption);
    else
        Form33->showForNewProcess();
}

void TForm4::editProcess() {
    Dataset& list = DataModule6->proc_tech;
    if (list.isEmpty()) return;
    // The row number is taken before the editor opens, because saving there closes and reopens
    // proc_tech. reopenAt then puts the cursor back on that position, for example row 5 again.
    const int recNo = list.recNo();
    searchEdit()->clear();
    Form33->showForProcess(list);
    behaviours::reopenAt(list, recNo);
}

void TForm4::deleteProcess() {
    // The database removes or refuses the operations of the process.
    behaviours::deleteCurrent(
        DataModule6->proc_tech,
        [](qint64 id) { return reference::deleteProcess(DataModule6->ADO_DB, id); },
        processDeleteQuestion);
}

// ---- TForm33 ----

TForm33::TForm33(QWidget* parent) : FormBase(parent), m_total(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Список операций (33)"));
    m_total.setObjectName(QStringLiteral("full_price"));
    // The total sums the operation prices of the process bound to :id_pt. openOperations sets that
    // parameter, and reopenTotal reruns the sum after operations change.
    m_total.setSql(
        QStringLiteral("select sum(o.price) as full_price from mnf_operation.operation o where "
                       "o.id_proc_tech = :id_pt"));

    // The builders run before connectSignals and registerPickers, which use the widgets the
    // builders create.
    buildHeader();
    buildOperationsGrid();
    QLayout* buttons = buildButtons();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_operationsGrid);
    layout->addLayout(buttons);

    connectSignals();
    registerPickers();
    setupWindow(true);
}

// "Техпроцесс № N": the caption, the product and the material it starts from, and the total of
// the piece rates beside the header's own "Сохранить".
void TForm33::buildHeader() {
    m_header = new QGroupBox(processCaption, this);
    m_header->setObjectName(QStringLiteral("GroupBox1"));
    m_captionEdit = new QLineEdit(m_header);
    m_captionEdit->setObjectName(QStringLiteral("Edit3"));
    m_productRow = new PickerRow(QStringLiteral("Edit2"), QStringLiteral("Button5"), m_header);
    m_materialRow = new PickerRow(QStringLiteral("Edit4"), QStringLiteral("Button7"), m_header);
    // Only the pickers fill these two boxes; they are shown greyed, as always.
    for (PickerRow* row : {m_productRow, m_materialRow}) row->edit()->setEnabled(false);
    m_totalText = new DbText(m_header);
    m_totalText->setObjectName(QStringLiteral("DBText1"));
    // The total text follows full_price of m_total, so it changes each time m_total is reopened.
    m_totalText->setDataSource(&m_total, QStringLiteral("full_price"));
    m_saveButton = namedButton("Button6", QStringLiteral("Сохранить"), m_header);

    auto* header = new QGridLayout(m_header);
    header->addWidget(new QLabel(QStringLiteral("Наименование ТП:"), m_header), 0, 0);
    header->addWidget(m_captionEdit, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Изделие:"), m_header), 1, 0);
    header->addWidget(m_productRow, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Исходный ТМЦ:"), m_header), 2, 0);
    header->addWidget(m_materialRow, 2, 1);
    header->addWidget(new QLabel(QStringLiteral("Итого:"), m_header), 3, 0);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(m_totalText, 1);
    totalRow->addWidget(m_saveButton);
    header->addLayout(totalRow, 3, 1);
}

void TForm33::buildOperationsGrid() {
    m_operationsGrid = new DbGrid(this);
    m_operationsGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_operationsGrid->setColumns({{QStringLiteral("orderby"), QStringLiteral("Номер п.п."), 80},
                                  {QStringLiteral("s_type"), QStringLiteral("Операция"), 220},
                                  {QStringLiteral("s_state"), QStringLiteral("Результат"), 160},
                                  {QStringLiteral("price"), QStringLiteral("Цена"), 80}});
    // The grid shows the shared operation dataset, whose parameter openOperations and saveHeader
    // set.
    m_operationsGrid->setDataset(&DataModule6->operation);
    m_operationsGrid->setMinimumSize(600, 300);
}

// The operations' buttons on the left, leaving the window on the right.
QLayout* TForm33::buildButtons() {
    m_addButton = namedButton("Button1", QStringLiteral("Добавить"), this);
    m_editButton = namedButton("Button2", QStringLiteral("Изменить"), this);
    m_deleteButton = namedButton("Button3", QStringLiteral("Удалить"), this);
    m_saveCloseButton = namedButton("Button4", QStringLiteral("Сохранить и выйти"), this);
    m_cancelButton = namedButton("Button8", QStringLiteral("Отмена"), this);
    m_addButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_addButton, m_editButton, m_deleteButton}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_saveCloseButton);
    buttons->addWidget(m_cancelButton);
    return buttons;
}

void TForm33::connectSignals() {
    // Cancel leaves without writing the header.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    onClicked(m_addButton, this, [this] { addOperation(); });
    onClicked(m_editButton, this, [this] { editOperation(); });
    onClicked(m_deleteButton, this, [this] { deleteOperation(); });
    onClicked(m_saveCloseButton, this, [this] { saveAndClose(); });
    onClicked(m_productRow->button(), this, [this] { pickProduct(); });
    onClicked(m_saveButton, this, [this] { saveHeader(); });
    onClicked(m_materialRow->button(), this, [this] { pickMaterial(); });
    connect(m_operationsGrid, &DbGrid::rowDoubleClicked, this, guard([this] { editOperation(); }));
}

// The item lists hand the picked product and material back here.
void TForm33::registerPickers() {
    // Picking a product also puts its marka into the caption, so the caption starts as the product
    // name and can still be edited afterwards.
    TForm3::registerPick(productPick, [this](const Dataset& item) {
        const QString marka = item.field(QStringLiteral("marka")).asString().trimmed();
        m_productRow->setText(marka);
        m_captionEdit->setText(marka);
        // The ids are held as int, and 0 means nothing has been picked yet; addOperation checks
        // both ids.
        m_productId = int(item.field(QStringLiteral("id")).asInteger());
    });
    const ItemPickHandBack material = [this](const Dataset& item) {
        m_materialRow->setText(item.field(QStringLiteral("marka")).asString().trimmed());
        m_materialId = int(item.field(QStringLiteral("id")).asInteger());
    };
    TForm3::registerPick(materialPick, material);
    TForm303::registerPick(materialPick, material);
}

// Each dataset is closed before its parameter changes, so the new id takes effect when it opens. A
// new process opens both with id 0.
void TForm33::openOperations(int processId) {
    m_total.close();
    m_total.setParam(QStringLiteral("id_pt"), processId);
    m_total.open();
    Dataset& operations = DataModule6->operation;
    operations.close();
    operations.setParam(QStringLiteral("id_proc_tech"), processId);
    operations.open();
}

void TForm33::closeOperations() {
    DataModule6->operation.close();
    m_total.close();
}

void TForm33::setOperationButtonsEnabled(bool enabled) {
    // Save-and-close is switched along with the operation buttons, so while it is off the header's
    // own "Сохранить" is the button that writes a new process.
    for (QPushButton* b : {m_addButton, m_editButton, m_deleteButton, m_saveCloseButton})
        b->setEnabled(enabled);
}

void TForm33::showProcessNumber() {
    // For example, m_processId 125 gives "Техпроцесс № 125".
    m_header->setTitle(m_processId == 0 ? processCaption
                                        : processCaption + QString::number(m_processId));
}

void TForm33::showForNewProcess(int itemId, const QString& itemCaption) {
    // Whichever way the window closes, the guard closes the operations and the total once
    // showModal returns.
    const auto release = qScopeGuard([this] { closeOperations(); });
    // Tag 11 when an item is given (pickMaterial then uses the other list and condition),
    // otherwise 1; in both cases saveHeader adds instead of changing.
    Tag = itemId != 0 ? 11 : 1;
    openOperations(0);
    // Operations can be added only once the header is saved.
    setOperationButtonsEnabled(false);
    // The ids are reset after openOperations(0), so none of the previous process's values carry
    // over.
    m_processId = 0;
    m_productId = itemId;
    m_materialId = 0;
    m_productRow->setText(itemCaption);
    // With a preset item all three count as that item's name, as the plant has always had it;
    // a new process is written whatever they hold.
    m_savedProduct = m_savedCaption = m_savedMaterial = itemCaption;
    showProcessNumber();
    m_captionEdit->clear();
    m_materialRow->clear();
    showModal();
}

void TForm33::showForProcess(const Dataset& processes) {
    const auto release = qScopeGuard([this] { closeOperations(); });
    // Tag 0 makes saveHeader change the process with m_processId rather than add one.
    Tag = 0;
    setOperationButtonsEnabled(true);
    // All ids and texts come from the row the process list stands on.
    m_processId = int(processes.field(QStringLiteral("id")).asInteger());
    m_productId = int(processes.field(QStringLiteral("id_inventory_items")).asInteger());
    m_materialId = int(processes.field(QStringLiteral("id_gds")).asInteger());
    openOperations(m_processId);
    showProcessNumber();
    // The saved texts are trimmed, like the texts put into the boxes, so an untouched header
    // compares equal and saveHeader returns without asking.
    m_savedProduct = processes.field(QStringLiteral("s_ii")).asString().trimmed();
    m_savedCaption = processes.field(QStringLiteral("s_caption")).asString().trimmed();
    m_savedMaterial = processes.field(QStringLiteral("s_gds")).asString().trimmed();
    m_productRow->setText(m_savedProduct);
    m_captionEdit->setText(m_savedCaption);
    m_materialRow->setText(m_savedMaterial);
    showModal();
}

void TForm33::reopenTotal() {
    // The sum is rerun with the :id_pt already set, so it picks up operations added, edited or
    // deleted.
    m_total.close();
    m_total.open();
}

void TForm33::pickProduct() {
    // Form3 opens its list with this query and hands the chosen row to the productPick handler
    // from registerPickers.
    Form3->pickItem(productPick, itemSql(QStringLiteral("ii.id_type <> 0 and ii.id<>0")));
}

void TForm33::pickMaterial() {
    // A process made for a chosen item starts from a raw material or a blank only.
    if (Tag == 11)
        Form303->pickItem(
            materialPick,
            itemSql(QStringLiteral("ii.id_type <> 1 and ii.id_type <> 3 and ii.id<>0")));
    else
        Form3->pickItem(materialPick, itemSql(QStringLiteral("ii.id_type <> -1 and ii.id<>0")));
}

void TForm33::saveHeader() {
    Dataset& list = DataModule6->proc_tech;
    const int recNo = list.recNo();
    // On every return path the guard puts proc_tech back on the starting row if it still has rows;
    // the reopen below would otherwise move it.
    const auto keepPlace = qScopeGuard([&list, recNo] {
        if (list.isOpen() && !list.isEmpty()) list.setRecNo(recNo);
    });
    const QString product = m_productRow->text(), caption = m_captionEdit->text(),
                  material = m_materialRow->text();
    const bool allEmpty = product.isEmpty() && caption.isEmpty() && material.isEmpty();
    // An existing process with unchanged texts returns quietly. A new one (m_processId 0) always
    // counts as changed, so it goes on unless all three boxes are empty.
    const bool changed = product != m_savedProduct || caption != m_savedCaption ||
                         material != m_savedMaterial || m_processId == 0;
    if (allEmpty || !changed) return;
    // Blank-only text counts as empty here, though not in allEmpty above. For example, a caption
    // of spaces reaches this error.
    if (product.trimmed().isEmpty() || caption.trimmed().isEmpty() ||
        material.trimmed().isEmpty()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены."));
        return;
    }
    if (!Messages::question(QStringLiteral("Сохраннение"), QStringLiteral("Сохранить изменения?")))
        return;
    const reference::Process process{caption, m_productId, m_materialId};
    // Tag 1 or 11 adds the process and takes its new id. Tag then becomes 0, so a second save
    // changes the same process rather than adding another.
    if (Tag == 1 || Tag == 11) {
        const Result<qint64> added = reference::addProcess(DataModule6->ADO_DB, process);
        if (!shown(added.outcome)) return;
        m_processId = int(added.value);
        showProcessNumber();
        // The operation dataset gets the new id now, so its next reopen reads this process's
        // operations.
        DataModule6->operation.setParam(QStringLiteral("id_proc_tech"), m_processId);
        Tag = 0;
    } else if (!shown(reference::changeProcess(DataModule6->ADO_DB, m_processId, process))) {
        return;
    }
    // Taken over only once written, so a failed save can be repeated.
    m_savedProduct = product;
    m_savedCaption = caption;
    m_savedMaterial = material;
    // proc_tech is reopened so the list shows the new or changed row; keepPlace then restores the
    // row number.
    list.close();
    list.open();
    setOperationButtonsEnabled(true);
}

void TForm33::saveAndClose() {
    saveHeader();
    accept();
}

void TForm33::addOperation() {
    // Both ids must be set. The operation editor receives the process and the product.
    if (m_productId == 0 || m_materialId == 0) {
        Messages::error(QStringLiteral("Необходимо выбрать изделие и материал."));
        return;
    }
    Form10->openForAdding(m_processId, m_productId);
    Form10->showModal();
    // The total is rerun whether or not the editor saved.
    reopenTotal();
}

void TForm33::editOperation() {
    Dataset& operations = DataModule6->operation;
    if (operations.isEmpty()) return;
    const int recNo = operations.recNo();
    Form10->openForEditing(operations, m_productId);
    Form10->showModal();
    // The row is restored only if the operations are still open and not empty after the editor
    // closes.
    if (operations.isOpen() && !operations.isEmpty()) operations.setRecNo(recNo);
    reopenTotal();
}

void TForm33::deleteOperation() {
    behaviours::deleteCurrent(
        DataModule6->operation,
        [](qint64 id) { return reference::deleteOperation(DataModule6->ADO_DB, id); },
        processDeleteQuestion);
    // The total is refreshed whatever the answer.
    reopenTotal();
}
