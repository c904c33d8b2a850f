#include "reference/items.h"

#include <QFormLayout>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/KeyFilters.h"
#include "app/ui/Messages.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/SqlParams.h"
#include "data/SqlText.h"

namespace {

const QString itemsTable = QStringLiteral("cmn_inventory_items.inventory_items");
const QString defaultSort = QStringLiteral("marka, s_nom ASC");

std::map<int, ItemPickHandBack>& form3Picks() {
    static std::map<int, ItemPickHandBack> picks;
    return picks;
}

std::map<int, ItemPickHandBack>& form303Picks() {
    static std::map<int, ItemPickHandBack> picks;
    return picks;
}

std::function<void(qint64, const QString&)>& processViewer() {
    static std::function<void(qint64, const QString&)> viewer;
    return viewer;
}

void setPick(std::map<int, ItemPickHandBack>& picks, int tag, ItemPickHandBack handBack) {
    if (handBack)
        picks[tag] = std::move(handBack);
    else
        picks.erase(tag);
}

// Both item lists sort the same two columns.
void installItemTitleSort(DbGrid* grid) {
    behaviours::installTitleSort(
        grid, {{QStringLiteral("marka"), {QStringLiteral("marka DESC, s_nom ASC"), defaultSort}},
               {QStringLiteral("s_nom"),
                {QStringLiteral("s_nom DESC, marka ASC"), QStringLiteral("s_nom, marka ASC")}}});
}

// A lookup key as the statement needs it; a box nobody chose from stops the save.
QString lookupKey(const DbLookupCombo* box, const QString& what) {
    const QVariant key = box->keyValue();
    bool ok = false;
    const qint64 id = key.isValid() ? key.toLongLong(&ok) : 0;
    if (!ok) throw InputError(QStringLiteral("Не выбрано значение поля «%1».").arg(what));
    return sql::key(id);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm3::TForm3(QWidget* parent) : ListForm(parent), pt_cnt(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("ТМЦ (3)"));
    DBGridEh1 = DBGrid1;
    Button8 = ButtonExit;
    pt_cnt.setSql(QStringLiteral(
        "select count(*) as cnt from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = :id_ii"));

    DBGridEh1->setColumns({{QStringLiteral("marka"), QStringLiteral("Наименование")},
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
    Button2->setDefault(true);

    // The search of this list differs from the common one (an erased search keeps only items
    // with a process), so only the arrows come from the shared behaviour.
    connect(Edit1, &QLineEdit::textChanged, this, guard([this](const QString& t) { Edit1Change(t); }));
    behaviours::installSearchArrows(Edit1, [this] { return listDataset(); },
                                    behaviours::SearchKeys::ArrowsOnly);
    installItemTitleSort(DBGridEh1);

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGridEh1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    connect(DBGridEh1, &DbGrid::cellButtonClicked, this, guard([this](const QString& field) {
                if (field == QLatin1String("tp_cnt")) ProcessesClick();
            }));

    // Twelve columns: room for all of them without scrolling sideways.
    DBGridEh1->setMinimumSize(1160, 520);
    buildLayout();
    setupWindow(false);
}

Dataset& TForm3::items() const { return DataModule6->inventory_items; }

void TForm3::registerPick(int callerTag, ItemPickHandBack handBack) {
    setPick(form3Picks(), callerTag, std::move(handBack));
}

void TForm3::registerProcessViewer(std::function<void(qint64, const QString&)> viewer) {
    processViewer() = std::move(viewer);
}

void TForm3::pickItem(int callerTag, const QString& itemSql, const QString& filter,
                      bool withProcessViewer) {
    Dataset& list = items();
    const QString savedSql = list.sql();
    const QList<GridColumn> savedColumns = DBGridEh1->columns();
    const auto restore = qScopeGuard([&] {
        DBGridEh1->setColumns(savedColumns);
        openForWork();
        list.setFiltered(false);
        list.close();
        list.setSql(savedSql);
    });
    pickFor(callerTag);
    list.close();
    list.setSql(itemSql);
    if (!filter.isEmpty()) {
        list.setFilter(filter);
        list.setFiltered(true);
    }
    list.open();
    if (!withProcessViewer) {
        QList<GridColumn> columns = savedColumns;
        if (!columns.isEmpty()) columns.last().cellButton = false;
        DBGridEh1->setColumns(columns);
    }
    showModal();
}

void TForm3::showKind(qint64 kindId) {
    Dataset& list = items();
    const auto release = qScopeGuard([&list] {
        list.close();
        list.setFiltered(false);
        list.setFilter(QString());
    });
    list.open();
    list.setFilter(QStringLiteral("id_nom=") + sql::key(kindId));
    list.setFiltered(true);
    // The list keeps its Tag: from here it is used as from the menu, or as the pick caller
    // left it.
    preset_id_nom = int(kindId);
    showModal();
}

void TForm3::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (!event->spontaneous()) guarded([this] { FormActivate(); });
}

void TForm3::FormActivate() {
    items().open();
    items().setSort(defaultSort);
    if (Edit1->isVisibleTo(this)) Edit1->setFocus();
}

void TForm3::done(int result) {
    items().close();
    preset_id_nom = -1;
    ListForm::done(result);
}

void TForm3::Edit1Change(const QString& text) {
    Dataset& ds = items();
    if (text.isEmpty()) {
        // The switch stays as it was: after an erased search only items with a process remain.
        ds.setFilter(QStringLiteral("tp_cnt>0"));
        return;
    }
    const QString t = sqlparams::escape(text);
    ds.setFiltered(false);
    ds.setFilter(QStringLiteral("tp_cnt>0 and marka like '%") + t +
                 QStringLiteral("%' or s_nom like '%") + t + QStringLiteral("%'"));
    ds.setFiltered(true);
}

void TForm3::Button1Click() {
    const int recNo = items().recNo();
    for (QLineEdit* e : {Form7->Edit1, Form7->Edit2, Form7->Edit3, Form7->Edit4, Form7->Edit5, Form7->Edit6})
        e->clear();
    Form7->msm.open();
    Form7->operation_state.open();
    Form7->nomenclature.open();
    Form7->cb_operation_state->setKeyValue(QVariant());
    Form7->cb_msm->setKeyValue(QVariant());
    Form7->combo_nomenclature->setKeyValue(preset_id_nom);
    Form7->Tag = 1;
    Form7->showModal();
    Form7->operation_state.close();
    Form7->nomenclature.close();
    Form7->msm.close();
    if (items().isOpen() && !items().isEmpty()) items().setRecNo(recNo);
}

void TForm3::Button2Click() {
    Dataset& ds = items();
    if (!ds.isOpen() || ds.isEmpty()) return;
    const int recNo = ds.recNo();

    if (Tag == 0) {
        Form7->msm.open();
        Form7->operation_state.open();
        Form7->nomenclature.open();
        Form7->Tag = 2;
        Form7->Edit1->setText(ds.field(QStringLiteral("marka")).asString().trimmed());
        Form7->Edit2->setText(ds.field(QStringLiteral("massa")).asString().trimmed());
        Form7->Edit3->setText(ds.field(QStringLiteral("width")).asString().trimmed());
        Form7->Edit4->setText(ds.field(QStringLiteral("thick")).asString().trimmed());
        Form7->Edit5->setText(ds.field(QStringLiteral("ral_cons")).asString().trimmed());
        Form7->Edit6->setText(ds.field(QStringLiteral("massa_kg")).asString().trimmed());
        Form7->combo_nomenclature->setKeyValue(ds.field(QStringLiteral("id_nom")).asInteger());
        Form7->cb_operation_state->setKeyValue(ds.field(QStringLiteral("id_type")).asInteger());
        Form7->cb_msm->setKeyValue(ds.field(QStringLiteral("id_msm")).asInteger());
        Form7->showModal();
        Form7->msm.close();
        Form7->operation_state.close();
        Form7->nomenclature.close();
        if (ds.isOpen() && !ds.isEmpty()) ds.setRecNo(recNo);
        return;
    }

    const auto it = form3Picks().find(Tag);
    if (it == form3Picks().end()) {
        ds.setRecNo(recNo);
        return;
    }
    if (Tag == 44) {
        // A request line needs a process to make the item by.
        pt_cnt.setParam(QStringLiteral("id_ii"), ds.field(QStringLiteral("id")).asInteger());
        qint64 count = 0;
        try {
            pt_cnt.open();
            count = pt_cnt.field(QStringLiteral("cnt")).asInteger();
        } catch (...) {
            pt_cnt.close();
            throw;
        }
        pt_cnt.close();
        if (count == 0) {
            Messages::error(QStringLiteral("Техпроцесс не найден!"));
            ds.setRecNo(recNo);
            return;
        }
    }
    it->second(ds);
    ds.setRecNo(recNo);
    accept();
}

void TForm3::Button3Click() { behaviours::deleteCurrent(items(), itemsTable); }

void TForm3::ProcessesClick() {
    Dataset& ds = items();
    if (!ds.isOpen() || ds.isEmpty()) return;
    const qint64 id = ds.field(QStringLiteral("id")).asInteger();
    const QString marka = ds.field(QStringLiteral("marka")).asString();
    Dataset& pt = DataModule6->proc_tech;
    pt.setFilter(QStringLiteral("id_inventory_items=") + sql::key(id));
    pt.setFiltered(true);
    try {
        pt.open();
        if (processViewer()) processViewer()(id, marka);
    } catch (...) {
        pt.close();
        pt.setFiltered(false);
        throw;
    }
    pt.close();
    pt.setFiltered(false);
}

// ---------------------------------------------------------------------------------------------

TForm7::TForm7(QWidget* parent)
    : FormBase(parent),
      nomenclature(&DataModule6->ADO_DB),
      operation_state(&DataModule6->ADO_DB),
      msm(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("Ведение (7)"));
    nomenclature.setSql(QStringLiteral("select * from cmn_inventory_items.nomenclature order by s_caption"));
    operation_state.setSql(QStringLiteral("select * from cmn_inventory_items.ii_type"));
    msm.setSql(QStringLiteral("select * from cmn_msm.msm"));

    GroupBox1 = new QGroupBox(QStringLiteral("Данные ТМЦ"), this);
    Edit1 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    Edit4 = new QLineEdit(GroupBox1);
    Edit5 = new QLineEdit(GroupBox1);
    Edit6 = new QLineEdit(GroupBox1);
    for (QLineEdit* e : {Edit2, Edit3, Edit4, Edit5, Edit6}) installDecimalFilter(e);
    combo_nomenclature = new DbLookupCombo(GroupBox1);
    cb_operation_state = new DbLookupCombo(GroupBox1);
    cb_msm = new DbLookupCombo(GroupBox1);
    combo_nomenclature->setListSource(&nomenclature, QStringLiteral("id"), QStringLiteral("s_caption"));
    cb_operation_state->setListSource(&operation_state, QStringLiteral("id"), QStringLiteral("s_caption"));
    cb_msm->setListSource(&msm, QStringLiteral("id"), QStringLiteral("s_identification"));

    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("Наименование"), Edit1);
    form->addRow(QStringLiteral("Вид номенклатуры"), combo_nomenclature);
    form->addRow(QStringLiteral("Тип"), cb_operation_state);
    form->addRow(QStringLiteral("Ед. изм."), cb_msm);
    form->addRow(QStringLiteral("Расх. МТР"), Edit2);
    form->addRow(QStringLiteral("Длина (мм)"), Edit3);
    form->addRow(QStringLiteral("Толщина (мм)"), Edit4);
    form->addRow(QStringLiteral("Расх. краски"), Edit5);
    form->addRow(QStringLiteral("Масса"), Edit6);
    Edit1->setMinimumWidth(320);

    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    onClicked(Button1, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);  // Esc presses it too

    layoutEditWindow(this, GroupBox1, {Button1, Button2});

    behaviours::installWheelStepping(this, {combo_nomenclature});
    // The units are there from the start; a start without a connection opens them later.
    try {
        if (DataModule6->ADO_DB.isOpen()) msm.open();
    } catch (const DbError&) {
    }
    setupWindow(false);
}

void TForm7::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

void TForm7::FormActivate() { Edit1->setFocus(); }

void TForm7::done(int result) {
    nomenclature.close();
    FormBase::done(result);
}

QString TForm7::buildStatement() const {
    const QString marka = sql::text(Edit1->text().trimmed());

    // Nothing chosen (no key, or the list's "none" preset) is the empty kind 0.
    QString kind = QStringLiteral("0");
    const QVariant kindKey = combo_nomenclature->keyValue();
    if (kindKey.isValid() && kindKey.toLongLong() > 0) kind = sql::key(kindKey.toLongLong());

    const QString massa = sql::number(Edit2->text(), QStringLiteral("Расх. МТР"));
    const QString width = sql::number(Edit3->text(), QStringLiteral("Длина (мм)"));
    const QString thick = sql::number(Edit4->text(), QStringLiteral("Толщина (мм)"));
    const QString ralCons = sql::number(Edit5->text(), QStringLiteral("Расх. краски"));
    const QString massaKg = sql::number(Edit6->text(), QStringLiteral("Масса"));

    // Painted exactly when some paint is used per piece.
    QString number = ralCons;
    const QString delim = DataModule6->delim.isEmpty() ? QStringLiteral(".") : DataModule6->delim.left(1);
    number.replace(delim, QStringLiteral("."));
    const QString paint = number.toDouble() > 0 ? QStringLiteral("1") : QStringLiteral("0");

    const QString type = lookupKey(cb_operation_state, QStringLiteral("Тип"));
    const QString unit = lookupKey(cb_msm, QStringLiteral("Ед. изм."));

    if (Tag == 1)
        return QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_nom, massa,id_type, "
                              "width, thick, ral, id_msm, ral_cons,massa_kg)VALUES(") +
               marka + QStringLiteral(" , ") + kind + QStringLiteral(", ") + massa + QStringLiteral(", ") + type +
               QStringLiteral(", ") + width + QStringLiteral(", ") + thick + QStringLiteral(", ") + paint +
               QStringLiteral("::t_boolean, ") + unit + QStringLiteral(", ") + ralCons + QStringLiteral(", ") +
               massaKg + QStringLiteral(")");

    const qint64 id = DataModule6->inventory_items.field(QStringLiteral("id")).asInteger();
    return QStringLiteral("UPDATE cmn_inventory_items.inventory_items SET marka=") + marka +
           QStringLiteral(", massa=") + massa + QStringLiteral(", id_nom=") + kind + QStringLiteral(", id_type=") +
           type + QStringLiteral(", width=") + width + QStringLiteral(", thick=") + thick +
           QStringLiteral(", ral=") + paint + QStringLiteral("::t_boolean, id_msm=") + unit +
           QStringLiteral(", ral_cons=") + ralCons + QStringLiteral(", massa_kg=") + massaKg +
           QStringLiteral(" where id=") + sql::key(id);
}

void TForm7::Button1Click() {
    if (!behaviours::allFilled({Edit1->text()})) return;
    if (Tag != 1 && (!DataModule6->inventory_items.isOpen() || DataModule6->inventory_items.isEmpty()))
        throw InputError(QStringLiteral("Нет записи для изменения."));
    behaviours::execute(buildStatement());

    Dataset& list = DataModule6->inventory_items;
    const QString sort = list.sort();
    const int recNo = list.recNo();
    behaviours::reopenAt(list, recNo);
    list.setSort(sort);
    accept();
}

// ---------------------------------------------------------------------------------------------

TForm303::TForm303(QWidget* parent) : ListForm(parent), inventory_items(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("ТМЦ (3)"));
    DBGridEh1 = DBGrid1;
    Button8 = ButtonExit;
    inventory_items.setSql(QStringLiteral(
        "select ii.*, (CASE ral WHEN true THEN '+' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom,  "
        "m.s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = "
        "ii.id) as tp_cnt from cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on "
        "ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  "
        "cmn_msm.msm m on m.id = ii.id_msm where ii.id<>0"));  // the placeholder item is never listed

    DBGridEh1->setColumns({{QStringLiteral("marka"), QStringLiteral("Наименование")},
                           {QStringLiteral("s_nom"), QStringLiteral("Номенклатура")},
                           {QStringLiteral("s_identification"), QStringLiteral("Ед. изм.")},
                           {QStringLiteral("width"), QStringLiteral("Длина")},
                           {QStringLiteral("thick"), QStringLiteral("Толщина")},
                           {QStringLiteral("massa"), QStringLiteral("Масса")},
                           {QStringLiteral("s_ral"), QStringLiteral("Краска")},
                           {QStringLiteral("ral_cons"), QStringLiteral("Расх. кр.")},
                           {QStringLiteral("s_type"), QStringLiteral("Тип ТМЦ")}});
    setListDataset(&inventory_items);
    // A picker only: nothing is added or deleted here.
    Button1->hide();
    Button3->hide();
    Button2->setDefault(true);

    installSearch([](const QString& t) { return QStringLiteral("marka like '%") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ArrowsOnly);
    installItemTitleSort(DBGridEh1);
    onClicked(Button2, this, [this] { Button2Click(); });
    connect(DBGridEh1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));

    DBGridEh1->setMinimumSize(640, 420);
    buildLayout();
    setupWindow(false);
}

void TForm303::registerPick(int callerTag, ItemPickHandBack handBack) {
    setPick(form303Picks(), callerTag, std::move(handBack));
}

void TForm303::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (!event->spontaneous()) guarded([this] { FormActivate(); });
}

void TForm303::FormActivate() {
    inventory_items.open();
    inventory_items.setSort(defaultSort);
}

void TForm303::done(int result) {
    inventory_items.close();
    ListForm::done(result);
}

void TForm303::Button2Click() {
    if (!inventory_items.isOpen() || inventory_items.isEmpty()) return;
    const int recNo = inventory_items.recNo();
    const auto it = form303Picks().find(Tag);
    if (it == form303Picks().end()) {
        inventory_items.setRecNo(recNo);
        return;
    }
    it->second(inventory_items);
    inventory_items.setRecNo(recNo);
    accept();
}

void TForm3::showFromMenu() {
    openForWork();
    showModal();
    DataModule6->inventory_items.close();
}
