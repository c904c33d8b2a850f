#include "reference/persons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <map>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/Messages.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "data/Transaction.h"

namespace {

std::map<int, PersonPickHandBack>& form5Picks() {
    static std::map<int, PersonPickHandBack> picks;
    return picks;
}

Dataset& workers() { return DataModule6->workers; }

QString trimmedField(const Dataset& ds, const char* name) {
    return ds.field(QString::fromLatin1(name)).asString().trimmed();
}

// A lookup key as written into a statement; a box never chosen writes 0.
QString keyOf(const DbLookupCombo* box) {
    return sql::key(box->keyValue().isValid() ? box->keyValue().toLongLong() : 0);
}

void openAtFirst(Dataset& ds) {
    ds.open();
    ds.first();
}

}  // namespace

TForm5::TForm5(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Список сотрудников (5)"));
    Button4 = ButtonExit;
    DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("ФИО"), 240},
                         {QStringLiteral("s_staffpos"), QStringLiteral("Должность"), 160},
                         {QStringLiteral("s_department"), QStringLiteral("Подразделение"), 160},
                         {QStringLiteral("s_role"), QStringLiteral("Роль"), 120}});
    DBGrid1->setMinimumSize(720, 400);
    Button1->setDefault(true);
    buildLayout();
    installSearch(
        [](const QString& t) {
            return QStringLiteral("s_caption like '") + t + QStringLiteral("%' or s_staffpos like '") + t +
                   QStringLiteral("%'");
        },
        behaviours::SearchKeys::ConsumeAll);
    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGrid1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    setupWindow(true);
    setListDataset(&DataModule6->workers);
}

void TForm5::registerPick(int callerTag, PersonPickHandBack handBack) {
    if (handBack)
        form5Picks()[callerTag] = std::move(handBack);
    else
        form5Picks().erase(callerTag);
}

PersonPickHandBack TForm5::headerHandBack(int* idPerson, QLineEdit* edit) {
    return [idPerson, edit](const Dataset& worker) {
        const int id = int(worker.field(QStringLiteral("id")).asInteger());
        const bool changed = *idPerson != id;
        *idPerson = id;
        if (*idPerson != 0) edit->setText(trimmedField(worker, "s_caption"));
        return changed;
    };
}

void TForm5::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (!event->spontaneous()) guarded([this] { FormActivate(); });
}

void TForm5::FormActivate() {
    picked = 0;
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm5::Button1Click() {
    Form2->Edit1->clear();
    Form2->Edit2->clear();
    Form2->Edit3->clear();
    Form2->setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    Form2->Tag = 1;
    // The lookup boxes keep the keys they last had: a run of new people of one department
    // is entered without choosing it again.
    openAtFirst(Form2->staffpos);
    openAtFirst(Form2->roles);
    openAtFirst(Form2->department);
    Form2->showModal();
    workers().close();
    workers().open();
}

void TForm5::Button2Click() {
    Dataset& list = workers();
    if (Tag != 0) {
        const auto it = form5Picks().find(Tag);
        if (it == form5Picks().end()) return;  // a caller this list does not serve
        bool changed = false;
        if (list.isOpen() && !list.isEmpty()) changed = it->second(list);
        picked = (Tag == 11 && changed) ? 1 : 0;
        accept();
        return;
    }
    if (list.isEmpty()) return;
    const int recNo = list.recNo();
    Form2->setWindowTitle(QStringLiteral("Изменение данных работника"));
    Form2->Tag = 2;
    for (Dataset* ds : {&Form2->staffpos, &Form2->roles, &Form2->department}) {
        ds->close();
        ds->open();
    }
    Form2->Edit1->setText(trimmedField(list, "s_second_name"));
    Form2->Edit2->setText(trimmedField(list, "s_first_name"));
    Form2->Edit3->setText(trimmedField(list, "s_third_name"));
    Form2->LCB_roles->setKeyValue(list.field(QStringLiteral("role_id")).asInteger());
    Form2->LCB_department->setKeyValue(list.field(QStringLiteral("dep_id")).asInteger());
    Form2->LCB_staffpos->setKeyValue(list.field(QStringLiteral("staff_id")).asInteger());
    Form2->id_person = int(list.field(QStringLiteral("id")).asInteger());
    Form2->showModal();
    behaviours::reopenAt(list, recNo);
}

void TForm5::Button3Click() {
    Dataset& list = workers();
    if (list.isEmpty()) return;
    if (!Messages::confirmDelete(QStringLiteral("Удалить работника?"))) return;
    const int recNo = list.recNo();
    // A refusal (the person is referenced) ends here through the error display; the list
    // stays as it was.
    Form2->runPerson(QStringLiteral("delete from cmn_contractor.person where id =") +
                     sql::key(list.field(QStringLiteral("id")).asInteger()));
    behaviours::reopenAt(list, recNo);
}

TForm2::TForm2(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Работники"));
    for (Dataset* ds : {&staffpos, &roles, &department}) ds->setConnection(&DataModule6->ADO_DB);
    staffpos.setSql(QStringLiteral("select * from hrms_staffpos.staffpos order by s_caption"));
    roles.setSql(QStringLiteral("select * from adm_role.roles order by s_caption"));
    department.setSql(QStringLiteral("select * from cmn_department.department order by s_caption"));
    cmd_person.setConnection(&DataModule6->ADO_DB);

    GroupBox1 = new QGroupBox(QStringLiteral("Данные о работнике"), this);
    Edit1 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    Edit1->setMinimumWidth(300);
    LCB_staffpos = new DbLookupCombo(GroupBox1);
    LCB_department = new DbLookupCombo(GroupBox1);
    LCB_roles = new DbLookupCombo(GroupBox1);
    LCB_staffpos->setListSource(&staffpos, QStringLiteral("id"), QStringLiteral("s_caption"));
    LCB_department->setListSource(&department, QStringLiteral("id"), QStringLiteral("s_caption"));
    LCB_roles->setListSource(&roles, QStringLiteral("id"), QStringLiteral("s_caption"));
    for (DbLookupCombo* box : {LCB_staffpos, LCB_department, LCB_roles}) box->setMaxVisibleItems(10);

    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("Фамилия"), Edit1);
    form->addRow(QStringLiteral("Имя"), Edit2);
    form->addRow(QStringLiteral("Отчество"), Edit3);
    form->addRow(QStringLiteral("Должность"), LCB_staffpos);
    form->addRow(QStringLiteral("Подразделение"), LCB_department);
    form->addRow(QStringLiteral("Роль"), LCB_roles);

    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    layoutEditWindow(this, GroupBox1, {Button1, Button2});

    onClicked(Button1, this, [this] { Button1Click(); });
    behaviours::installWheelStepping(this, {LCB_roles, LCB_staffpos, LCB_department});
    setupWindow(true);
}

void TForm2::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    Edit1->setFocus();
}

void TForm2::done(int result) {
    staffpos.close();
    roles.close();
    department.close();
    FormBase::done(result);
}

void TForm2::runPerson(const QString& statements) {
    Transaction t(DataModule6->ADO_DB);
    cmd_person.setCommandText(statements);
    cmd_person.execute();
    t.commit();
}

void TForm2::Button1Click() {
    if (!behaviours::allFilled({Edit1->text(), Edit2->text(), Edit3->text(), LCB_roles->currentText(),
                                LCB_department->currentText(), LCB_staffpos->currentText()}))
        return;
    const QString f = Edit1->text().trimmed();
    const QString i = Edit2->text().trimmed();
    const QString o = Edit3->text().trimmed();
    const QString fullName = sql::text(f + QLatin1Char(' ') + i + QLatin1Char(' ') + o);
    const QString p = keyOf(LCB_staffpos);
    const QString d = keyOf(LCB_department);
    const QString r = keyOf(LCB_roles);
    QString statement;
    if (Tag == 1)
        statement = QStringLiteral("INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, "
                                   "s_third_name, id_staffpos, id_department, id_role)VALUES(") +
                    fullName + QStringLiteral(", ") + sql::text(f) + QStringLiteral(", ") + sql::text(i) +
                    QStringLiteral(", ") + sql::text(o) + QStringLiteral(", ") + p + QStringLiteral(", ") + d +
                    QStringLiteral(", ") + r + QLatin1Char(')');
    else
        statement = QStringLiteral("UPDATE cmn_contractor.person SET s_caption=") + fullName +
                    QStringLiteral(", s_second_name=") + sql::text(f) + QStringLiteral(", s_first_name=") +
                    sql::text(i) + QStringLiteral(", s_third_name=") + sql::text(o) +
                    QStringLiteral(", id_staffpos=") + p + QStringLiteral(", id_department=") + d +
                    QStringLiteral(", id_role=") + r + QStringLiteral(" where cmn_contractor.person.id=") +
                    sql::key(id_person);
    runPerson(statement);
    workers().close();
    workers().open();
    accept();
}

void TForm5::showFromMenu() {
    Tag = 0;  // the buttons a picking caller hid stay as it left them
    DataModule6->workers.open();
    showModal();
    DataModule6->workers.close();
}
