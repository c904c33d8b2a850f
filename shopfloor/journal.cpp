/*
 * One day's work records in the production journal are shown for one of four shifts, each shift
 * read by its own dataset parameterised by the date. Four switches pick the shift: cur_smena holds
 * its number 1..4 and the grid is pointed at that shift's dataset. Changing the date reopens all
 * four lists with the new date, "Обновить" reopens them with the date they have, and adding a
 * record reopens only the current shift's list, keeping its sort. applyLogin stores the login and
 * enables controls by rights and should precede showFromMenu, which resets the date to today and
 * opens only the first shift. A menu opens the time sheets and the summary reports.
 */
#include "shopfloor/journal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/DataModule.h"
#include "data/Feedback.h"
#include "shopfloor/reports.h"
#include "shopfloor/time_grids.h"
#include "shopfloor/time_sheet.h"
#include "shopfloor/work_record.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"

namespace {

// Object names of the shift switches; index 0..3 stands for shifts 1..4.
const char* const shiftNames[4] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"};
// The chosen shift's switch is drawn bold on green.
const QColor chosenShiftColor(0, 128, 0);

// Qt numbers days Monday 1 to Sunday 7 with Saturday 6, so only Saturday and Sunday count.
bool isWeekend(const QDate& day) { return day.dayOfWeek() >= Qt::Saturday; }

// Adds a named menu item that runs `open` when triggered, with `context` as the receiver of the
// connection.
template <typename F>
QAction* openingItem(QMenu* menu, const char* name, const QString& caption, QObject* context,
                     F open) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    onTriggered(a, context, std::move(open));
    return a;
}

}  // namespace

TForm45::TForm45(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Производство (45)"));
    QMenuBar* bar = buildMenu();
    QHBoxLayout* shiftRow = buildShiftRow();
    buildRecordsGrid();
    QHBoxLayout* buttons = buildButtons();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(shiftRow);
    layout->addWidget(m_recordsGrid);
    layout->addLayout(buttons);
    // Signals are connected only after every widget exists, and after the first switch was
    // checked, so building fires no shiftChosen.
    connectSignals();
    // Colours the first switch, checked while building, as chosen.
    styleShiftButtons();
    setupWindow(true);
}

// "Табель" opens the time sheets, "Отчеты" the summary reports.
QMenuBar* TForm45::buildMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* sheets = bar->addMenu(QStringLiteral("Табель"));
    // The monthly grids open for the current month, the shift sheet for the journal's.
    const auto grid = [](TForm78::Mode mode) {
        return [mode] { Form78->showMode(mode, QDate::currentDate()); };
    };
    openingItem(sheets, "N9", QStringLiteral("Табель сделка"), this,
                grid(TForm78::Mode::PieceWork));
    openingItem(sheets, "N13", QStringLiteral("Табель по сменам"), this,
                [this] { Form19->showForMonth(journalDate()); });
    openingItem(sheets, "N14", QStringLiteral("Табель хоз. работ"), this,
                grid(TForm78::Mode::Housekeeping));
    openingItem(sheets, "N15", QStringLiteral("Табель ср. сдельная"), this,
                grid(TForm78::Mode::AveragePieceRate));
    openingItem(sheets, "N17", QStringLiteral("Общий табель"), this, grid(TForm78::Mode::AllWork));
    QMenu* reports = bar->addMenu(QStringLiteral("Отчеты"));
    QAction* summaryReports = reports->addAction(QStringLiteral("Сводные отчеты"));
    summaryReports->setObjectName(QStringLiteral("N10"));
    onTriggered(summaryReports, this, [] { Form18->showForJournal(); });
    bar->addAction(QStringLiteral("Выход"));  // no action of its own
    return bar;
}

// The journal's day, its shift and whether the day is a day off.
QHBoxLayout* TForm45::buildShiftRow() {
    m_dateEdit = new QDateEdit(this);
    m_dateEdit->setObjectName(QStringLiteral("DateT"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    const QString shiftCaptions[4] = {QStringLiteral("Смена №1"), QStringLiteral("Смена №2"),
                                      QStringLiteral("Смена №3"), QStringLiteral("Переработка")};
    auto* top = new QHBoxLayout;
    top->addWidget(m_dateEdit);
    for (int i = 0; i < 4; ++i) {
        m_shiftButtons[i] = new QRadioButton(shiftCaptions[i], this);
        m_shiftButtons[i]->setObjectName(QLatin1String(shiftNames[i]));
        m_shiftButtons[i]->setAutoFillBackground(true);
        top->addWidget(m_shiftButtons[i]);
    }
    m_shiftButtons[0]->setChecked(true);
    m_dayOffBox = new QCheckBox(QStringLiteral("Выходной"), this);
    m_dayOffBox->setObjectName(QStringLiteral("CBox1"));
    top->addWidget(m_dayOffBox);
    top->addStretch();
    return top;
}

void TForm45::buildRecordsGrid() {
    m_recordsGrid = new DbGrid(this);
    m_recordsGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_recordsGrid->setColumns({
        {QStringLiteral("fio"), QStringLiteral("Фамилия И.О.")},
        {QStringLiteral("marka"), QStringLiteral("Марка изделия")},
        {QStringLiteral("vid_oper"), QStringLiteral("Операция")},
        {QStringLiteral("nmn"), QStringLiteral("Вид")},
        {QStringLiteral("s_caption_color"), QStringLiteral("Цвет"), -1, false, Qt::AlignCenter},
        {QStringLiteral("time"), QStringLiteral("Часы")},
        {QStringLiteral("kol_vo"), QStringLiteral("Кол-во")},
        {QStringLiteral("brak"), QStringLiteral("Брак")},
        {QStringLiteral("summa"), QStringLiteral("Итого (р.)")},
        {QStringLiteral("prize"), QStringLiteral("Премия (%)")},
        {QStringLiteral("ok"), QStringLiteral("OK"), -1, false, Qt::AlignCenter},
        {QStringLiteral("vvod"), QStringLiteral("Заведен"), -1, false, Qt::AlignCenter},
        {QStringLiteral("id_doc"), QStringLiteral("№ ЗВП")},
    });
    // Column 9 counted from zero is "prize", so "Премия (%)" is hidden.
    m_recordsGrid->setColumnHidden(9, true);
    // shiftList sends any value of cur_smena other than 2..4 to the first shift's list.
    m_recordsGrid->setDataset(&shiftList(cur_smena));
    m_recordsGrid->setHistorySource({QStringLiteral("accounts_dep.smena"), QStringLiteral("id")});
    m_recordsGrid->setMinimumSize(900, 420);
}

QHBoxLayout* TForm45::buildButtons() {
    m_addButton = new QPushButton(QStringLiteral("Добавить"), this);
    m_addButton->setObjectName(QStringLiteral("Button1"));
    m_refreshButton = new QPushButton(QStringLiteral("Обновить"), this);
    m_refreshButton->setObjectName(QStringLiteral("Button8"));
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button4"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_refreshButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    return buttons;
}

void TForm45::connectSignals() {
    connect(m_dateEdit, &QDateEdit::dateChanged, this, guard([this] { dateChosen(); }));
    for (int i = 0; i < 4; ++i)
        connect(m_shiftButtons[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) shiftChosen(i + 1);
        });
    onClicked(m_refreshButton, this, [this] { refresh(); });
    onClicked(m_addButton, this, [this] { addRecord(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Shifts 2, 3 and 4 have their own lists; 1 and any other number, 0 included, give Smena1.
Dataset& TForm45::shiftList(int shift) {
    switch (shift) {
        case 2:
            return DataModule6->Smena2;
        case 3:
            return DataModule6->Smena3;
        case 4:
            return DataModule6->Smena4;
        default:
            return DataModule6->Smena1;
    }
}

Dataset& TForm45::currentShift() const { return shiftList(cur_smena); }

QDate TForm45::journalDate() const { return m_dateEdit->date(); }

void TForm45::applyLogin(const QByteArray& login, const QByteArray& password,
                         const LoginRights& rights) {
    user_login = login;
    user_password = password;
    // Checking an unchecked first switch already runs shiftChosen(1); setting cur_smena as well
    // covers the case where it was checked and no signal came.
    m_shiftButtons[0]->setChecked(true);
    cur_smena = 1;
    // A frozen journal stops browsing and refreshing, while adding depends only on addWorkRecords.
    const bool live = !rights.journalFrozen;
    m_addButton->setEnabled(rights.addWorkRecords);
    m_dateEdit->setEnabled(live);
    for (QRadioButton* b : m_shiftButtons) b->setEnabled(live);
    m_dayOffBox->setEnabled(live);
    m_refreshButton->setEnabled(live);
    m_recordsGrid->setEnabled(live);
}

void TForm45::showFromMenu() {
    // Each showing starts at today; only the first shift is read until the date changes or
    // "Обновить" is pressed.
    const QDate today = QDate::currentDate();
    {
        // Without the blocker, setDate would run dateChosen and open all four lists; here they
        // only get today as their parameter.
        const QSignalBlocker quiet(m_dateEdit);
        m_dateEdit->setDate(today);
    }
    // false leaves the day-off box as it was on a weekday and ticks it on a weekend.
    markDayOff(today, false);
    for (int shift = 1; shift <= 4; ++shift) {
        Dataset& list = shiftList(shift);
        list.close();
        list.setParam(QStringLiteral("data"), today);
    }
    // Shifts 2..4 stay closed, with today as their parameter, until the date changes or "Обновить"
    // reopens them.
    DataModule6->Smena1.open();
    showModal();
}

void TForm45::markDayOff(const QDate& day, bool clearOnWeekday) {
    if (isWeekend(day))
        m_dayOffBox->setChecked(true);
    else if (clearOnWeekday)
        m_dayOffBox->setChecked(false);
}

void TForm45::dateChosen() {
    const feedback::BusyScope busy;
    const QDate day = m_dateEdit->date();
    for (int shift = 1; shift <= 4; ++shift) {
        Dataset& list = shiftList(shift);
        list.close();
        list.setParam(QStringLiteral("data"), day);
        list.open();
    }
    // true makes the box follow the day: a Saturday ticks it, a Monday clears it.
    markDayOff(day, true);
    m_recordsGrid->setFocus();
}

void TForm45::shiftChosen(int shift) {
    cur_smena = shift;
    // A list still closed since showFromMenu stays closed here; switching shifts opens nothing.
    m_recordsGrid->setDataset(&shiftList(shift));
    styleShiftButtons();
}

void TForm45::styleShiftButtons() {
    for (int i = 0; i < 4; ++i) {
        QRadioButton* b = m_shiftButtons[i];
        const bool on = b->isChecked();
        QFont f = b->font();
        f.setBold(on);
        b->setFont(f);
        // A switch fills its background with its background role (the button face), not the
        // window colour.
        QPalette p = b->palette();
        // The chosen switch turns green; the others take the form's button colour back, undoing an
        // earlier green.
        p.setColor(b->backgroundRole(), on ? chosenShiftColor : palette().color(QPalette::Button));
        b->setPalette(p);
    }
}

void TForm45::refresh() {
    const feedback::BusyScope busy;
    for (int shift = 1; shift <= 4; ++shift) {
        Dataset& list = shiftList(shift);
        // Reopening with the parameter the list already has reads the same day again.
        list.close();
        list.open();
    }
}

void TForm45::addRecord() {
    Dataset& list = currentShift();
    // The new record is entered for the journal's date, not for today.
    Form11->openForAdding(m_dateEdit->date());
    Form11->showModal();
    // The sort is read before closing and put back after reopening, so the reopened list keeps the
    // order chosen.
    const QString order = list.sort();
    list.close();
    list.open();
    list.setSort(order);
}

void TForm45::showRecord(qint64 id) {
    Dataset& list = currentShift();
    const QString order = list.sort();
    list.close();
    list.open();
    list.setSort(order);
    // Located after the sort is restored, so the current row is the record with that id in the
    // list's own order.
    list.locate(QStringLiteral("id"), id);
}
