#include "app/MainWindow.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "app/LoginWindow.h"
#include "app/PlantPicture.h"
#include "app/Termination.h"
#include "app/VersionCheck.h"
#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/workstation.h"
#include "production/current_production.h"
#include "production/demand.h"
#include "production/requests.h"
#include "purchasing/purchase_requests.h"
#include "reference/contractors.h"
#include "reference/departments.h"
#include "reference/items.h"
#include "reference/nomenclature.h"
#include "reference/operations.h"
#include "reference/persons.h"
#include "reference/positions.h"
#include "reference/processes.h"
#include "reference/roles.h"
#include "shipping/shipment_lines.h"
#include "shipping/shipment_requests.h"
#include "shopfloor/journal.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "warehouse/finished_goods.h"
#include "warehouse/movements.h"
#include "warehouse/raw_stock.h"

namespace {

QMenu* menu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    return m;
}

// An item that opens a window. Items whose windows are not part of this build yet (no `open`)
// stay visible and disabled.
QAction* item(QMenu* menu, const char* name, const QString& caption,
              std::function<void()> open = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setEnabled(bool(open));
    if (open) onTriggered(a, menu, std::move(open));
    return a;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : FormBase(parent) {
    // The data module comes first: its connection opens on a worker thread while this window
    // and the login window are built. Like the windows it lives until the process ends;
    // nothing tears it down under them.
    DataModule6 = new TDataModule6;
    setWindowTitle(QStringLiteral("ORVEL.ERP"));
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // Each window opened from the menu prepares itself for ordinary work.
    QMenu* m = m_referenceMenu = menu(bar, "N2", QStringLiteral("Справочники"));
    item(m, "N19", QStringLiteral("Подразделения"), [] { Form30->showFromMenu(); });
    item(m, "N1", QStringLiteral("Персонал"), [] { Form5->showFromMenu(); });
    item(m, "N8", QStringLiteral("Должности"), [] { Form26->showFromMenu(); });
    item(m, "N21", QStringLiteral("Роли"), [] { Form32->showFromMenu(); });
    item(m, "N24", QStringLiteral("Контрагенты"), [] { Form34->showFromMenu(); });
    m->addSeparator();
    item(m, "N9", QStringLiteral("Вид номенклатуры"), [] { Form28->showFromMenu(); });
    item(m, "N3", QStringLiteral("ТМЦ"), [] { Form3->showFromMenu(); });
    item(m, "N6", QStringLiteral("Операции"), [] { Form8->showFromMenu(); });
    item(m, "N4", QStringLiteral("Техпроцессы"), [] { Form4->showFromMenu(); });
    m->addSeparator();
    item(m, "N20", QStringLiteral("Администрарование"), [] { Form35->showFromMenu(); });

    m = menu(bar, "N29", QStringLiteral("Снабжение"));
    item(m, "N30", QStringLiteral("Потребность"), [] { Form59->showFromMenu(); });
    item(m, "N31", QStringLiteral("Закупка"), [] { Form60->showFromMenu(); });

    m = menu(bar, "N13", QStringLiteral("Склады"));
    item(m, "N15", QStringLiteral("Склад сырья и заготовок"), [] { Form36->showFromMenu(); });
    item(m, "N14", QStringLiteral("Склад ГП и заготовок"), [] { Form50->showFromMenu(); });
    item(m, "N33", QStringLiteral("Движение"), [] { Form74->showFromMenu(); });

    m = menu(bar, "N18", QStringLiteral("Производство"));
    item(m, "N25", QStringLiteral("Номенклатура"), [] { Form46->showFromMenu(); });
    item(m, "N26", QStringLiteral("Заявки"));  // never enabled
    item(m, "N27", QStringLiteral("Табель"), [] { Form45->showFromMenu(); });

    m = menu(bar, "N16", QStringLiteral("Маркетинг"));
    item(m, "N17", QStringLiteral("Заявки в производство"), [] { Form41->showFromMenu(); });
    item(m, "N32", QStringLiteral("Заявки на отгрузку"), [] { Form67->showFromMenu(); });
    item(m, "N34", QStringLiteral("Отгрузки"), [] { Form70->showFromMenu(); });

    m = menu(bar, "N12", QStringLiteral("База"));
    item(m, "N28", QStringLiteral("Очистить базу"), [this] { clearDatabase(); });

    QAction* exit = bar->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("N5"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // The plant's picture fills the window; Esc closes it, a dialog's own cancel key.
    // Drawn when the window is first shown: nobody sees it before the login.
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(kPictureSize);
    m_versionTimer = new QTimer(this);
    m_versionTimer->setObjectName(QStringLiteral("Timer1"));
    m_versionTimer->setInterval(30000);
    connect(m_versionTimer, &QTimer::timeout, this, guard([this] { checkVersion(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    layout->addWidget(m_picture);

    // The login window, created below, already gives this window its caption.
    Form1 = this;
    setupWindow(true);
    m_versionTimer->start();
    // The login window belongs to the main window's creation; it makes sure of the data
    // module's connection.
    Form23 = new TForm23;
}

void TForm1::showEvent(QShowEvent* e) {
    if (m_picture->pixmap().isNull()) m_picture->setPixmap(plantPicture(kPictureSize));
    FormBase::showEvent(e);
}

void TForm1::setServerCaption(const QString& caption) { setWindowTitle(caption); }

void TForm1::allowReferenceData(bool allowed) { m_referenceMenu->setEnabled(allowed); }

void TForm1::clearDatabase() {
    // Enter answers No: the operational data of the whole plant goes on Yes.
    if (Messages::show(QStringLiteral("Ошибка"), QStringLiteral("Очистить базу?"), MsgIcon::Error,
                       MsgButtons::YesNo, true) != QMessageBox::Yes)
        return;
    // All of it or nothing: a failure half-way leaves the operational data as it was.
    if (!workstation::clearOperationalData(DataModule6->ADO_DB)) return;
    termination::terminate();
}

void TForm1::checkVersion() {
    if (!termination::requested()) VersionCheck();
}
