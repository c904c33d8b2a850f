#include "reference/contractors.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <map>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/SqlText.h"

namespace {

const QString contractorTable = QStringLiteral("cmn_contractor.jur_person");

std::map<int, ContractorPickHandBack>& picks() {
    static std::map<int, ContractorPickHandBack> p;
    return p;
}

Dataset& contractors() { return DataModule6->jur_person; }

}  // namespace

const QString TForm34::purchaseDocsSql = QStringLiteral(
    "SELECT distinct  jp.* FROM cmn_contractor.jur_person jp, stk_purchase.purchase_doc pd where "
    "pd.id_jur_person = jp.id  order by jp.id");

TForm34::TForm34(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Контрагенты (34)"));
    Button4 = ButtonExit;
    DBGrid1->setColumns({{QStringLiteral("s_full_caption"), QStringLiteral("Наименование"), 320},
                         {QStringLiteral("s_ogrn"), QStringLiteral("ОГРН"), 140},
                         {QStringLiteral("s_inn"), QStringLiteral("ИНН"), 120}});
    DBGrid1->setMinimumSize(620, 380);
    CheckBox1 = new QCheckBox(QStringLiteral("Заявки"), this);
    buildLayout();
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(1, CheckBox1);
    Button1->setDefault(true);
    // Contractors are found by any part of the short name, not only its beginning.
    installSearch([](const QString& t) { return QStringLiteral("s_caption like '%") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ConsumeAll);
    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGrid1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    connect(CheckBox1, &QCheckBox::toggled, this, guard([this](bool) { CheckBox1Click(); }));
    setupWindow(true);
    setListDataset(&DataModule6->jur_person);
}

void TForm34::registerPick(int callerTag, ContractorPickHandBack handBack) {
    if (handBack)
        picks()[callerTag] = std::move(handBack);
    else
        picks().erase(callerTag);
}

ContractorPickHandBack TForm34::assignToPurchaseDoc(Dataset& purchaseDoc) {
    return [&purchaseDoc](const Dataset& jp) {
        if (!purchaseDoc.isOpen() || purchaseDoc.isEmpty()) return;  // no document to assign to
        const int recNo = purchaseDoc.recNo();
        behaviours::execute(QStringLiteral("UPDATE stk_purchase.purchase_doc SET id_jur_person=") +
                            sql::key(jp.field(QStringLiteral("id")).asInteger()) + QStringLiteral(" where id=") +
                            sql::key(purchaseDoc.field(QStringLiteral("id")).asInteger()));
        behaviours::reopenAt(purchaseDoc, recNo);
    };
}

void TForm34::showEvent(QShowEvent* e) {
    ListForm::showEvent(e);
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm34::done(int result) {
    // Whoever opens the list next expects all contractors; the box follows the text so that
    // it does not claim a selection the list no longer has.
    contractors().setSql(TDataModule6::jurPersonSql);
    {
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(false);
    }
    ListForm::done(result);
}

void TForm34::CheckBox1Click() {
    Dataset& list = contractors();
    list.close();
    list.setSql(CheckBox1->isChecked() ? purchaseDocsSql : TDataModule6::jurPersonSql);
    list.open();
}

void TForm34::Button1Click() {
    Form14->Tag = 1;
    for (QLineEdit* e : {Form14->Edit1, Form14->Edit2, Form14->Edit3, Form14->Edit4}) e->clear();
    Form14->showModal();
}

void TForm34::Button2Click() {
    Dataset& list = contractors();
    if (Tag != 0) {
        const auto it = picks().find(Tag);
        if (it == picks().end()) return;
        if (list.isOpen() && !list.isEmpty()) it->second(list);
        accept();
        return;
    }
    if (!list.isOpen() || list.isEmpty()) return;
    const int recNo = list.recNo();
    Form14->Tag = 0;
    Form14->Edit2->setText(list.field(QStringLiteral("s_caption")).asString().trimmed());
    Form14->Edit1->setText(list.field(QStringLiteral("s_full_caption")).asString().trimmed());
    Form14->Edit3->setText(list.field(QStringLiteral("s_inn")).asString().trimmed());
    Form14->Edit4->setText(list.field(QStringLiteral("s_ogrn")).asString().trimmed());
    Form14->showModal();
    if (list.isOpen() && list.recordCount() > 0) list.setRecNo(recNo);
}

void TForm34::Button3Click() { behaviours::deleteCurrent(contractors(), contractorTable); }

// ---------------------------------------------------------------------------------------------

TForm14::TForm14(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Ведение контрагентов"));
    GroupBox1 = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    Edit2 = new QLineEdit(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    Edit4 = new QLineEdit(GroupBox1);
    Edit1->setMinimumWidth(360);
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("Наименование"), Edit2);
    form->addRow(QStringLiteral("Полное ниамен."), Edit1);
    form->addRow(QStringLiteral("ИНН"), Edit3);
    form->addRow(QStringLiteral("ОГРН"), Edit4);
    Button5 = new QPushButton(QStringLiteral("Записать"), this);
    Button5->setDefault(true);
    Button6 = new QPushButton(QStringLiteral("Отмена"), this);
    layoutEditWindow(this, GroupBox1, {Button5, Button6});
    onClicked(Button5, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow();
}

void TForm14::showEvent(QShowEvent* e) {
    FormBase::showEvent(e);
    Edit2->setFocus();
}

void TForm14::Button5Click() {
    // Only the full name is required; it is checked trimmed but stored as typed.
    if (!behaviours::allFilled({Edit1->text()})) return;
    Dataset& list = contractors();
    const QString shortName = sql::text(Edit2->text());
    const QString fullName = sql::text(Edit1->text());
    const QString inn = sql::text(Edit3->text());
    const QString ogrn = sql::text(Edit4->text());
    if (Tag == 1)
        behaviours::execute(
            QStringLiteral("INSERT INTO cmn_contractor.jur_person(s_caption, s_full_caption, s_ogrn, s_inn)VALUES(") +
            shortName + QLatin1Char(',') + fullName + QStringLiteral(" ,") + ogrn + QStringLiteral(", ") + inn +
            QLatin1Char(')'));
    else
        behaviours::execute(QStringLiteral("UPDATE cmn_contractor.jur_person  SET s_caption=") + shortName +
                            QStringLiteral(", s_full_caption=") + fullName + QStringLiteral(", s_ogrn=") + ogrn +
                            QStringLiteral(", s_inn=") + inn + QStringLiteral(" WHERE id=") +
                            sql::key(list.field(QStringLiteral("id")).asInteger()));
    list.close();
    list.open();
    accept();
}

void TForm34::showFromMenu() {
    openForWork();
    CheckBox1->hide();
    DataModule6->jur_person.open();
    showModal();
    DataModule6->jur_person.close();
    CheckBox1->show();
}
