#include "reference/processes.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/Messages.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "reference/items.h"
#include "reference/operation_editor.h"

namespace {

const QString processDeleteQuestion =
    QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?");
const QString processCaption = QStringLiteral("Техпроцесс № ");

// The item lists in pick mode for the process editor. The shared list gets its buttons,
// caption and query back afterwards; the reduced list keeps the query it was given.
void pickFromItemList(TForm33::ItemList list, int listTag, const QString& itemSql) {
    if (list == TForm33::ItemList::Own) {
        Form303->Button2->setText(QStringLiteral("Выбрать"));
        Form303->inventory_items.close();
        Form303->inventory_items.setSql(itemSql);
        Form303->inventory_items.open();
        Form303->Tag = listTag;
        Form303->showModal();
        return;
    }
    Form3->pickItem(listTag, itemSql);
}

}  // namespace

// ---- TForm4 ----

TForm4::TForm4(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Техпроцессы (4)"));
    DBGrid1->setColumns({{QStringLiteral("id"), QStringLiteral("Номер"), 60},
                         {QStringLiteral("s_ii"), QStringLiteral("Изделие"), 200},
                         {QStringLiteral("s_gds"), QStringLiteral("Материал"), 200},
                         {QStringLiteral("s_caption"), QStringLiteral("Наименование"), 220},
                         {QStringLiteral("full_price"), QStringLiteral("Цена"), 80}});
    DBGrid1->setMinimumSize(800, 400);
    setListDataset(&DataModule6->proc_tech);
    Button1->setDefault(true);
    buildLayout();
    installSearch([](const QString& t) { return QStringLiteral("s_ii like '") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ConsumeAll);
    behaviours::installTitleSort(
        DBGrid1,
        {{QStringLiteral("id"), {QStringLiteral("id DESC, s_ii ASC"), QStringLiteral("id ASC")}},
         {QStringLiteral("s_ii"), {QStringLiteral("s_ii DESC, id ASC"), QStringLiteral("s_ii ASC")}},
         {QStringLiteral("s_caption"),
          {QStringLiteral("s_caption DESC, s_ii, id ASC"), QStringLiteral("s_caption  ASC")}},
         {QStringLiteral("full_price"),
          {QStringLiteral("full_price DESC, s_ii, id ASC"), QStringLiteral("full_price, s_ii, id ASC")}}});

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGrid1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    // The column "ТП" of the item list: the processes of one item, new ones for that item.
    TForm3::registerProcessViewer([this](qint64 itemId, const QString& marka) {
        item_id = int(itemId);
        item_caption = marka;
        Tag = 2;
        showModal();
        Tag = 0;
    });
    setupWindow(false);
}

void TForm4::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (Edit1->isVisible()) Edit1->setFocus();
    // The shared list may have been reopened or filtered elsewhere meanwhile.
    if (!Edit1->text().trimmed().isEmpty()) emit Edit1->textChanged(Edit1->text());
}

void TForm4::Button1Click() {
    Form33->Tag = 1;
    Form33->full_price.close();
    Form33->full_price.setParam(QStringLiteral("id_pt"), 0);
    Form33->full_price.open();
    Dataset& operations = DataModule6->operation;
    operations.close();
    operations.setParam(QStringLiteral("id_proc_tech"), 0);
    operations.open();
    // Operations can be added only once the header is saved.
    for (QPushButton* b : {Form33->Button1, Form33->Button2, Form33->Button3, Form33->Button4})
        b->setEnabled(false);
    Form33->id_gds = 0;
    if (Tag == 2) {
        Form33->id_ii = item_id;
        Form33->Edit2->setText(item_caption);
        Form33->saved_ii = Form33->saved_caption = Form33->saved_gds = item_caption;
        Form33->Tag = 11;
    } else {
        Form33->id_ii = 0;
        Form33->Edit2->clear();
        Form33->saved_ii.clear();
        Form33->saved_caption.clear();
        Form33->saved_gds.clear();
    }
    Form33->id_proc_tech = 0;
    Form33->GroupBox1->setTitle(processCaption);
    Edit1->clear();
    Form33->Edit3->clear();
    Form33->Edit4->clear();
    Form33->showModal();
    operations.close();
    Form33->full_price.close();
}

void TForm4::Button2Click() {
    Dataset& list = DataModule6->proc_tech;
    if (list.isEmpty()) return;
    const int recNo = list.recNo();
    for (QPushButton* b : {Form33->Button1, Form33->Button2, Form33->Button3, Form33->Button4})
        b->setEnabled(true);
    Form33->id_proc_tech = int(list.field(QStringLiteral("id")).asInteger());
    Form33->id_ii = int(list.field(QStringLiteral("id_inventory_items")).asInteger());
    Form33->id_gds = int(list.field(QStringLiteral("id_gds")).asInteger());
    Form33->full_price.close();
    Form33->full_price.setParam(QStringLiteral("id_pt"), Form33->id_proc_tech);
    Form33->full_price.open();
    Form33->Tag = 0;
    Form33->GroupBox1->setTitle(processCaption + QString::number(Form33->id_proc_tech));
    Dataset& operations = DataModule6->operation;
    operations.close();
    operations.setParam(QStringLiteral("id_proc_tech"), Form33->id_proc_tech);
    operations.open();
    Form33->saved_ii = list.field(QStringLiteral("s_ii")).asString().trimmed();
    Form33->saved_caption = list.field(QStringLiteral("s_caption")).asString().trimmed();
    Form33->saved_gds = list.field(QStringLiteral("s_gds")).asString().trimmed();
    Form33->Edit2->setText(Form33->saved_ii);
    Form33->Edit3->setText(Form33->saved_caption);
    Form33->Edit4->setText(Form33->saved_gds);
    Edit1->clear();
    Form33->showModal();
    operations.close();
    Form33->full_price.close();
    behaviours::reopenAt(list, recNo);
}

void TForm4::Button3Click() {
    // The database removes or refuses the operations of the process.
    behaviours::deleteCurrent(DataModule6->proc_tech, QStringLiteral("mnf_proc_tech.proc_tech"),
                              processDeleteQuestion);
}

// ---- TForm33 ----

QString TForm33::itemSql(const QString& where) {
    return QStringLiteral(
               "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, "
               "n.s_caption as s_nom, s_identification,(select count(pt.id) from  "
               "mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, pt2.id_gds, "
               "ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items ii left join "
               "cmn_inventory_items.ii_type it on ii.id_type = it.id left join "
               "cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on "
               "m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
               "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on "
               "ii2.id=pt2.id_gds where ") +
           where;
}

TForm33::TForm33(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Список операций (33)"));
    full_price.setConnection(&DataModule6->ADO_DB);
    full_price.setSql(QStringLiteral(
        "select sum(o.price) as full_price from mnf_operation.operation o where o.id_proc_tech = :id_pt"));

    GroupBox1 = new QGroupBox(processCaption, this);
    Edit3 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setEnabled(false);
    Button5 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Edit4 = new QLineEdit(GroupBox1);
    Edit4->setEnabled(false);
    Button7 = new QPushButton(QStringLiteral("..."), GroupBox1);
    DBText1 = new DbText(GroupBox1);
    DBText1->setDataSource(&full_price, QStringLiteral("full_price"));
    Button6 = new QPushButton(QStringLiteral("Сохранить"), GroupBox1);
    for (QPushButton* b : {Button5, Button7}) b->setFixedWidth(30);

    auto* header = new QGridLayout(GroupBox1);
    header->addWidget(new QLabel(QStringLiteral("Наименование ТП:"), GroupBox1), 0, 0);
    header->addWidget(Edit3, 0, 1, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("Изделие:"), GroupBox1), 1, 0);
    header->addWidget(Edit2, 1, 1);
    header->addWidget(Button5, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("Исходный ТМЦ:"), GroupBox1), 2, 0);
    header->addWidget(Edit4, 2, 1);
    header->addWidget(Button7, 2, 2);
    header->addWidget(new QLabel(QStringLiteral("Итого:"), GroupBox1), 3, 0);
    header->addWidget(DBText1, 3, 1);
    header->addWidget(Button6, 3, 2, Qt::AlignRight);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setColumns({{QStringLiteral("orderby"), QStringLiteral("Номер п.п."), 80},
                         {QStringLiteral("s_type"), QStringLiteral("Операция"), 220},
                         {QStringLiteral("s_state"), QStringLiteral("Результат"), 160},
                         {QStringLiteral("price"), QStringLiteral("Цена"), 80}});
    DBGrid1->setDataset(&DataModule6->operation);
    DBGrid1->setMinimumSize(600, 300);

    Button1 = new QPushButton(QStringLiteral("Добавить"), this);
    Button2 = new QPushButton(QStringLiteral("Изменить"), this);
    Button3 = new QPushButton(QStringLiteral("Удалить"), this);
    Button4 = new QPushButton(QStringLiteral("Сохранить и выйти"), this);
    Button8 = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton* b : {Button5, Button7, Button6, Button2, Button3, Button4, Button8})
        b->setAutoDefault(false);
    Button1->setDefault(true);
    connect(Button8, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Button4);
    buttons->addWidget(Button8);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    onClicked(Button4, this, [this] { Button4Click(); });
    onClicked(Button5, this, [this] { Button5Click(); });
    onClicked(Button6, this, [this] { Button6Click(); });
    onClicked(Button7, this, [this] { Button7Click(); });
    connect(DBGrid1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));

    pickItem = &pickFromItemList;
    TForm3::registerPick(33, [this](const Dataset& item) {
        const QString marka = item.field(QStringLiteral("marka")).asString().trimmed();
        Edit2->setText(marka);
        Edit3->setText(marka);
        id_ii = int(item.field(QStringLiteral("id")).asInteger());
    });
    const ItemPickHandBack material = [this](const Dataset& item) {
        Edit4->setText(item.field(QStringLiteral("marka")).asString().trimmed());
        id_gds = int(item.field(QStringLiteral("id")).asInteger());
    };
    TForm3::registerPick(3, material);
    TForm303::registerPick(3, material);
    setupWindow(true);
}

void TForm33::reopenTotal() {
    full_price.close();
    full_price.open();
}

void TForm33::Button5Click() {
    pickItem(ItemList::Shared, 33, itemSql(QStringLiteral("ii.id_type <> 0 and ii.id<>0")));
}

void TForm33::Button7Click() {
    if (Tag == 11)
        pickItem(ItemList::Own, 3,
                 itemSql(QStringLiteral("ii.id_type <> 1 and ii.id_type <> 3 and ii.id<>0")));
    else
        pickItem(ItemList::Shared, 3, itemSql(QStringLiteral("ii.id_type <> -1 and ii.id<>0")));
}

void TForm33::save() {
    Dataset& list = DataModule6->proc_tech;
    const int recNo = list.recNo();
    const QString product = Edit2->text(), caption = Edit3->text(), material = Edit4->text();
    const bool allEmpty = product.isEmpty() && caption.isEmpty() && material.isEmpty();
    const bool changed = product != saved_ii || caption != saved_caption ||
                         material != saved_gds || id_proc_tech == 0;
    if (!allEmpty && changed) {
        if (product.trimmed().isEmpty() || caption.trimmed().isEmpty() ||
            material.trimmed().isEmpty()) {
            Messages::error(QStringLiteral("Все поля должны быть заполнены."));
        } else if (Messages::question(QStringLiteral("Сохраннение"),
                                      QStringLiteral("Сохранить изменения?"))) {
            if (Tag == 1 || Tag == 11) {
                // The id comes back from this very insert: another workstation may insert
                // processes at the same moment.
                Transaction t(DataModule6->ADO_DB);
                Dataset insert(&DataModule6->ADO_DB);
                insert.setSql(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                             "id_inventory_items, id_gds)VALUES(") +
                              sql::text(caption.trimmed()) + QStringLiteral(" ,") + sql::key(id_ii) +
                              QStringLiteral(" ,") + sql::key(id_gds) +
                              QStringLiteral(") returning id"));
                insert.open();
                const int newId = int(insert.field(QStringLiteral("id")).asInteger());
                insert.close();
                t.commit();
                id_proc_tech = newId;
                GroupBox1->setTitle(processCaption + QString::number(id_proc_tech));
                DataModule6->operation.setParam(QStringLiteral("id_proc_tech"), id_proc_tech);
                Tag = 0;
            } else {
                behaviours::execute(
                    QStringLiteral("UPDATE mnf_proc_tech.proc_tech SET s_caption=") +
                    sql::text(caption.trimmed()) + QStringLiteral(", id_inventory_items=") +
                    sql::key(id_ii) + QStringLiteral(", id_gds=") + sql::key(id_gds) +
                    QStringLiteral(" where id=") + sql::key(id_proc_tech));
            }
            // Taken over only once written, so a failed save can be repeated.
            saved_ii = product;
            saved_caption = caption;
            saved_gds = material;
            list.close();
            list.open();
            for (QPushButton* b : {Button1, Button2, Button3, Button4}) b->setEnabled(true);
        }
    }
    if (list.isOpen() && !list.isEmpty()) list.setRecNo(recNo);
}

void TForm33::Button6Click() { save(); }

void TForm33::Button4Click() {
    save();
    accept();
}

void TForm33::Button1Click() {
    if (id_ii == 0 || id_gds == 0) {
        Messages::error(QStringLiteral("Необходимо выбрать изделие и материал."));
        return;
    }
    Form10->Tag = 1;
    Form10->max_num.close();
    Form10->max_num.setParam(QStringLiteral("id_pt"), id_proc_tech);
    Form10->max_num.open();
    Form10->Edit1->setText(Form10->max_num.field(QStringLiteral("orderby")).asString());
    Form10->Edit2->clear();
    Form10->Edit3->clear();
    Form10->operation_state.open();
    Form10->cb_operation_state->setKeyValue(0);
    Form10->showModal();
    Form10->max_num.close();
    Form10->operation_state.close();
    reopenTotal();
}

void TForm33::Button2Click() {
    Dataset& operations = DataModule6->operation;
    if (operations.isEmpty()) return;
    const int recNo = operations.recNo();
    Form10->Tag = 0;
    Form10->id_type = int(operations.field(QStringLiteral("id_type")).asInteger());
    Form10->Edit1->setText(operations.field(QStringLiteral("orderby")).asString());
    Form10->Edit2->setText(operations.field(QStringLiteral("s_type")).asString());
    Form10->Edit3->setText(operations.field(QStringLiteral("price")).asString());
    Form10->operation_state.open();
    Form10->cb_operation_state->setKeyValue(operations.field(QStringLiteral("id_state")).asInteger());
    Form10->showModal();
    Form10->operation_state.close();
    if (operations.isOpen() && !operations.isEmpty()) operations.setRecNo(recNo);
    reopenTotal();
}

void TForm33::Button3Click() {
    // The total is refreshed whatever the answer.
    behaviours::deleteCurrent(DataModule6->operation, QStringLiteral("mnf_operation.operation"),
                              processDeleteQuestion);
    reopenTotal();
}

void TForm4::showFromMenu() {
    openForWork();
    DataModule6->proc_tech.open();
    showModal();
    DataModule6->proc_tech.close();
}
