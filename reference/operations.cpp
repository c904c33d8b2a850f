#include "reference/operations.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "reference/operation_editor.h"

TForm8::TForm8(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Операции"));
    DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Операции"), 220},
                         {QStringLiteral("s_description"), QStringLiteral("Описание"), 320}});
    DBGrid1->setMinimumSize(580, 360);
    buildLayout();
    installSearch([](const QString& t) { return QStringLiteral("s_caption like '") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ConsumeAll);
    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGrid1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    setupWindow(true);
    // No close box: the list is left through "Выход" (or Esc).
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setListDataset(&DataModule6->operation_type);
}

void TForm8::showEvent(QShowEvent* e) {
    ListForm::showEvent(e);
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm8::Button1Click() {
    Form9->Edit1->clear();  // the description keeps its last text, as the plant is used to
    Form9->Tag = 1;
    Form9->showModal();
}

void TForm8::Button2Click() {
    Dataset& list = DataModule6->operation_type;
    if (Tag != 0) {
        // Picked for the operation editor.
        if (!list.isEmpty()) {
            Form10->Edit2->setText(list.field(QStringLiteral("s_caption")).asString().trimmed());
            Form10->id_type = int(list.field(QStringLiteral("id")).asInteger());
        }
        accept();
        return;
    }
    if (list.isEmpty()) return;
    const int recNo = list.recNo();
    Form9->Tag = 2;
    Form9->Edit1->setText(list.field(QStringLiteral("s_caption")).asString().trimmed());
    Form9->Edit2->setText(list.field(QStringLiteral("s_description")).asString().trimmed());
    Form9->showModal();
    if (list.recordCount() > 0) list.setRecNo(recNo);
}

void TForm8::Button3Click() {
    behaviours::deleteCurrent(DataModule6->operation_type, QStringLiteral("mnf_operation.operation_type"));
}

TForm9::TForm9(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Ведение оераций"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit1->setMinimumWidth(320);
    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Операция"), Edit1);
    form->addRow(QStringLiteral("Описание"), Edit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    onClicked(Button1, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm9::showEvent(QShowEvent* e) {
    FormBase::showEvent(e);
    Edit1->setFocus();
}

void TForm9::Button1Click() {
    if (!behaviours::allFilled({Edit1->text()})) return;
    Dataset& list = DataModule6->operation_type;
    const QString caption = sql::text(Edit1->text().trimmed());
    const QString description = sql::text(Edit2->text().trimmed());
    if (Tag == 1)
        behaviours::execute(QStringLiteral("insert into mnf_operation.operation_type(s_caption, s_description)VALUES(") +
                            caption + QStringLiteral(" ,") + description + QLatin1Char(')'));
    else
        behaviours::execute(QStringLiteral("UPDATE mnf_operation.operation_type SET s_caption=") + caption +
                            QStringLiteral(", s_description=") + description + QStringLiteral(" where id=") +
                            sql::key(list.field(QStringLiteral("id")).asInteger()));
    list.close();
    list.open();
    accept();
}

void TForm8::showFromMenu() {
    openForWork();
    DataModule6->operation_type.open();
    showModal();
    DataModule6->operation_type.close();
}
