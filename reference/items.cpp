/*
 * Builds the item windows: the shared item list (ТМЦ (3)), its edit form (Ведение (7)) and a
 * reduced picker (TForm303) over its own query. Either list can open in pick mode with a caller
 * number in Tag; choosing a row runs the hand-back that caller registered earlier through
 * registerPick, then closes the list. The shared list and the item edit form both work on
 * DataModule6->inventory_items: after a save the edit form reopens that dataset at the same record
 * and sort, and the list then puts the cursor back on the row it stood on.
 */
#include "reference/items.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QShowEvent>

#include "app/forms.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/SqlParams.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"

namespace {

// Default order of both item lists: by name, then by kind of nomenclature. openList applies it on
// every opening.
const QString defaultSort = QStringLiteral("marka, s_nom ASC");

// Hand-backs of the shared item list. This is a function-local static, so it is created on first
// use and shared by every TForm3.
PickRegistry<ItemPickHandBack>& form3Picks() {
    static PickRegistry<ItemPickHandBack> picks;
    return picks;
}

// Hand-backs of TForm303. They are kept apart from the TForm3 ones, so the same caller number can
// mean different things in the two lists.
PickRegistry<ItemPickHandBack>& form303Picks() {
    static PickRegistry<ItemPickHandBack> picks;
    return picks;
}

// Process viewer set by registerProcessViewer. It stays empty until then, and showProcesses skips
// the call while it is empty.
std::function<void(qint64, const QString&)>& processViewer() {
    static std::function<void(qint64, const QString&)> viewer;
    return viewer;
}

// Runs the hand-back registered for the list's Tag with the list standing on its current
// record; true when there was one. The list stands on the same record number afterwards.
bool handBack(const PickRegistry<ItemPickHandBack>& picks, int tag, Dataset& list) {
    // A Tag nobody registered gives false, and the caller then leaves the window open.
    const ItemPickHandBack* registered = picks.find(tag);
    if (!registered) return false;
    // The hand-back may move the cursor while it reads the record. Saving the number first puts
    // the list back where the user left it.
    const int recNo = list.recNo();
    (*registered)(list);
    list.setRecNo(recNo);
    return true;
}

// Both item lists sort the same two columns.
void installItemTitleSort(DbGrid* grid) {
    // Each title gets a pair of orders, the descending one first. For "marka" the second is the
    // default order. For "s_nom" it is the kind, then the name.
    behaviours::installTitleSort(
        grid, {{QStringLiteral("marka"), {QStringLiteral("marka DESC, s_nom ASC"), defaultSort}},
               {QStringLiteral("s_nom"),
                {QStringLiteral("s_nom DESC, marka ASC"), QStringLiteral("s_nom, marka ASC")}}});
}

// The key of a lookup box the item needs; none when nobody chose from the box (the item
// action refuses that, naming the box).
std::optional<qint64> chosenKey(const DbLookupCombo* box) {
    // Examples: an unset box gives an invalid key and so nullopt; a key of 5 gives 5. Unlike
    // lookupKey, a 0 or negative key is passed through here rather than turned into 0.
    const QVariant key = box->keyValue();
    bool ok = false;
    const qint64 id = key.isValid() ? key.toLongLong(&ok) : 0;
    if (!ok) return std::nullopt;
    return id;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm3::TForm3(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent), m_processCount(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("ТМЦ (3)"));
    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    exitButton()->setObjectName(QStringLiteral("Button8"));
    m_processCount.setObjectName(QStringLiteral("pt_cnt"));
    // The count is parameterised by item id (:id_ii). pickCurrent fills it in for each Tag 44
    // pick.
    m_processCount.setSql(
        QStringLiteral("select count(*) as cnt from mnf_proc_tech.proc_tech pt where "
                       "pt.id_inventory_items = :id_ii"));

    // "tp_cnt" stays last on purpose. pickItem switches off the cell button of the last column to
    // hide the way into the processes.
    grid()->setColumns({{QStringLiteral("marka"), QStringLiteral("Наименование")},
                        {QStringLiteral("s_nom"), QStringLiteral("Вид номенклатуры")},
                        {QStringLiteral("cost_price"), QStringLiteral("Себес.")},
                        {QStringLiteral("s_identification"), QStringLiteral("Ед. изм.")},
                        {QStringLiteral("width"), QStringLiteral("Длина")},
                        {QStringLiteral("thick"), QStringLiteral("Толщина")},
                        {QStringLiteral("massa_kg"), QStringLiteral("Масса")},
                        {QStringLiteral("massa"), QStringLiteral("Расх. МТР")},
                        {QStringLiteral("s_ral"), QStringLiteral("Краска")},
                        {QStringLiteral("ral_cons"), QStringLiteral("Расх. кр.")},
                        {QStringLiteral("s_type"), QStringLiteral("Тип ТМЦ")},
                        {QStringLiteral("tp_cnt"), QStringLiteral("ТП"), -1, true}});
    setListDataset(&DataModule6->inventory_items);
    // The grid's history is keyed by the item table's "id".
    grid()->setHistorySource(
        {QStringLiteral("cmn_inventory_items.inventory_items"), QStringLiteral("id")});
    editButton()->setDefault(true);

    // The search of this list differs from the common one (an erased search keeps only items
    // with a process), so only the arrows come from the shared behaviour.
    connect(searchEdit(), &QLineEdit::textChanged, this,
            guard([this](const QString& t) { search(t); }));
    // The shared behaviour only handles the arrow keys here. The filtering itself runs through
    // search(), connected just above.
    behaviours::installSearchArrows(
        searchEdit(), [this] { return listDataset(); }, behaviours::SearchKeys::ArrowsOnly);
    installItemTitleSort(grid());

    onClicked(addButton(), this, [this] { addItem(); });
    onClicked(editButton(), this, [this] { editOrPick(); });
    onClicked(deleteButton(), this, [this] { deleteItem(); });
    // A double click behaves like "Изменить"/"Выбрать": it edits in ordinary work and picks in
    // pick mode.
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { editOrPick(); }));
    connect(grid(), &DbGrid::cellButtonClicked, this, guard([this](const QString& field) {
                // Only the process count column's button opens the processes. Buttons on other
                // fields are ignored.
                if (field == QLatin1String("tp_cnt")) showProcesses();
            }));

    // Twelve columns: room for all of them without scrolling sideways.
    grid()->setMinimumSize(1160, 520);
    buildLayout();
    setupWindow(false);
}

Dataset& TForm3::items() const { return DataModule6->inventory_items; }

void TForm3::registerPick(int callerTag, ItemPickHandBack handBack) {
    form3Picks().set(callerTag, std::move(handBack));
}

void TForm3::registerProcessViewer(std::function<void(qint64, const QString&)> viewer) {
    processViewer() = std::move(viewer);
}

void TForm3::showFromMenu() {
    // openForWork prepares the ordinary mode before the modal loop. Closing the dataset afterwards
    // frees the shared list, which done() has already closed once.
    openForWork();
    showModal();
    items().close();
}

void TForm3::pickItem(int callerTag, const QString& itemSql, const QString& filter,
                      bool withProcessViewer) {
    Dataset& list = items();
    // The query and the columns are captured before anything changes, so the restore guard can put
    // them back even if opening the pick query throws.
    const QString savedSql = list.sql();
    const QList<GridColumn> savedColumns = grid()->columns();
    // The guard runs on every exit, including exceptions. It restores the columns, goes back to
    // ordinary work, drops the filter, closes the list and restores its query. The list is left
    // closed, so the next opening runs the original SQL.
    const auto restore = qScopeGuard([&] {
        grid()->setColumns(savedColumns);
        openForWork();
        list.setFiltered(false);
        list.close();
        list.setSql(savedSql);
    });
    pickFor(callerTag);
    // The list is closed before the query changes, so the open below runs the caller's SQL.
    list.close();
    list.setSql(itemSql);
    if (!filter.isEmpty()) {
        list.setFilter(filter);
        list.setFiltered(true);
    }
    list.open();
    // Example: a login without reference editing right always loses the button, even when the
    // caller asks for the viewer. A copy of the saved columns is changed, so the restore guard
    // still has the originals.
    if (!withProcessViewer || !m_referenceEditing) {
        QList<GridColumn> columns = savedColumns;
        if (!columns.isEmpty()) columns.last().cellButton = false;
        grid()->setColumns(columns);
    }
    showModal();
}

void TForm3::showKind(qint64 kindId) {
    Dataset& list = items();
    // The release runs after the modal loop: the list closes and loses the kind filter, even when
    // showing failed.
    const auto release = qScopeGuard([&list] {
        list.close();
        list.setFiltered(false);
        list.setFilter(QString());
    });
    list.open();
    // Example: kindId 12 filters to "id_nom=12".
    list.setFilter(QStringLiteral("id_nom=") + QString::number(kindId));
    list.setFiltered(true);
    // The list keeps its Tag: from here it is used as from the menu, or as the pick caller
    // left it.
    m_presetKind = int(kindId);
    showModal();
}

void TForm3::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    // The list opens only when the program shows the window, not when the window system shows it
    // again, for example after a restore. guarded keeps a failing open from escaping the event
    // handler.
    if (!event->spontaneous()) guarded([this] { openList(); });
}

void TForm3::openList() {
    items().open();
    // The sort is set after the open, so every opening starts in the default order whatever the
    // title clicks did before.
    items().setSort(defaultSort);
    // The focus is only set when the search box is part of the window.
    if (searchEdit()->isVisibleTo(this)) searchEdit()->setFocus();
}

void TForm3::done(int result) {
    items().close();
    // -1 means no kind preset, so the next "Добавить" outside showKind offers none.
    m_presetKind = -1;
    ListForm::done(result);
}

void TForm3::search(const QString& text) {
    Dataset& ds = items();
    // An emptied box only sets the filter text. Whether filtering is on stays as the last search
    // left it.
    if (text.isEmpty()) {
        // The switch stays as it was: after an erased search only items with a process remain.
        ds.setFilter(QStringLiteral("tp_cnt>0"));
        return;
    }
    // The typed text is escaped before it goes into the quoted like patterns.
    const QString t = sqlparams::escape(text);
    // Filtering is switched off before the new text and on again after it, so the new filter is
    // applied afresh.
    ds.setFiltered(false);
    ds.setFilter(QStringLiteral("tp_cnt>0 and marka like '%") + t +
                 QStringLiteral("%' or s_nom like '%") + t + QStringLiteral("%'"));
    ds.setFiltered(true);
}

void TForm3::addItem() {
    // The edit form's save reopens the dataset. The remembered record number puts the cursor back,
    // but only while the list is still open and has rows.
    const int recNo = items().recNo();
    // m_presetKind is -1 or the kind of showKind. TForm7 treats -1 and 0 as no kind.
    Form7->openForAdding(m_presetKind);
    Form7->showModal();
    if (items().isOpen() && !items().isEmpty()) items().setRecNo(recNo);
}

void TForm3::editItem() {
    Dataset& ds = items();
    const int recNo = ds.recNo();
    // The edit form reads the fields of the record the list stands on.
    Form7->openForEditing(ds);
    Form7->showModal();
    if (ds.isOpen() && !ds.isEmpty()) ds.setRecNo(recNo);
}

void TForm3::editOrPick() {
    // A closed or empty list does nothing, in both modes.
    if (!items().isOpen() || items().isEmpty()) return;
    // Tag 0 is ordinary work. Any other Tag is the number of the caller that picks.
    if (Tag == 0)
        editItem();
    else
        pickCurrent();
}

void TForm3::pickCurrent() {
    Dataset& ds = items();
    // Without a registered hand-back, the click neither checks anything nor closes the window.
    if (!form3Picks().find(Tag)) return;
    if (Tag == 44) {
        // A request line needs a process to make the item by.
        m_processCount.setParam(QStringLiteral("id_ii"),
                                ds.field(QStringLiteral("id")).asInteger());
        // The release closes the count query on every path, including the early return on no
        // process.
        const auto release = qScopeGuard([this] { m_processCount.close(); });
        m_processCount.open();
        // A count of 0 refuses the pick and keeps the window open, so the user can choose another
        // item.
        if (m_processCount.field(QStringLiteral("cnt")).asInteger() == 0) {
            Messages::error(QStringLiteral("Техпроцесс не найден!"));
            return;
        }
    }
    // accept() only follows a hand-back that actually ran.
    if (handBack(form3Picks(), Tag, ds)) accept();
}

void TForm3::deleteItem() {
    behaviours::deleteCurrent(
        items(), [](qint64 id) { return reference::deleteItem(DataModule6->ADO_DB, id); });
}

void TForm3::showProcesses() {
    Dataset& ds = items();
    // Without the right, or on an empty list, the button does nothing.
    if (!m_referenceEditing || !ds.isOpen() || ds.isEmpty()) return;
    const qint64 id = ds.field(QStringLiteral("id")).asInteger();
    const QString marka = ds.field(QStringLiteral("marka")).asString();
    Dataset& pt = DataModule6->proc_tech;
    // The release closes proc_tech and drops its filter after the viewer returns, or if it throws.
    const auto release = qScopeGuard([&pt] {
        pt.close();
        pt.setFiltered(false);
    });
    // Example: item 57 filters proc_tech to "id_inventory_items=57" before it is opened for the
    // viewer.
    pt.setFilter(QStringLiteral("id_inventory_items=") + QString::number(id));
    pt.setFiltered(true);
    pt.open();
    // The item's name goes to the viewer together with its id.
    if (processViewer()) processViewer()(id, marka);
}

// ---------------------------------------------------------------------------------------------

TForm7::TForm7(QWidget* parent)
    : EditForm(parent),
      m_kinds(&DataModule6->ADO_DB, this),
      m_types(&DataModule6->ADO_DB, this),
      m_units(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение (7)"));
    m_kinds.setObjectName(QStringLiteral("nomenclature"));
    // Kinds are listed by name. The kind box shows "s_caption" and keeps "id".
    m_kinds.setSql(
        QStringLiteral("select * from cmn_inventory_items.nomenclature order by s_caption"));
    m_types.setObjectName(QStringLiteral("operation_state"));
    m_types.setSql(QStringLiteral("select * from cmn_inventory_items.ii_type"));
    m_units.setObjectName(QStringLiteral("msm"));
    m_units.setSql(QStringLiteral("select * from cmn_msm.msm"));

    auto* group = new QGroupBox(QStringLiteral("Данные ТМЦ"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // Every field goes into the group box, which the form layout lays out below.
    const auto edit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto lookup = [group](const char* name, Dataset* list, const char* listField) {
        auto* box = new DbLookupCombo(group);
        box->setObjectName(QString::fromLatin1(name));
        box->setListSource(list, QStringLiteral("id"), QString::fromLatin1(listField));
        return box;
    };
    m_nameEdit = edit("Edit1");
    m_massEdit = edit("Edit2");
    m_lengthEdit = edit("Edit3");
    m_thickEdit = edit("Edit4");
    m_paintEdit = edit("Edit5");
    m_weightEdit = edit("Edit6");
    // The name stays free text. Only the five numeric fields take the decimal key filter.
    for (QLineEdit* e : {m_massEdit, m_lengthEdit, m_thickEdit, m_paintEdit, m_weightEdit})
        installDecimalFilter(e);
    m_kindBox = lookup("combo_nomenclature", &m_kinds, "s_caption");
    m_typeBox = lookup("cb_operation_state", &m_types, "s_caption");
    m_unitBox = lookup("cb_msm", &m_units, "s_identification");

    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), m_nameEdit);
    form->addRow(QStringLiteral("Вид номенклатуры"), m_kindBox);
    form->addRow(QStringLiteral("Тип"), m_typeBox);
    form->addRow(QStringLiteral("Ед. изм."), m_unitBox);
    form->addRow(QStringLiteral("Расх. МТР"), m_massEdit);
    form->addRow(QStringLiteral("Длина (мм)"), m_lengthEdit);
    form->addRow(QStringLiteral("Толщина (мм)"), m_thickEdit);
    form->addRow(QStringLiteral("Расх. краски"), m_paintEdit);
    form->addRow(QStringLiteral("Масса"), m_weightEdit);
    m_nameEdit->setMinimumWidth(320);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_nameEdit);
    // Only the kind box steps through its list with the mouse wheel.
    behaviours::installWheelStepping(this, {m_kindBox});
    // The units are there from the start; a start without a connection opens them later.
    try {
        // A DbError here is swallowed so the form can still be built. openLookups reopens all
        // three lists on every opening of the form anyway.
        if (DataModule6->ADO_DB.isOpen()) m_units.open();
    } catch (const DbError&) {
    }
    setupWindow(false);
}

void TForm7::openLookups() {
    // Each list is closed before it is opened, so the lookups are reloaded every time the form
    // opens.
    for (Dataset* list : {&m_units, &m_types, &m_kinds}) {
        list->close();
        list->open();
    }
}

void TForm7::openForAdding(int presetKind) {
    // Tag 1 marks adding; save() adds in this case and changes otherwise.
    Tag = 1;
    // 0 means no record. save() only accepts it while adding.
    m_itemId = 0;
    for (QLineEdit* e :
         {m_nameEdit, m_massEdit, m_lengthEdit, m_thickEdit, m_paintEdit, m_weightEdit})
        e->clear();
    // The lookups are opened before the keys are set, so the boxes can show the chosen rows.
    openLookups();
    m_typeBox->setKeyValue(QVariant());
    m_unitBox->setKeyValue(QVariant());
    // The preset may be -1 or 0. typedItem turns any key below 1 into the empty kind 0.
    m_kindBox->setKeyValue(presetKind);
}

void TForm7::openForEditing(const Dataset& items) {
    // Tag 2 marks changing the record whose id is taken below.
    Tag = 2;
    openLookups();
    const auto fill = [&items](QLineEdit* e, const char* field) {
        // The stored texts are trimmed of the padding the columns add.
        e->setText(items.field(QString::fromLatin1(field)).asString().trimmed());
    };
    fill(m_nameEdit, "marka");
    fill(m_massEdit, "massa");
    fill(m_lengthEdit, "width");
    fill(m_thickEdit, "thick");
    fill(m_paintEdit, "ral_cons");
    fill(m_weightEdit, "massa_kg");
    m_itemId = items.field(QStringLiteral("id")).asInteger();
    m_kindBox->setKeyValue(items.field(QStringLiteral("id_nom")).asInteger());
    m_typeBox->setKeyValue(items.field(QStringLiteral("id_type")).asInteger());
    m_unitBox->setKeyValue(items.field(QStringLiteral("id_msm")).asInteger());
}

void TForm7::closed() {
    // The lookup lists are only needed while the form is open.
    for (Dataset* list : {&m_kinds, &m_types, &m_units}) list->close();
}

reference::Item TForm7::typedItem() const {
    // Nothing chosen (no key, or the list's "none" preset) is the empty kind 0.
    qint64 kind = 0;
    const QVariant kindKey = m_kindBox->keyValue();
    // Example: a preset of -1 gives a key of -1, which is not above 0, so the kind is 0.
    if (kindKey.isValid() && kindKey.toLongLong() > 0) kind = kindKey.toLongLong();
    // Type and unit stay optional here. The item action refuses a missing one and names its box.
    return reference::Item{m_nameEdit->text(),   kind,
                           chosenKey(m_typeBox), chosenKey(m_unitBox),
                           m_massEdit->text(),   m_lengthEdit->text(),
                           m_thickEdit->text(),  m_paintEdit->text(),
                           m_weightEdit->text()};
}

bool TForm7::save() {
    // An empty name stops the save before any database call.
    if (!behaviours::allFilled({m_nameEdit->text()})) return false;
    // Changing without a loaded id stops with an input error rather than writing record 0.
    if (Tag != 1 && m_itemId == 0) throw InputError(QStringLiteral("Нет записи для изменения."));
    const Outcome o = Tag == 1 ? reference::addItem(DataModule6->ADO_DB, typedItem()).outcome
                               : reference::changeItem(DataModule6->ADO_DB, m_itemId, typedItem());
    // shown() reports the outcome. A refused or failed action keeps the form open.
    if (!shown(o)) return false;

    Dataset& list = DataModule6->inventory_items;
    // The sort is read before the reopen and set again after it, so the user's title sort survives
    // the save.
    const QString sort = list.sort();
    behaviours::reopenAt(list, list.recNo());
    list.setSort(sort);
    return true;
}

// ---------------------------------------------------------------------------------------------

TForm303::TForm303(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent), m_items(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("ТМЦ (3)"));
    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    exitButton()->setObjectName(QStringLiteral("Button8"));
    m_items.setObjectName(QStringLiteral("inventory_items"));
    // The picker has its own dataset and query, so it never disturbs the shared item list.
    m_items.setSql(QStringLiteral(
        "select ii.*, (CASE ral WHEN true THEN '+' END) as s_ral, it.s_caption as s_type, "
        "n.s_caption as s_nom,  m.s_identification, (select count(pt.id) from  "
        "mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt from "
        "cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on "
        "ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id "
        "left join  cmn_msm.msm m on m.id = ii.id_msm where ii.id<>0"));  // never the
                                                                          // placeholder item

    grid()->setColumns({{QStringLiteral("marka"), QStringLiteral("Наименование")},
                        {QStringLiteral("s_nom"), QStringLiteral("Номенклатура")},
                        {QStringLiteral("s_identification"), QStringLiteral("Ед. изм.")},
                        {QStringLiteral("width"), QStringLiteral("Длина")},
                        {QStringLiteral("thick"), QStringLiteral("Толщина")},
                        {QStringLiteral("massa"), QStringLiteral("Масса")},
                        {QStringLiteral("s_ral"), QStringLiteral("Краска")},
                        {QStringLiteral("ral_cons"), QStringLiteral("Расх. кр.")},
                        {QStringLiteral("s_type"), QStringLiteral("Тип ТМЦ")}});
    setListDataset(&m_items);
    // A picker only: nothing is added or deleted here.
    addButton()->hide();
    deleteButton()->hide();
    editButton()->setDefault(true);

    // Example: typing "болт" filters to marka like '%болт%'.
    installSearch(
        [](const QString& t) { return QStringLiteral("marka like '%") + t + QStringLiteral("%'"); },
        behaviours::SearchKeys::ArrowsOnly);
    installItemTitleSort(grid());
    // Both the button and a double click only pick. There is no edit mode here.
    onClicked(editButton(), this, [this] { pickCurrent(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { pickCurrent(); }));

    grid()->setMinimumSize(640, 420);
    buildLayout();
    setupWindow(false);
}

void TForm303::registerPick(int callerTag, ItemPickHandBack handBack) {
    form303Picks().set(callerTag, std::move(handBack));
}

void TForm303::pickItem(int callerTag, const QString& itemSql) {
    // pickFor puts the caller's number in Tag. The query is swapped while the list is closed.
    pickFor(callerTag);
    m_items.close();
    m_items.setSql(itemSql);
    m_items.open();
    showModal();
}

void TForm303::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    // Only a show made by the program reopens the list, as in TForm3.
    if (!event->spontaneous()) guarded([this] { openList(); });
}

void TForm303::openList() {
    // The list keeps whatever query the last pickItem set.
    m_items.open();
    m_items.setSort(defaultSort);
}

void TForm303::done(int result) {
    // Closing on every close means the next show opens the list again, in the default order.
    m_items.close();
    ListForm::done(result);
}

void TForm303::pickCurrent() {
    // A closed or empty list picks nothing and stays open.
    if (!m_items.isOpen() || m_items.isEmpty()) return;
    if (handBack(form303Picks(), Tag, m_items)) accept();
}
