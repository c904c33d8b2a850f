#include "app/MainWindow.h"

#include <QVBoxLayout>

#include "app/LoginWindow.h"
#include "app/PlantPicture.h"
#include "app/Termination.h"
#include "app/VersionCheck.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/Messages.h"
#include "data/DataModule.h"
#include "data/Transaction.h"
#include "production/requests.h"
#include "reference/contractors.h"
#include "reference/departments.h"
#include "reference/items.h"
#include "reference/nomenclature.h"
#include "reference/operations.h"
#include "reference/persons.h"
#include "reference/positions.h"
#include "reference/processes.h"
#include "reference/roles.h"

namespace {

// Items whose windows are not part of this build yet stay visible and disabled; an item gets
// its handler when its window exists.
QAction* item(QMenu* menu, QAction*& member, const char* name, const QString& caption) {
    member = menu->addAction(caption);
    member->setObjectName(QLatin1String(name));
    member->setEnabled(false);
    return member;
}

QMenu* menu(QMenuBar* bar, QMenu*& member, const char* name, const QString& caption) {
    member = bar->addMenu(caption);
    member->setObjectName(QLatin1String(name));
    return member;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("ORVEL.ERP"));
    MainMenu1 = new QMenuBar(this);

    QMenu* m = menu(MainMenu1, N2, "N2", QStringLiteral("Справочники"));
    item(m, N19, "N19", QStringLiteral("Подразделения"))->setEnabled(true);
    item(m, N1, "N1", QStringLiteral("Персонал"))->setEnabled(true);
    item(m, N8, "N8", QStringLiteral("Должности"))->setEnabled(true);
    item(m, N21, "N21", QStringLiteral("Роли"))->setEnabled(true);
    item(m, N24, "N24", QStringLiteral("Контрагенты"))->setEnabled(true);
    m->addSeparator();
    item(m, N9, "N9", QStringLiteral("Вид номенклатуры"))->setEnabled(true);
    item(m, N3, "N3", QStringLiteral("ТМЦ"))->setEnabled(true);
    item(m, N6, "N6", QStringLiteral("Операции"))->setEnabled(true);
    item(m, N4, "N4", QStringLiteral("Техпроцессы"))->setEnabled(true);
    m->addSeparator();
    item(m, N20, "N20", QStringLiteral("Администрарование"))->setEnabled(true);

    m = menu(MainMenu1, N29, "N29", QStringLiteral("Снабжение"));
    item(m, N30, "N30", QStringLiteral("Потребность"));
    item(m, N31, "N31", QStringLiteral("Закупка"));

    m = menu(MainMenu1, N13, "N13", QStringLiteral("Склады"));
    item(m, N15, "N15", QStringLiteral("Склад сырья и заготовок"));
    item(m, N14, "N14", QStringLiteral("Склад ГП и заготовок"));
    item(m, N33, "N33", QStringLiteral("Движение"));

    m = menu(MainMenu1, N18, "N18", QStringLiteral("Производство"));
    item(m, N25, "N25", QStringLiteral("Номенклатура"));
    item(m, N26, "N26", QStringLiteral("Заявки"));  // never enabled
    item(m, N27, "N27", QStringLiteral("Табель"));

    m = menu(MainMenu1, N16, "N16", QStringLiteral("Маркетинг"));
    item(m, N17, "N17", QStringLiteral("Заявки в производство"))->setEnabled(true);
    item(m, N32, "N32", QStringLiteral("Заявки на отгрузку"));
    item(m, N34, "N34", QStringLiteral("Отгрузки"));

    m = menu(MainMenu1, N12, "N12", QStringLiteral("База"));
    item(m, N28, "N28", QStringLiteral("Очистить базу"))->setEnabled(true);

    N5 = MainMenu1->addAction(QStringLiteral("Выход"));
    N5->setObjectName(QStringLiteral("N5"));

    Image1 = new QLabel(this);
    Image1->setPixmap(plantPicture(QSize(760, 480)));
    Timer1 = new QTimer(this);
    Timer1->setInterval(30000);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Image1);

    onTriggered(N19, this, [this] { N19Click(); });
    onTriggered(N1, this, [this] { N1Click(); });
    onTriggered(N8, this, [this] { N8Click(); });
    onTriggered(N21, this, [this] { N21Click(); });
    onTriggered(N24, this, [this] { N24Click(); });
    onTriggered(N9, this, [this] { N9Click(); });
    onTriggered(N20, this, [this] { N20Click(); });
    onTriggered(N3, this, [this] { N3Click(); });
    onTriggered(N17, this, [this] { N17Click(); });
    onTriggered(N4, this, [this] { N4Click(); });
    onTriggered(N6, this, [this] { N6Click(); });
    onTriggered(N28, this, [this] { N28Click(); });
    onTriggered(N5, this, [this] { N5Click(); });
    connect(Timer1, &QTimer::timeout, this, guard([this] { Timer1Timer(); }));

    FormCreate();
}

void TForm1::FormCreate() {
    // The login window, created below, already writes this window's caption.
    Form1 = this;
    setupWindow(true);
    Timer1->start();
    // The data module and the login window belong to the main window's creation: the module's
    // connection must exist before the login window opens it with the built-in account.
    // Like the windows it lives until the process ends; nothing tears it down under them.
    DataModule6 = new TDataModule6;
    Form23 = new TForm23;
}

// Each window opened from the menu prepares itself for ordinary work.
void TForm1::N19Click() { Form30->showFromMenu(); }

void TForm1::N1Click() { Form5->showFromMenu(); }

void TForm1::N8Click() { Form26->showFromMenu(); }

void TForm1::N21Click() { Form32->showFromMenu(); }

void TForm1::N24Click() { Form34->showFromMenu(); }

void TForm1::N9Click() { Form28->showFromMenu(); }

void TForm1::N20Click() { Form35->showFromMenu(); }

void TForm1::N3Click() { Form3->showFromMenu(); }

void TForm1::N4Click() { Form4->showFromMenu(); }

void TForm1::N6Click() { Form8->showFromMenu(); }

void TForm1::N17Click() { Form41->showFromMenu(); }

void TForm1::N28Click() {
    if (Messages::show(QStringLiteral("Ошибка"), QStringLiteral("Очистить базу?"), MsgIcon::Error,
                       MsgButtons::YesNo) != QMessageBox::Yes)
        return;
    // All of it or nothing: a failure half-way leaves the operational data as it was.
    Transaction t(DataModule6->ADO_DB);
    Dataset& control = DataModule6->Control;
    control.close();
    control.setSql(QStringLiteral(
        "SELECT truncate_tables('mnf_app');\n"
        "truncate table mnf_proc_tech.tp_operation;truncate table accounts_dep.smena;"
        "truncate table accounts_dep.h_tabel;truncate table accounts_dep.person_temp;"
        "SELECT truncate_tables('stk_stocks');SELECT truncate_tables('stk_purchase');"
        "update cmn_inventory_items.inventory_items set cost_price =0;"));
    control.open();
    control.close();
    t.commit();
    termination::terminate();
}

void TForm1::N5Click() { close(); }

void TForm1::Timer1Timer() {
    if (!termination::requested()) VersionCheck();
}
