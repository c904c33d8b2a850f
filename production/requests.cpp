#include "production/requests.h"

#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/KeyFilters.h"
#include "app/ui/Messages.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "reference/persons.h"


namespace {

const QString refusedLine =
    QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");

// Runs the restore steps when the scope is left, also by an error shown by the handler's guard,
// so a shared window or dataset is never left in a picker's state.
template <class F>
struct OnExit {
    F f;
    ~OnExit() { f(); }
};
template <class F>
OnExit(F) -> OnExit<F>;

QDateTimeEdit* datePicker(QWidget* parent) {
    auto* picker = new QDateTimeEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

// A typed decimal as a number the client can compare; the text was checked by sql::number.
double typedValue(const QString& typed) {
    QString t = typed.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm41::TForm41(QWidget* parent) : FormBase(parent), cnt_order_in(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("Заявки в производство (41)"));
    cnt_order_in.setSql(
        QStringLiteral("select count(as2.id) as cnt from mnf_app.app_spec as2 where as2.id_app_doc "
                       "= :id_app_doc and as2.state !=0"));

    DBGridEh1 = new DbGrid(this);
    DBGridEh1->setColumns({{QStringLiteral("id"), QStringLiteral("№ заявки")},
                           {QStringLiteral("s_person_caption"), QStringLiteral("Исполнитель")},
                           {QStringLiteral("s_jp_caption"), QStringLiteral("Контрагент")},
                           {QStringLiteral("d_mnf"), QStringLiteral("Дата пр-ва")},
                           {QStringLiteral("d_out"), QStringLiteral("Дата отгруз.")},
                           {QStringLiteral("d_date"), QStringLiteral("Дата заведения")},
                           {QStringLiteral("s_state"), QStringLiteral("Статус")},
                           {QString(), QString(), 30, true}});
    DBGridEh1->setMinimumSize(860, 420);
    DBGridEh1->setDataset(&DataModule6->app_doc);

    Button1 = new QPushButton(QStringLiteral("Добавить"), this);
    Button2 = new QPushButton(QStringLiteral("Изменить"), this);
    Button3 = new QPushButton(QStringLiteral("Удалить"), this);
    Button4 = new QPushButton(QStringLiteral("Выход"), this);
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Button4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DbGrid::rowDoubleClicked, this, guard([this] { DBGridEh1DblClick(); }));
    connect(DBGridEh1, &DbGrid::cellButtonClicked, this, guard([this] { DBGridEh1DblClick(); }));
    setupWindow(true);
}

void TForm41::done(int result) {
    DataModule6->app_doc.close();
    DataModule6->stock.close();
    FormBase::done(result);
}

void TForm41::Button1Click() {
    Form43->Tag = 1;
    Form43->DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    Form43->DateTimePicker2->setDateTime(QDateTime::currentDateTime());
    Form43->Edit1->clear();
    Form43->Edit2->clear();
    Form43->id_person = 0;
    Form43->id_jur_person = 0;
    Form43->showModal();
}

void TForm41::Button2Click() {
    Dataset& doc = DataModule6->app_doc;
    // Only a request being drawn up may change; the others are silently left alone.
    if (!doc.isOpen() || doc.isEmpty() || doc.field(QStringLiteral("state")).asInteger() != 0)
        return;
    Form43->Tag = 0;
    Form43->DateTimePicker1->setDate(doc.field(QStringLiteral("d_mnf")).asDate());
    Form43->DateTimePicker2->setDate(doc.field(QStringLiteral("d_out")).asDate());
    Form43->Edit2->setText(doc.field(QStringLiteral("s_person_caption")).asString().trimmed());
    Form43->Edit1->setText(doc.field(QStringLiteral("s_jp_caption")).asString().trimmed());
    Form43->id_person = int(doc.field(QStringLiteral("id_person")).asInteger());
    Form43->id_jur_person = int(doc.field(QStringLiteral("id_jp")).asInteger());
    Form43->showModal();
}

void TForm41::Button3Click() {
    Dataset& doc = DataModule6->app_doc;
    if (!doc.isOpen() || doc.isEmpty()) return;
    const qint64 id = doc.field(QStringLiteral("id")).asInteger();
    cnt_order_in.setParam(QStringLiteral("id_app_doc"), id);
    qint64 accepted = 0;
    {
        OnExit closeCount{[this] { cnt_order_in.close(); }};
        cnt_order_in.open();
        accepted = cnt_order_in.field(QStringLiteral("cnt")).asInteger();
    }
    if (accepted != 0) {
        Messages::error(
            QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."));
        return;
    }
    const int recNo = doc.recNo();
    if (!Messages::confirmDelete(
            QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?")))
        return;
    // The lines and their shipment quantities go with the header, all or nothing; the database
    // cascades too, but the client does not leave that to chance.
    const QString key = sql::key(id);
    behaviours::execute(QStringLiteral("delete from mnf_app.app_spec_ship where id_app_doc=") +
                        key + QStringLiteral(";delete from mnf_app.app_spec where id_app_doc=") +
                        key + QStringLiteral(";delete from mnf_app.app_doc where id=") + key);
    behaviours::reopenAt(doc, recNo);
}

void TForm41::DBGridEh1DblClick() {
    Dataset& doc = DataModule6->app_doc;
    if (!doc.isOpen() || doc.isEmpty()) return;
    if (doc.field(QStringLiteral("state")).asInteger() > 0) {
        Form42->Button1->setEnabled(false);
        Form42->Button3->setEnabled(false);
    }
    OnExit restore{[] {
        Form42->Button1->setEnabled(true);
        Form42->Button3->setEnabled(true);
        Form42->app_spec.close();
    }};
    Form42->Tag = 1;
    Form42->id_app_doc = int(doc.field(QStringLiteral("id")).asInteger());
    Form42->app_spec.setParam(QStringLiteral("id_app_doc"), Form42->id_app_doc);
    Form42->app_spec.open();
    Form42->showModal();
}

// ---------------------------------------------------------------------------------------------

TForm43::TForm43(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Ведение данных (43)"));
    GroupBox1 = new QGroupBox(QStringLiteral("Заявка в производство"), this);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(320);
    Button3 = new QPushButton(QStringLiteral("..."), GroupBox1);
    DateTimePicker1 = datePicker(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setReadOnly(true);
    Button5 = new QPushButton(QStringLiteral("..."), GroupBox1);
    DateTimePicker2 = datePicker(GroupBox1);
    for (QPushButton* b : {Button3, Button5}) {
        b->setAutoDefault(false);
        b->setFixedWidth(30);
    }
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(new QLabel(QStringLiteral("Контрагент:"), GroupBox1), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Button3, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Дата пр-ва:"), GroupBox1), 1, 0);
    grid->addWidget(DateTimePicker1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Исполнитель:"), GroupBox1), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(Button5, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Дата отгрузки:"), GroupBox1), 3, 0);
    grid->addWidget(DateTimePicker2, 3, 1);

    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setAutoDefault(false);
    layoutEditWindow(this, GroupBox1, {Button1, Button2});

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    onClicked(Button5, this, [this] { Button5Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    TForm34::registerPick(43, TForm34::intoHeader(id_jur_person, Edit1));
    TForm5::registerPick(43, TForm5::headerHandBack(&id_person, Edit2));
    setupWindow(false);
}

bool TForm43::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Edit1) Button3->click();
        if (watched == Edit2) Button5->click();
    }
    return FormBase::eventFilter(watched, event);
}

void TForm43::Button3Click() {
    Form34->enterPickMode(43);
    Dataset& jp = DataModule6->jur_person;
    OnExit closeList{[&jp] { jp.close(); }};
    jp.open();
    Form34->showModal();
}

void TForm43::Button5Click() {
    Form5->enterPickMode(43);
    Dataset& workers = DataModule6->workers;
    OnExit closeList{[&workers] { workers.close(); }};
    workers.open();
    Form5->showModal();
}

void TForm43::Button1Click() {
    if (id_person == 0 || id_jur_person == 0) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    Dataset& doc = DataModule6->app_doc;
    const QString mnf = sql::date(DateTimePicker1->date());
    const QString out = sql::date(DateTimePicker2->date());
    if (Tag == 1)
        behaviours::execute(
            QStringLiteral(
                "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(") +
            sql::key(id_jur_person) + QStringLiteral(", ") + sql::key(id_person) +
            QStringLiteral(", ") + mnf + QStringLiteral(", ") + out + QLatin1Char(')'));
    else
        behaviours::execute(QStringLiteral("UPDATE mnf_app.app_doc SET id_jur_person=") +
                            sql::key(id_jur_person) + QStringLiteral(", id_person=") +
                            sql::key(id_person) + QStringLiteral(", d_mnf=") + mnf +
                            QStringLiteral(", d_out=") + out + QStringLiteral(" where id=") +
                            sql::key(doc.field(QStringLiteral("id")).asInteger()));
    doc.close();
    doc.open();
    accept();
}

// ---------------------------------------------------------------------------------------------

TForm42::TForm42(QWidget* parent)
    : FormBase(parent), app_spec(&DataModule6->ADO_DB), in_work(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("Ведение данных (42)"));
    app_spec.setSql(QStringLiteral(
        "select ad.id as id_app_doc, jp.s_full_caption, m.s_identification as msm_s_caption, "
        "ii.marka as "
        "ii_s_caption, ii1.marka as ral_s_code,p.s_caption as p_s_caption, as1.price, "
        "sum(as1.done) as "
        "done,sum(cnt) as cnt, min(as1.state) as state, (select sum(s.count) from stk_stocks.stock "
        "s where "
        "s.id_ii=as1.id_ii and s.id_ral=as1.id_ral) as stk_cnt, ad.d_out, "
        "(as1.cost_price*1.2)::t_money as "
        "cost_price, as1.id_ii, case when min(as1.state)=3 then 1 else 0 end as b_state, case when "
        "min(as1.state)=0 then 'Оформление' when min(as1.state)=1 then 'Склад' when "
        "min(as1.state)=2 then "
        "'Пр-во' when min(as1.state)=3 then 'Готово' when min(as1.state)=4 then 'Отгрузка' when "
        "min(as1.state)=5 then 'Отгружено' else '' end as s_state, ad.id_person, as1.id_ral from "
        "mnf_app.app_spec as1,cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
        "mnf_app.app_doc ad, "
        "cmn_contractor.jur_person jp,cmn_inventory_items.inventory_items ii1, "
        "cmn_contractor.person p where "
        "as1.id_ii = ii.id and m.id = ii.id_msm and ad.id =as1.id_app_doc and jp.id = "
        "ad.id_jur_person and "
        "as1.id_ral = ii1.id and ad.id_person = p.id and as1.id_app_doc=:id_app_doc group by "
        "jp.s_full_caption, m.s_identification, ii.marka, ii1.marka, "
        "as1.id_ii,as1.id_ral,ad.id_person,ad.d_out, "
        "as1.price, ad.id, as1.cost_price, as1.id_ii,p.s_caption order by ii.marka,ad.id"));
    in_work.setSql(QStringLiteral(
        "select max(as1.state) as state from mnf_app.app_spec as1 where as1.id_ii = :id_ii and "
        "as1.id_ral=:id_ral and as1.id_app_doc=:id_app_doc"));

    GroupBox1 = new QGroupBox(QStringLiteral("Заявка"), this);
    Dataset* doc = &DataModule6->app_doc;
    DBEdit1 = new DbText(GroupBox1);
    DBEdit2 = new DbText(GroupBox1);
    DBEdit3 = new DbText(GroupBox1);
    DBEdit4 = new DbText(GroupBox1);
    DBEdit5 = new DbText(GroupBox1);
    DBEdit1->setDataSource(doc, QStringLiteral("id"));
    DBEdit2->setDataSource(doc, QStringLiteral("d_mnf"));
    DBEdit3->setDataSource(doc, QStringLiteral("s_jp_caption"));
    DBEdit4->setDataSource(doc, QStringLiteral("d_out"));
    DBEdit5->setDataSource(doc, QStringLiteral("s_person_caption"));
    for (DbText* t : {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5}) {
        t->setEnabled(false);
        t->setFrameShape(QFrame::StyledPanel);
    }
    auto* head = new QGridLayout(GroupBox1);
    head->addWidget(new QLabel(QStringLiteral("Номер:"), GroupBox1), 0, 0);
    head->addWidget(DBEdit1, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата пр-ва:"), GroupBox1), 0, 2);
    head->addWidget(DBEdit2, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Контрагент:"), GroupBox1), 1, 0);
    head->addWidget(DBEdit3, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата отгр.:"), GroupBox1), 1, 2);
    head->addWidget(DBEdit4, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Исполнитель:"), GroupBox1), 2, 0);
    head->addWidget(DBEdit5, 2, 1);

    DBGridEh1 = new DbGrid(this);
    DBGridEh1->setColumns({{QStringLiteral("ii_s_caption"), QStringLiteral("Изделие")},
                           {QStringLiteral("cnt"), QStringLiteral("Количество")},
                           {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм.")},
                           {QStringLiteral("ral_s_code"), QStringLiteral("Цвет")},
                           {QStringLiteral("price"), QStringLiteral("Цена")},
                           {QStringLiteral("cost_price"), QStringLiteral("Себес.")},
                           {QStringLiteral("s_state"), QStringLiteral("Состояние")}});
    DBGridEh1->setMinimumSize(760, 360);
    DBGridEh1->setDataset(&app_spec);
    // Lines still being drawn up stand out: only they may be deleted.
    DBGridEh1->setRowColor([](const Dataset& ds, int row) {
        return ds.integer(row, ds.fieldIndex(QStringLiteral("state"))) == 0 ? QColor(255, 238, 238)
                                                                            : QColor();
    });

    Button1 = new QPushButton(QStringLiteral("Добавить"), this);
    Button1->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("Удалить"), this);
    Button4 = new QPushButton(QStringLiteral("Выход"), this);
    for (QPushButton* b : {Button3, Button4}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(new QLabel(QStringLiteral("Спецификация:"), this));
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm42::Button1Click() {
    Form44->Edit1->clear();
    Form44->Edit2->clear();
    Form44->Edit3->clear();
    Form44->ral_list.open();
    Form44->LCB_ral->setKeyValue(0);
    Form44->GroupBox1->setTitle(QStringLiteral("Заявка в производство № ") +
                                QString::number(id_app_doc));
    Form44->Label2->clear();
    Form44->Tag = 1;
    OnExit closeLists{[] {
        DataModule6->msm.close();
        Form44->ral_list.close();
    }};
    DataModule6->msm.open();
    Form44->showModal();
}

void TForm42::Button3Click() {
    if (!app_spec.isOpen() || app_spec.isEmpty()) return;
    if (app_spec.field(QStringLiteral("state")).asInteger() != 0) {
        Messages::error(refusedLine);
        return;
    }
    const qint64 idIi = app_spec.field(QStringLiteral("id_ii")).asInteger();
    const qint64 idRal = app_spec.field(QStringLiteral("id_ral")).asInteger();
    const qint64 idDoc = app_spec.field(QStringLiteral("id_app_doc")).asInteger();
    // Another row of the same product and colour (at another price) may already be in work.
    in_work.setParam(QStringLiteral("id_ii"), idIi);
    in_work.setParam(QStringLiteral("id_ral"), idRal);
    in_work.setParam(QStringLiteral("id_app_doc"), idDoc);
    qint64 highest = 0;
    {
        OnExit closeQuery{[this] { in_work.close(); }};
        in_work.open();
        highest = in_work.field(QStringLiteral("state")).asInteger();
    }
    if (highest != 0) {
        Messages::error(refusedLine);
        return;
    }
    const int recNo = app_spec.recNo();
    if (!Messages::confirmDelete(QStringLiteral("Удалить строку?"))) return;
    const QString where = QStringLiteral(" where id_ii=") + sql::key(idIi) +
                          QStringLiteral(" and id_ral=") + sql::key(idRal) +
                          QStringLiteral(" and id_app_doc=") + sql::key(idDoc);
    behaviours::execute(QStringLiteral("delete from  mnf_app.app_spec") + where +
                        QStringLiteral(";delete from mnf_app.app_spec_ship") + where);
    behaviours::reopenAt(app_spec, recNo);
}

// ---------------------------------------------------------------------------------------------

const QString TForm44::productPickSql = QStringLiteral(
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, "
    "n.s_caption as "
    "s_nom, s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where "
    "pt.id_inventory_items = ii.id) as tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from "
    "cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on ii.id_type "
    "= it.id "
    "left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on "
    "m.id = "
    "ii.id_msm left join mnf_proc_tech.proc_tech pt2 on ii.id=pt2.id_inventory_items left join "
    "cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where ii.id_type <> 0 and ii.id "
    "<> 0 "
    "order by ii.marka");

TForm44::TForm44(QWidget* parent)
    : FormBase(parent),
      ral_list(&DataModule6->ADO_DB),
      cost_price(&DataModule6->ADO_DB),
      cnt_ii(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("Ведение данных (44)"));
    ral_list.setSql(
        QStringLiteral("select ii.id, ii.marka as s_code from cmn_inventory_items.inventory_items "
                       "ii where ii.id_type =3 and "
                       "id<>0  order by s_code"));
    cost_price.setSql(
        QStringLiteral("select (ii.cost_price*1.2)::t_money as cost_price,(ii.cost_price)::t_money "
                       "as cost_price_20 from "
                       "cmn_inventory_items.inventory_items ii where ii.id=:id_ii"));
    cnt_ii.setSql(
        QStringLiteral("SELECT count(*) as cnt FROM mnf_app.app_spec as1 where id_ii =:id_ii and "
                       "as1.id_app_doc = :id_app_doc "
                       "and as1.id_ral = :id_ral"));

    GroupBox1 = new QGroupBox(QStringLiteral("Заявка в производство № "), this);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setReadOnly(true);
    Edit2->setMinimumWidth(300);
    Edit2->installEventFilter(this);
    Button5 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Button5->setAutoDefault(false);
    Button5->setFixedWidth(30);
    Edit3 = new QLineEdit(GroupBox1);
    Label2 = new QLabel(GroupBox1);
    LCB_ral = new DbLookupCombo(GroupBox1);
    LCB_ral->setListSource(&ral_list, QStringLiteral("id"), QStringLiteral("s_code"));
    Edit1 = new QLineEdit(GroupBox1);
    DBText1 = new DbText(GroupBox1);
    DBText1->setDataSource(&cost_price, QStringLiteral("cost_price"));
    // The plant types a point or a comma; both boxes show a comma.
    installDecimalFilter(Edit3, false, DecimalPoint::ToComma);
    installDecimalFilter(Edit1, false, DecimalPoint::ToComma);

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(new QLabel(QStringLiteral("Изделие:"), GroupBox1), 0, 0);
    grid->addWidget(Edit2, 0, 1);
    grid->addWidget(Button5, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Количество:"), GroupBox1), 1, 0);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(Label2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("RAL:"), GroupBox1), 2, 0);
    grid->addWidget(LCB_ral, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Цена:"), GroupBox1), 3, 0);
    grid->addWidget(Edit1, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Себестоимость (с НДС):"), GroupBox1), 4, 0);
    grid->addWidget(DBText1, 4, 1);

    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setAutoDefault(false);
    layoutEditWindow(this, GroupBox1, {Button1, Button2});

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button5, this, [this] { Button5Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    TForm3::registerPick(44, [this](const Dataset& item) {
        Edit2->setText(item.field(QStringLiteral("marka")).asString().trimmed());
        Label2->setText(item.field(QStringLiteral("s_identification")).asString());
        id_ii = int(item.field(QStringLiteral("id")).asInteger());
        ral = int(item.field(QStringLiteral("ral")).asInteger());
        id_gds = int(item.field(QStringLiteral("id_gds")).asInteger());
    });
    setupWindow(true);
}

void TForm44::done(int result) {
    cost_price.close();
    FormBase::done(result);
}

bool TForm44::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit2 && event->type() == QEvent::MouseButtonPress) Button5->click();
    return FormBase::eventFilter(watched, event);
}

void TForm44::Button5Click() {
    // No process viewer from this picker: a product is chosen here, not its processes.
    Form3->pickItem(44, productPickSql, QStringLiteral("tp_cnt>0"), false);

    cost_price.close();
    cost_price.setParam(QStringLiteral("id_ii"), id_ii);
    cost_price.open();
}

void TForm44::Button1Click() {
    const QVariant key = LCB_ral->keyValue();
    id_ral = key.isValid() ? key.toInt() : 0;
    if (!behaviours::allFilled({Edit2->text(), Edit3->text(), Edit1->text()})) return;
    // Both numbers are checked before anything is asked or written.
    const QString cnt = sql::number(Edit3->text(), QStringLiteral("Количество"));
    const QString price = sql::number(Edit1->text(), QStringLiteral("Цена"));

    // A colour chosen for a product made without one is not written, so the duplicate is
    // looked for under the colour that would be written.
    const int colour = ral != 0 ? (id_ral > 0 ? id_ral : 0) : 0;
    cnt_ii.setParam(QStringLiteral("id_ii"), id_ii);
    cnt_ii.setParam(QStringLiteral("id_app_doc"), Form42->id_app_doc);
    cnt_ii.setParam(QStringLiteral("id_ral"), colour);
    qint64 present = 0;
    {
        OnExit closeQuery{[this] { cnt_ii.close(); }};
        cnt_ii.open();
        present = cnt_ii.field(QStringLiteral("cnt")).asInteger();
    }
    if (present >= 1) {
        Messages::error(QStringLiteral("Такая позиция есть в спецификации!"));
        return;
    }
    if (ral != 0 && id_ral <= 0) {
        Messages::error(QStringLiteral("Необходимо указать RAL!"));
        return;
    }
    const QString colourText = sql::key(colour);

    const double typedPrice = typedValue(Edit1->text());
    if (!(typedPrice > 0)) return;

    // The cost of the product as it is now, also when nobody reopened the query since the pick.
    cost_price.close();
    cost_price.setParam(QStringLiteral("id_ii"), id_ii);
    cost_price.open();
    const double costWithVat =
        cost_price.isEmpty() ? 0 : cost_price.field(QStringLiteral("cost_price")).asFloat();
    if (typedPrice < costWithVat &&
        !Messages::question(QStringLiteral("Внимание"),
                            QStringLiteral("Цена НИЖЕ себестоимости! Принять цену?"),
                            MsgIcon::Warning))
        return;
    const QString cost = NormalizeDecimal(
        cost_price.isEmpty() ? QString()
                             : cost_price.field(QStringLiteral("cost_price_20")).asString());
    const QString doc = sql::key(Form42->id_app_doc);

    // The line and its shipment quantity, both or neither.
    behaviours::execute(
        QStringLiteral(
            "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, "
            "cost_price, master_id)VALUES(") +
        sql::key(id_ii) + QStringLiteral(", ") + cnt + QStringLiteral(", ") + doc +
        QStringLiteral(", ") + colourText + QLatin1Char(',') + sql::key(id_gds) +
        QStringLiteral(", ") + price + QStringLiteral(", ") + cost + QStringLiteral(",0);") +
        QStringLiteral("INSERT INTO mnf_app.app_spec_ship(id_ii, id_app_doc, id_ral, cnt)VALUES(") +
        sql::key(id_ii) + QStringLiteral(", ") + doc + QStringLiteral(", ") + colourText +
        QStringLiteral(", ") + cnt + QLatin1Char(')'));
    Form42->app_spec.close();
    Form42->app_spec.open();
    accept();
}

void TForm41::showFromMenu() {
    Tag = 0;
    Button1->show();
    Button3->show();
    DataModule6->app_doc.open();
    DataModule6->app_doc.setSort(QStringLiteral("d_date DESC, s_person_caption ASC"));
    showModal();
    DataModule6->app_doc.close();
    DataModule6->stock.close();
}
