// The toolkit every window stands on: message boxes, the error guard, modal show, the data-aware
// grid, lookup box and label, and the key filters of number boxes.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <array>
#include <memory>
#include <stdexcept>

#include "common/TestDb.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Feedback.h"
#include "data/odbc/Connection.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/DocumentLinesForm.h"
#include "ui/FormBase.h"
#include "ui/Guard.h"
#include "ui/ItemQuantityPrice.h"
#include "ui/KeyFilters.h"
#include "ui/ListForm.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"

namespace {

// The parts list every data-aware test reads: Cyrillic captions, a decimal with its scale,
// nulls, dates and a caption far longer than the others.
const char* kPartsSql = R"sql(
create table ui_parts (id integer primary key, s_caption varchar(80), qty numeric(18,4),
                       made date, stamp timestamp);
insert into ui_parts values
 (1, 'Кронштейн К-1', 12.5, '2024-03-05', '2024-03-05 08:30:00'),
 (2, 'Панель боковая', 3, '2024-01-31', null),
 (3, 'Ёмкость 200 л', 0.125, null, '2023-12-31 23:59:00'),
 (4, 'Рама', null, '2024-02-29', null),
 (5, 'Швеллер 10П с длинным названием для проверки ширины колонки', 1000, '2024-06-01', null);
)sql";

// The fields are in the order of the select in parts(), so a column's position here is also its
// model column; qty, for example, is column 2.
const QList<GridColumn> kPartColumns = {
    {QStringLiteral("id"), QStringLiteral("№")},
    {QStringLiteral("s_caption"), QStringLiteral("Наименование")},
    {QStringLiteral("qty"), QStringLiteral("Кол-во")},
    {QStringLiteral("made"), QStringLiteral("Дата")},
    {QStringLiteral("stamp"), QStringLiteral("Время")},
};

// Records every box instead of showing it and answers with a fixed button.
struct BoxRecorder {
    // Every box in the order it was asked for.
    QList<MessageRecord> boxes;
    // The responder lives as long as the recorder. The destructor clears it, so a later box is
    // never recorded into an object that is gone.
    explicit BoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok) {
        Messages::setResponder([this, answer](const MessageRecord& r) {
            boxes.append(r);
            return answer;
        });
    }
    ~BoxRecorder() { Messages::setResponder({}); }
};

// Types text key by key; QTest::keyClicks takes only Latin-1 characters.
void typeText(QWidget* w, const QString& text) {
    // Key_A only carries the event; the line edit inserts the event's text, so Cyrillic letters
    // such as "б" arrive as typed.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_A, QString(c), {});
}

// Scans the rows in the dataset's current order and filter, so the answer changes after a sort or
// filter. Returns -1 when the id is absent; the column index is looked up once.
int rowOfId(const Dataset& ds, int id) {
    const int c = ds.fieldIndex(QStringLiteral("id"));
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.integer(r, c) == id) return r;
    return -1;
}

}  // namespace

// A lines window as the plant's are made: header, a box of its own above the grid (made after
// the base's controls) and a button of its own after "Удалить".
class LinesWindow : public DocumentLinesForm {
public:
    // The header and the base's grid and buttons are made before aboveGrid and own. The tab-order
    // test relies on that, expecting the layout rather than creation order to decide Tab.
    explicit LinesWindow(Dataset* document) {
        buildHeader(QStringLiteral("Документ"),
                    {{"DBEdit1", "Номер:", "id"}, {"DBEdit2", "Деталь:", "s_caption", 200}},
                    {.fieldsPerRow = 2}, document);
        aboveGrid = new QLineEdit(this);
        own = new QPushButton(QStringLiteral("Своя"), this);
        // own is handed in as an extra button; the expected tab chain places it between "Удалить"
        // and the exit button.
        buildLayout(aboveGrid, {own});
    }
    using DocumentLinesForm::addButton;
    using DocumentLinesForm::deleteButton;
    using DocumentLinesForm::exitButton;
    using DocumentLinesForm::linesGrid;
    using DocumentLinesForm::showLines;
    QLineEdit* aboveGrid;
    QPushButton* own;
};

// The controls Tab reaches from the window on, in order.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    // Walks the focus chain from the window until it comes back to it, keeping only widgets that
    // take Tab focus. Disabled or hidden widgets are not skipped.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) chain << w;
    return chain;
}

class TestUiToolkit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void messageBoxes_data();
    void messageBoxes();
    void realBoxSpeaksRussian();
    void enterAnswersTheDefault_data();
    void enterAnswersTheDefault();

    void guardShowsError_data();
    void guardShowsError();
    void guardStopsHandlerAtFailedStatement();
    void guardPassesSignalArguments();
    void guardShowsOneLostLinkBoxAtATime();
    void noticeAfterHandlerAndBusyPointer();

    void modalHookRunsNestedFlow();
    void showModalRunsExecWithoutHook();
    void setupWindowFixesFrame();

    void gridShowsValues_data();
    void gridShowsValues();
    void gridModelSurvivesResets();
    void gridSelectionFollowsCursor();
    void gridRowColour();
    void gridTitleAndCellButton();
    void gridDoubleClickAndEnter();
    void gridColumnWidths();
    void gridOverLargeDataset();

    void lookupKey_data();
    void lookupKey();
    void lookupFollowsUserAndList();
    void lookupWheelOnlyWhenFocused();

    void dbTextFollowsCursor();

    void linesWindowTabFollowsLayout();
    void linesWindowShownForLooking();
    void linesWindowFilledHeader();
    void itemBoxRowOfTheWindowInTabOrder();
    void listWithoutSearchPicks();

    void keyFilters_data();
    void keyFilters();

private:
    std::unique_ptr<Dataset> parts(const QString& order = QStringLiteral("id"));

    // m_db holds the test database. m_conn is the one connection opened in initTestCase; every
    // dataset in the tests shares it.
    std::unique_ptr<TestDb> m_db;
    odbc::Connection m_conn;
};

// The parts table is created and filled once for the whole run; the tests only read it.
void TestUiToolkit::initTestCase() {
    Q_INIT_RESOURCE(resources);  // the icon is compiled into the client's static library
    m_db = std::make_unique<TestDb>();
    m_db->exec(QString::fromUtf8(kPartsSql));
    m_conn.open(m_db->connectionString());
}

// Runs after every test, so a responder or modal hook set in one test can never answer another
// test's boxes or windows.
void TestUiToolkit::cleanup() {
    Messages::setResponder({});
    FormBase::setModalHook({});
}

// order is appended to the SQL as it stands, so it must be a valid order-by expression. The caller
// owns the opened dataset.
std::unique_ptr<Dataset> TestUiToolkit::parts(const QString& order) {
    auto ds = std::make_unique<Dataset>(&m_conn);
    ds->setSql(QStringLiteral("select id, s_caption, qty, made, stamp from ui_parts order by ") +
               order);
    ds->open();
    return ds;
}

// ---- messages ----

void TestUiToolkit::messageBoxes_data() {
    // Each row names the Messages call, the button the recorder answers with, and what the
    // recorded box must hold.
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<bool>("result");  // of the Yes/No calls
    QTest::addColumn<bool>("defaultNo");

    QTest::newRow("error") << "error" << int(QMessageBox::Ok) << "Ошибка"
                           << "Все поля должны быть заполнены!" << MsgIcon::Error << MsgButtons::Ok
                           << false << false;
    // confirmDelete takes no arguments; its caption and text come from Messages, and its default
    // button is No.
    QTest::newRow("delete, default text, yes")
        << "confirmDelete" << int(QMessageBox::Yes) << "Удаление"
        << "Удалить строку?" << MsgIcon::Question << MsgButtons::YesNo << true << true;
    // Answering No makes confirmDelete return false.
    QTest::newRow("delete, no") << "confirmDelete" << int(QMessageBox::No) << "Удаление"
                                << "Удалить строку?" << MsgIcon::Question << MsgButtons::YesNo
                                << false << true;
    QTest::newRow("question") << "question" << int(QMessageBox::Yes) << "Запрос"
                              << "Заказать недостающее?" << MsgIcon::Question << MsgButtons::YesNo
                              << true << false;
    QTest::newRow("warning") << "warning" << int(QMessageBox::Ok) << "Внимание"
                             << "Цена ниже себестоимости" << MsgIcon::Warning << MsgButtons::Ok
                             << false << false;
    QTest::newRow("info") << "info" << int(QMessageBox::Ok) << "Сообщение"
                          << "Создана заявка на закупку МТР" << MsgIcon::Information
                          << MsgButtons::Ok << false << false;
}

void TestUiToolkit::messageBoxes() {
    QFETCH(QString, call);
    QFETCH(int, answer);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(MsgIcon, icon);
    QFETCH(MsgButtons, buttons);
    QFETCH(bool, result);
    QFETCH(bool, defaultNo);

    // The answer travels as int in the data table and is cast back to a button here.
    BoxRecorder rec{QMessageBox::StandardButton(answer)};
    // The calls that return nothing leave got false, matching their rows' result.
    bool got = false;
    if (call == "error") Messages::error(text);
    if (call == "confirmDelete") got = Messages::confirmDelete();
    if (call == "question") got = Messages::question(caption, text);
    if (call == "warning") Messages::warning(text);
    if (call == "info") Messages::info(text);

    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].caption, caption);
    QCOMPARE(rec.boxes[0].text, text);
    QCOMPARE(rec.boxes[0].icon, icon);
    QCOMPARE(rec.boxes[0].buttons, buttons);
    QCOMPARE(rec.boxes[0].defaultNo, defaultNo);
    QCOMPARE(got, result);
}

// No responder is set, so a real QMessageBox runs its own loop. The zero timer fires inside that
// loop, reads the box and clicks No, which ends it; confirmDelete then returns false.
void TestUiToolkit::realBoxSpeaksRussian() {
    QString title;
    QStringList buttonTexts;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) buttonTexts << b->text();
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!Messages::confirmDelete());
    QCOMPARE(title, QStringLiteral("Удаление"));
    // Sorted, because the order of buttons in a box follows the platform's layout.
    buttonTexts.sort();
    QCOMPARE(buttonTexts, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}

// Enter on a real Yes/No box answers Yes, or No where the question's Yes cannot be undone.
void TestUiToolkit::enterAnswersTheDefault_data() {
    QTest::addColumn<bool>("defaultNo");
    QTest::addColumn<int>("answer");
    QTest::newRow("ordinary question") << false << int(QMessageBox::Yes);
    QTest::newRow("Yes cannot be undone") << true << int(QMessageBox::No);
}

void TestUiToolkit::enterAnswersTheDefault() {
    QFETCH(bool, defaultNo);
    QFETCH(int, answer);
    // Return goes to the open box and presses whichever button is its default, so the answer shows
    // which button that was.
    QTimer::singleShot(0, this, [] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(int(Messages::show(QStringLiteral("Ошибка"), QStringLiteral("Очистить базу?"),
                                MsgIcon::Error, MsgButtons::YesNo, defaultNo)),
             answer);
}

// ---- the guard ----

void TestUiToolkit::guardShowsError_data() {
    // thrown picks the exception, and shownStart must begin the box text. An empty shownAlso is
    // contained in any text, so such rows check nothing more.
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<QString>("shownAlso");

    // An ordinary database error is shown with the driver's text unchanged.
    QTest::newRow("database error as the driver says it")
        << "db"
        << "ERROR: duplicate key value" << QString();
    // A lost link is told in Russian only, and only what is known; the driver's English text
    // (the same whatever happened) is not shown.
    QTest::newRow("server ended the session") << "57P01"
                                              << "Связь с сервером базы данных прервалась."
                                              << "Проверьте, сохранилось ли";
    QTest::newRow("network gone") << "08S01"
                                  << "Связь с сервером базы данных прервалась."
                                  << "Проверьте, сохранилось ли";
    QTest::newRow("lost link worded by the data layer")
        << "worded"
        << "Сервер базы данных недоступен. Из этого действия ничего не записано." << QString();
    // A refusal by the server's rights gives a Russian line first, then the driver's text after
    // it.
    QTest::newRow("refused by the server's rights")
        << "42501"
        << "Недостаточно прав для этого действия.\n"
        << "ERROR: permission denied for table inventory_items";
    QTest::newRow("bad number typed") << "input"
                                      << "Неверное число: 12,,5" << QString();
    QTest::newRow("anything else") << "std"
                                   << "Файл отчёта не найден" << QString();
}

void TestUiToolkit::guardShowsError() {
    QFETCH(QString, thrown);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownAlso);

    BoxRecorder rec;
    bool after = false;
    // after proves that nothing past the throw runs, and that the exception ends inside guarded
    // rather than escaping the test.
    guarded([&] {
        if (thrown == "db") throw DbError(QStringLiteral("ERROR: duplicate key value"), "23505");
        if (thrown == "42501")
            throw DbError(QStringLiteral("ERROR: permission denied for table inventory_items"),
                          "42501");
        if (thrown == "57P01")
            throw DbError(QStringLiteral("FATAL: terminating connection"), "57P01");
        if (thrown == "08S01") throw DbError(QStringLiteral("could not send data"), "08S01");
        if (thrown == "worded") throw DbError(lostlink::unreachable(), "08001");
        if (thrown == "input") throw InputError(QStringLiteral("Неверное число: 12,,5"));
        if (thrown == "std") throw std::runtime_error("Файл отчёта не найден");
        after = true;
    });

    QVERIFY(!after);
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(rec.boxes[0].icon, MsgIcon::Error);
    QVERIFY2(rec.boxes[0].text.startsWith(shownStart), qPrintable(rec.boxes[0].text));
    QVERIFY(rec.boxes[0].text.contains(shownAlso));
    // The driver's English wording of a lost link must never reach the box; in the other rows
    // these words do not occur.
    QVERIFY(!rec.boxes[0].text.contains(QLatin1String("terminating")));
    QVERIFY(!rec.boxes[0].text.contains(QLatin1String("could not")));
}

// A timer whose handler fails while the box about the lost link is still open must not pile a
// second box on top of it; an ordinary error still shows.
void TestUiToolkit::guardShowsOneLostLinkBoxAtATime() {
    QList<MessageRecord> boxes;
    // While the first box is being answered, two more failures arrive, as from a timer under the
    // open box. The second lost-link box is dropped, and the duplicate-key error still shows,
    // giving two boxes in all.
    Messages::setResponder([&](const MessageRecord& r) {
        boxes << r;
        if (boxes.size() == 1) {
            guarded([] { throw DbError(lostlink::unreachable(), "08001"); });
            guarded([] { throw DbError(QStringLiteral("ERROR: duplicate key value"), "23505"); });
        }
        return QMessageBox::Ok;
    });
    guarded([] { throw DbError(lostlink::unreachable(), "08001"); });
    // Cleared before the checks, so no later box reaches the lambda that points at this function's
    // locals.
    Messages::setResponder({});
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, lostlink::unreachable());
    QCOMPARE(boxes[1].text, QStringLiteral("ERROR: duplicate key value"));
}

// The data layer's notice (a commit confirmed after the link broke) comes after the handler,
// once the window has done what follows a successful write; the pointer shows the waits and is
// back to normal afterwards, however the waits nest.
void TestUiToolkit::noticeAfterHandlerAndBusyPointer() {
    BoxRecorder rec;
    QStringList order;
    QList<bool> busyDuringWait;
    // Busy scopes nest: the pointer is busy inside the inner scope and still busy after it closes
    // while the outer one lives. The notice asked for inside the handler is held until guarded
    // returns, so the handler sees no box.
    guarded([&] {
        {
            feedback::BusyScope outer;
            {
                feedback::BusyScope inner;
                busyDuringWait << (QApplication::overrideCursor() != nullptr);
            }
            busyDuringWait << (QApplication::overrideCursor() != nullptr);
            feedback::notice(QStringLiteral("Сервер подтвердил: изменения сохранены."));
        }
        order << QStringLiteral("list reopened");
        QCOMPARE(rec.boxes.size(), 0);
    });
    QCOMPARE(busyDuringWait, QList<bool>({true, true}));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(order, QStringList{QStringLiteral("list reopened")});
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].caption, QStringLiteral("Сообщение"));

    // A real open waits under the pointer too.
    Dataset ds(&m_conn);
    ds.setSql(QStringLiteral("select 1 as one"));
    bool busyInOpen = false;
    QObject::connect(&ds, &Dataset::aboutToReset, &ds,
                     [&] { busyInOpen = QApplication::overrideCursor() != nullptr; });
    ds.open();
    QVERIFY(busyInOpen);
    QVERIFY(!QApplication::overrideCursor());
}

void TestUiToolkit::guardStopsHandlerAtFailedStatement() {
    BoxRecorder rec;
    QPushButton button;
    bool reached = false;
    Dataset ds(&m_conn);
    // onClicked runs the handler inside the guard, so the failing open raises a box and the click
    // returns normally.
    onClicked(&button, &button, [&] {
        ds.setSql(QStringLiteral("select * from no_such_table"));
        ds.open();
        reached = true;
    });

    button.click();  // must come back here: the exception stays inside the guard

    QVERIFY(!reached);
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].caption, QStringLiteral("Ошибка"));
    QVERIFY2(rec.boxes[0].text.contains("no_such_table"), qPrintable(rec.boxes[0].text));

    // The same connection goes on working after the failure.
    button.disconnect();
    // The table holds five rows, so reading them all shows the connection survived the failed
    // statement.
    auto ok = parts();
    QCOMPARE(ok->recordCount(), 5);
}

void TestUiToolkit::guardPassesSignalArguments() {
    BoxRecorder rec;
    QLineEdit edit;
    QString seen;
    int plainCalls = 0;
    // guard wraps handlers with the signal's argument and without it. Slots run in connection
    // order, and the first one's exception stays in its own guard, so the second still runs once.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, guard([&](const QString& text) {
        seen = text;
        throw InputError(QStringLiteral("Неверное число"));
    }));
    // A handler that wants nothing of the signal's arguments.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, guard([&] { ++plainCalls; }));

    edit.setText(QStringLiteral("12а"));

    QCOMPARE(seen, QStringLiteral("12а"));
    QCOMPARE(plainCalls, 1);
    QCOMPARE(rec.boxes.size(), 1);
    QCOMPARE(rec.boxes[0].text, QStringLiteral("Неверное число"));
}

// ---- modal show ----

namespace {

// A list window in miniature: "Выбрать" opens a picker and takes back its public field.
class PickerForm : public FormBase {
public:
    // Filled by the picker before it accepts; the caller reads it only after Accepted.
    int chosenId = 0;
};

class CallerForm : public FormBase {
public:
    // The click handler sets the picker's Tag to 43 before showing it, so the picker knows who
    // called. It also resets chosenId, so a rejected pick cannot hand back an old id.
    explicit CallerForm(PickerForm* picker) : m_picker(picker) {
        auto* l = new QVBoxLayout(this);
        pick = new QPushButton(QStringLiteral("Выбрать"), this);
        l->addWidget(pick);
        onClicked(pick, this, [this] {
            m_picker->Tag = 43;
            m_picker->chosenId = 0;
            pickResult = m_picker->showModal();
            if (pickResult == QDialog::Accepted) pickedId = m_picker->chosenId;
        });
    }
    QPushButton* pick;
    int pickResult = -1;
    int pickedId = 0;

private:
    PickerForm* m_picker;
};

}  // namespace

// The hook stands in for the dialog loop. Showing the caller clicks "Выбрать", which shows the
// picker and enters the hook again. The picker accepts with 17, and the hook returns result(), so
// each showModal returns what accept set. Neither window is ever really shown.
void TestUiToolkit::modalHookRunsNestedFlow() {
    PickerForm picker;
    CallerForm caller(&picker);
    QList<FormBase*> shown;
    int tagSeenByPicker = -1;
    FormBase::setModalHook([&](FormBase* f) {
        shown << f;
        if (f == &caller) {
            caller.pick->click();  // opens the picker, which reaches this hook again
            caller.accept();
        } else if (f == &picker) {
            tagSeenByPicker = picker.Tag;
            picker.chosenId = 17;
            picker.accept();
        }
        return f->result();
    });

    const int result = caller.showModal();

    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shown, (QList<FormBase*>{&caller, &picker}));
    QCOMPARE(tagSeenByPicker, 43);
    QCOMPARE(caller.pickResult, int(QDialog::Accepted));
    QCOMPARE(caller.pickedId, 17);
    QVERIFY(!caller.isVisible() && !picker.isVisible());
}

// Without a hook, showModal runs the dialog's own loop. The timer fires inside it while the form
// is visible, and done(7) ends the loop with 7.
void TestUiToolkit::showModalRunsExecWithoutHook() {
    FormBase form;
    bool wasVisible = false;
    QTimer::singleShot(0, &form, [&] {
        wasVisible = form.isVisible();
        form.done(7);
    });
    QCOMPARE(form.showModal(), 7);
    QVERIFY(wasVisible);
    QVERIFY(!form.isVisible());
}

void TestUiToolkit::setupWindowFixesFrame() {
    FormBase form;
    auto* l = new QVBoxLayout(&form);
    auto* button = new QPushButton(QStringLiteral("Записать"), &form);
    l->addWidget(button);
    // setupWindow(true) leaves only the close button, sets the icon from the compiled resources,
    // fixes the size with minimum equal to maximum, and centres the frame on the screen's free
    // area within 2 px.
    form.setupWindow(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const Qt::WindowFlags f = form.windowFlags();
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QVERIFY2(!form.windowIcon().pixmap(32, 32).isNull(), "the plant icon is missing");
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const QPoint screenCentre = form.screen()->availableGeometry().center();
    QVERIFY((form.frameGeometry().center() - screenCentre).manhattanLength() <= 2);

    // Hiding a button (as pick mode does) shrinks the window; it stays fixed.
    l->addWidget(new QPushButton(QStringLiteral("Удалить"), &form));
    // processEvents lets the layout recompute after each change; the window must follow the change
    // in height and still be fixed in size.
    QApplication::processEvents();
    const QSize withTwo = form.size();
    l->itemAt(1)->widget()->hide();
    QApplication::processEvents();
    QVERIFY(form.height() < withTwo.height());
    QCOMPARE(form.minimumSize(), form.maximumSize());
    form.hide();
}

// ---- grid ----

void TestUiToolkit::gridShowsValues_data() {
    // Each row gives a part id, a field, the text the grid shows and whether it is right-aligned.
    // Numbers align right; dates and text align left.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("right");

    QTest::newRow("integer") << 1 << "id"
                             << "1" << true;
    // numeric(18,4) holds 12.5000. Trailing fractional zeros are dropped and the separator becomes
    // a comma, giving "12,5". In 1000 only the fraction is trimmed, and 0.125 keeps all three
    // digits.
    QTest::newRow("decimal trimmed, comma") << 1 << "qty"
                                            << "12,5" << true;
    QTest::newRow("decimal without fraction") << 2 << "qty"
                                              << "3" << true;
    QTest::newRow("decimal in its scale") << 3 << "qty"
                                          << "0,125" << true;
    QTest::newRow("round thousand keeps its zeros") << 5 << "qty"
                                                    << "1000" << true;
    // A null shows as empty text but keeps the right alignment of its numeric column.
    QTest::newRow("null") << 4 << "qty"
                          << "" << true;
    QTest::newRow("date") << 1 << "made"
                          << "05.03.2024" << false;
    QTest::newRow("leap day") << 4 << "made"
                              << "29.02.2024" << false;
    // A timestamp is shown without seconds, as dd.MM.yyyy hh:mm.
    QTest::newRow("date-time") << 3 << "stamp"
                               << "31.12.2023 23:59" << false;
    QTest::newRow("text") << 3 << "s_caption"
                          << "Ёмкость 200 л" << false;
}

void TestUiToolkit::gridShowsValues() {
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(bool, right);

    auto ds = parts();
    DbGrid grid;
    grid.setColumns(kPartColumns);
    grid.setDataset(ds.get());
    const QAbstractItemModel* m = grid.model();
    int column = -1;
    // The model column is the field's position in kPartColumns.
    for (int c = 0; c < kPartColumns.size(); ++c)
        if (kPartColumns[c].field == field) column = c;
    const QModelIndex idx = m->index(rowOfId(*ds, id), column);

    QCOMPARE(idx.data().toString(), shown);
    const int align = idx.data(Qt::TextAlignmentRole).toInt();
    QCOMPARE(bool(align & Qt::AlignRight), right);
    QVERIFY(align & Qt::AlignVCenter);

    // The view asks through multiData; it must say the same.
    std::array<QModelRoleData, 3> roles = {QModelRoleData(Qt::DisplayRole),
                                           QModelRoleData(Qt::TextAlignmentRole),
                                           QModelRoleData(Qt::BackgroundRole)};
    // The view may ask through multiData, so it must match data(). The background is empty because
    // no row-colour hook is set.
    m->multiData(idx, roles);
    QCOMPARE(roles[0].data().toString(), shown);
    QCOMPARE(roles[1].data().toInt(), align);
    QVERIFY(!roles[2].data().isValid());
}

void TestUiToolkit::gridModelSurvivesResets() {
    auto ds = parts();
    DbGrid grid;
    // The tester is attached before the columns and dataset are set, so it checks every reset that
    // follows and fails the test through QtTest.
    QAbstractItemModelTester tester(grid.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setColumns(kPartColumns);
    grid.setDataset(ds.get());
    grid.show();

    // Row count must equal the dataset's record count. With records there is exactly one selected
    // row, and both it and the current index are recNo - 1, since recNo counts from 1. With none,
    // nothing is selected.
    const auto consistent = [&] {
        QCOMPARE(grid.model()->rowCount(), ds->recordCount());
        const QModelIndexList sel = grid.selectionModel()->selectedRows();
        if (ds->recordCount() == 0) {
            QVERIFY(sel.isEmpty());
        } else {
            QCOMPARE(sel.size(), 1);
            QCOMPARE(sel[0].row(), ds->recNo() - 1);
            QCOMPARE(grid.currentIndex().row(), ds->recNo() - 1);
        }
    };

    consistent();
    ds->setFilter(QStringLiteral("s_caption like 'р%'"));
    ds->setFiltered(true);
    QCOMPARE(ds->recordCount(), 1);  // "Рама": like ignores case
    consistent();
    QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("Рама"));
    // Changing the filter while filtered applies it at once; this one leaves no rows.
    ds->setFilter(QStringLiteral("s_caption like 'нет такого%'"));
    consistent();
    ds->setFiltered(false);
    // Sorting by caption descending puts the long "Швеллер" caption first. setRecNo(2) then moves
    // the cursor, and the selection must follow it.
    ds->setSort(QStringLiteral("s_caption DESC"));
    ds->setRecNo(2);
    consistent();
    QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("Швеллер 10П с длинным "
                                                                         "названием для проверки "
                                                                         "ширины колонки"));
    ds->close();
    consistent();
    ds->open();
    consistent();
    // Without a dataset the model is empty.
    grid.setDataset(nullptr);
    QCOMPARE(grid.model()->rowCount(), 0);
}

void TestUiToolkit::gridSelectionFollowsCursor() {
    auto ds = parts();
    DbGrid grid;
    grid.setColumns(kPartColumns);
    grid.setDataset(ds.get());
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The spy counts cursor moves; one per user action shows that the grid's reply to a move does
    // not move the cursor again.
    QSignalSpy moves(ds.get(), &Dataset::currentChanged);

    // The user picks a row: the cursor moves once, and nothing echoes back.
    const QRect row2 = grid.visualRect(grid.model()->index(2, 1));
    // Model row 2 is record 3.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, row2.center());
    QCOMPARE(ds->recNo(), 3);
    QCOMPARE(moves.size(), 1);

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(ds->recNo(), 4);
    QCOMPARE(moves.size(), 2);

    // Code moves the cursor: the grid selects that row and only that row.
    ds->first();
    QCOMPARE(grid.currentIndex().row(), 0);
    const QModelIndexList sel = grid.selectionModel()->selectedRows();
    QCOMPARE(sel.size(), 1);
    QCOMPARE(sel[0].row(), 0);
    ds->last();
    QCOMPARE(grid.currentIndex().row(), 4);
    QVERIFY(ds->locate(QStringLiteral("id"), 2));
    QCOMPARE(grid.currentIndex().row(), rowOfId(*ds, 2));
}

void TestUiToolkit::gridRowColour() {
    auto ds = parts();
    DbGrid grid;
    grid.setColumns(kPartColumns);
    grid.setDataset(ds.get());
    // The qty column is looked up once, outside the hook. Only ids 1 (12.5) and 5 (1000) exceed
    // 10, so only they are pink; an invalid QColor leaves a row plain.
    const int qty = ds->fieldIndex(QStringLiteral("qty"));
    const QColor pink(255, 200, 200);
    grid.setRowColor(
        [&](const Dataset& d, int row) { return d.number(row, qty) > 10 ? pink : QColor(); });

    // Colours by id, asking the rows top-down or bottom-up.
    const auto colouredIds = [&](bool bottomUp) {
        QList<qint64> ids;
        const int n = grid.model()->rowCount();
        for (int i = 0; i < n; ++i) {
            const int r = bottomUp ? n - 1 - i : i;
            const QVariant bg = grid.model()->index(r, 1).data(Qt::BackgroundRole);
            if (!bg.isValid()) continue;
            if (qvariant_cast<QBrush>(bg).color() != pink) return QList<qint64>{-1};
            ids << ds->integer(r, 0);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    QCOMPARE(colouredIds(false), (QList<qint64>{1, 5}));
    // After a sort the colours go with their rows. The last row asked before the sort (id 5)
    // is the first asked after it, and now holds id 3.
    ds->setSort(QStringLiteral("s_caption DESC"));
    // Confirms that row 4 holds id 3 before asking from the bottom, so a colour left over from
    // before the sort would show up on id 3.
    QCOMPARE(ds->integer(4, 0), 3);
    QCOMPARE(colouredIds(true), (QList<qint64>{1, 5}));

    // A hook that fails (a field name mistyped) leaves the rows plain and does not throw into
    // the painting.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("row colour"));
    grid.setRowColor([](const Dataset& d, int) {
        return d.field(QStringLiteral("no_such_field")).asInteger() ? QColor(Qt::red) : QColor();
    });
    QVERIFY(!grid.model()->index(0, 0).data(Qt::BackgroundRole).isValid());
}

void TestUiToolkit::gridTitleAndCellButton() {
    auto ds = parts();
    DbGrid grid;
    QList<GridColumn> cols = kPartColumns;
    // Only the caption column gets a cell button.
    cols[1].cellButton = true;
    grid.setColumns(cols);
    grid.setDataset(ds.get());
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy titles(&grid, &DbGrid::titleClicked);
    QSignalSpy buttons(&grid, &DbGrid::cellButtonClicked);

    QHeaderView* header = grid.horizontalHeader();
    // The click lands in the middle of the qty title; the signal carries the column number and its
    // field.
    const QPoint title2(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title2);
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles[0][0].toInt(), 2);
    QCOMPARE(titles[0][1].toString(), QStringLiteral("qty"));

    // The point comes from DbGrid's own cellButtonRect, so the test clicks where the grid draws
    // the button.
    const auto buttonOf = [&](int row) {
        return DbGrid::cellButtonRect(grid.visualRect(grid.model()->index(row, 1))).center();
    };
    // The button of the current row answers; the text part of the cell does not.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, buttonOf(0));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0][0].toString(), QStringLiteral("s_caption"));
    // A click near the cell's top-left corner falls in the text part.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(0, 1)).topLeft() + QPoint(4, 4));
    QCOMPARE(buttons.size(), 1);
    // Another row has no button until it is current: the first click only selects it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, buttonOf(3));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(ds->recNo(), 4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, buttonOf(3));
    QCOMPARE(buttons.size(), 2);
}

// The grid sits in a dialog whose "Выбрать" is the default button, as in a picking window.
void TestUiToolkit::gridDoubleClickAndEnter() {
    auto ds = parts();
    QDialog window;
    auto* l = new QVBoxLayout(&window);
    auto* grid = new DbGrid(&window);
    auto* ok = new QPushButton(QStringLiteral("Выбрать"), &window);
    l->addWidget(grid);
    l->addWidget(ok);
    ok->setDefault(true);
    grid->setColumns(kPartColumns);
    grid->setDataset(ds.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy doubles(grid, &DbGrid::rowDoubleClicked);
    QSignalSpy defaults(ok, &QPushButton::clicked);

    // A double click moves the cursor to that row (record 2) and emits rowDoubleClicked once.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(1, 0)).center());
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(ds->recNo(), 2);

    // Nobody handles Enter on the grid: it reaches the window's default button.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QTRY_COMPARE(defaults.size(), 1);  // the default button clicks itself after a short flash

    // A window that handles Enter itself takes it, and the default button stays still.
    int activated = 0;
    // Once rowActivated has a receiver, the grid keeps Return to itself. The 300 ms wait gives a
    // delayed default click time to show up, so an unchanged count proves none came.
    QObject::connect(grid, &DbGrid::rowActivated, grid, [&] { ++activated; });
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(activated, 1);
    QTest::qWait(300);
    QCOMPARE(defaults.size(), 1);
}

void TestUiToolkit::gridColumnWidths() {
    auto ds = parts();
    DbGrid grid;
    QList<GridColumn> cols = kPartColumns;
    // A width given for the column is kept as given.
    cols[3].width = 77;
    grid.setColumns(cols);
    grid.setDataset(ds.get());

    QCOMPARE(grid.columnWidth(3), 77);
    const int longest = grid.fontMetrics().horizontalAdvance(ds->text(rowOfId(*ds, 5), 1));
    // Allows a cap on content width: the caption column must fit the longest caption, or be at
    // least 400 px when that caption is wider.
    QVERIFY2(grid.columnWidth(1) >= qMin(longest, 400), "a caption of the sample is cut");
    QVERIFY(grid.columnWidth(0) < grid.columnWidth(1));
    // A filter keeps the widths; the columns do not jump while the user types.
    const int before = grid.columnWidth(1);
    // id<3 removes the long caption, yet the width stays.
    ds->setFilter(QStringLiteral("id<3"));
    ds->setFiltered(true);
    QCOMPARE(grid.columnWidth(1), before);
}

// Lists of a whole year's work records run to hundreds of thousands of rows: showing them
// must not touch every row (no measuring of contents, no copy per cell).
void TestUiToolkit::gridOverLargeDataset() {
    Dataset ds(&m_conn);
    // The server builds 200000 rows. qty is g/7 rounded to 4 places, so the last row, id 200000,
    // holds 28571.4286 and is shown as "28571,4286".
    ds.setSql(
        QStringLiteral("select g as id, 'Изделие ' || g as s_caption, "
                       "(g / 7.0)::numeric(18,4) as qty, date '2024-01-01' + g % 365 as "
                       "made, null::timestamp as stamp from generate_series(1, 200000) g"));
    ds.open();
    QCOMPARE(ds.recordCount(), 200000);

    QElapsedTimer t;
    // Started after the data is loaded, so only setting up the grid, showing it, jumping to the
    // last row and re-sorting count against the 3000 ms bound.
    t.start();
    DbGrid grid;
    grid.setColumns(kPartColumns);
    grid.setDataset(&ds);
    grid.resize(700, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    ds.last();
    QApplication::processEvents();
    QCOMPARE(grid.currentIndex().row(), 199999);
    QCOMPARE(grid.model()->index(199999, 2).data().toString(), QStringLiteral("28571,4286"));
    ds.setSort(QStringLiteral("id DESC"));
    QApplication::processEvents();
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed()) + " ms"));
}

// ---- lookup box ----

void TestUiToolkit::lookupKey_data() {
    // Each row gives the key as set, the text the box must show, and the list's current id
    // afterwards.
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorId");  // the list's current row after setting the key

    // An int, a qint64 and the string "4" all find the integer id, so keys are matched by value
    // across types.
    QTest::newRow("matching int") << QVariant(3) << "Ёмкость 200 л" << 3;
    QTest::newRow("matching qint64") << QVariant(qint64(2)) << "Панель боковая" << 2;
    QTest::newRow("matching text") << QVariant(QStringLiteral("4")) << "Рама" << 4;
    // With no match the text is empty and the list's cursor stays on its first record, id 1.
    QTest::newRow("nothing chosen") << QVariant(-1) << "" << 1;
    QTest::newRow("no such row") << QVariant(99) << "" << 1;
    QTest::newRow("null") << QVariant() << "" << 1;
}

void TestUiToolkit::lookupKey() {
    QFETCH(QVariant, key);
    QFETCH(QString, text);
    QFETCH(int, cursorId);

    auto ds = parts();
    DbLookupCombo combo;
    // id is the key field and s_caption the shown one; every record of the list becomes an item.
    combo.setListSource(ds.get(), QStringLiteral("id"), QStringLiteral("s_caption"));
    QCOMPARE(combo.count(), 5);
    combo.setKeyValue(key);

    QCOMPARE(combo.currentText(), text);
    QCOMPARE(combo.hasMatch(), !text.isEmpty());
    QCOMPARE(combo.currentIndex() >= 0, !text.isEmpty());
    // The key is kept as it was set, matched or not.
    QCOMPARE(combo.keyValue(), key);
    // A matched key also moves the list dataset's cursor to that row.
    QCOMPARE(ds->field(QStringLiteral("id")).asInteger(), qint64(cursorId));
}

void TestUiToolkit::lookupFollowsUserAndList() {
    auto ds = parts(QStringLiteral("s_caption"));
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    auto* combo = new DbLookupCombo(&window);
    l->addWidget(combo);
    combo->setListSource(ds.get(), QStringLiteral("id"), QStringLiteral("s_caption"));
    QSignalSpy changes(combo, &DbLookupCombo::keyChanged);
    // The first key set emits keyChanged once.
    combo->setKeyValue(1);  // "Кронштейн К-1", the second by caption
    QCOMPARE(changes.size(), 1);
    combo->setKeyValue(qint64(1));  // the same key in another type is no change
    QCOMPARE(changes.size(), 1);

    // The user steps down: the key, the signal and the list's cursor follow.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->setFocus();
    // Down moves to the next caption. The key, the signal and the list dataset's cursor all follow
    // the user's step.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("Панель боковая"));
    QCOMPARE(combo->keyValue().toInt(), 2);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(ds->field(QStringLiteral("id")).asInteger(), qint64(2));

    // The list is filtered so that the chosen row is hidden: the box shows nothing but keeps
    // the key, and shows it again when the row comes back.
    ds->setFilter(QStringLiteral("id<>2"));
    ds->setFiltered(true);
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->currentText(), QString());
    QCOMPARE(combo->keyValue().toInt(), 2);
    ds->setFiltered(false);
    QCOMPARE(combo->currentText(), QStringLiteral("Панель боковая"));
    // Closing the list empties the box and keeps the key; reopening finds the row again.
    ds->close();
    QCOMPARE(combo->count(), 0);
    QCOMPARE(combo->keyValue().toInt(), 2);
    ds->open();
    QCOMPARE(combo->currentText(), QStringLiteral("Панель боковая"));
    QCOMPARE(changes.size(), 2);
}

void TestUiToolkit::lookupWheelOnlyWhenFocused() {
    auto ds = parts();
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    auto* combo = new DbLookupCombo(&window);
    auto* other = new QLineEdit(&window);
    l->addWidget(combo);
    l->addWidget(other);
    combo->setListSource(ds.get(), QStringLiteral("id"), QStringLiteral("s_caption"));
    combo->setKeyValue(2);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const auto wheelDown = [&] {
        const QPoint at = combo->rect().center();
        // One notch down: angleDelta (0, -120), no pixel delta, no buttons. It is sent straight to
        // the box, without going through focus handling.
        QWheelEvent e(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &e);
    };
    other->setFocus();
    wheelDown();
    // Unfocused, the wheel leaves the key at 2. Focused, it steps to the next row of the
    // id-ordered list, id 3.
    QCOMPARE(combo->keyValue().toInt(), 2);
    combo->setFocus();
    QVERIFY(combo->hasFocus());
    wheelDown();
    QCOMPARE(combo->keyValue().toInt(), 3);
}

// ---- data label ----

void TestUiToolkit::dbTextFollowsCursor() {
    auto ds = parts();
    DbText label;
    // The label shows qty of the current record, formatted as in the grid, and follows moves,
    // filters and closing.
    label.setDataSource(ds.get(), QStringLiteral("qty"));
    QCOMPARE(label.text(), QStringLiteral("12,5"));
    ds->next();
    QCOMPARE(label.text(), QStringLiteral("3"));
    // id 4 has a null quantity.
    ds->setFilter(QStringLiteral("id=4"));
    ds->setFiltered(true);
    QCOMPARE(label.text(), QString());  // null
    ds->setFilter(QStringLiteral("id=3"));
    QCOMPARE(label.text(), QStringLiteral("0,125"));
    ds->setFilter(QStringLiteral("id=99"));
    QCOMPARE(label.text(), QString());
    ds->setFiltered(false);
    ds->close();
    QCOMPARE(label.text(), QString());
}

// ---- lines window, line box, list ----

// The first control of the layout takes the first focus and Tab follows the layout, though the
// base made the grid and its buttons before the window's own controls.
void TestUiToolkit::linesWindowTabFollowsLayout() {
    // The header's text controls are absent from the expected chain, so here they take no Tab
    // focus.
    auto ds = parts();
    LinesWindow w(ds.get());
    const QList<QWidget*> expected = {w.aboveGrid,      w.linesGrid(), w.addButton(),
                                      w.deleteButton(), w.own,         w.exitButton()};
    QCOMPARE(tabChain(&w), expected);
    // DBEdit2 shows s_caption of the header dataset's current record, id 1.
    QCOMPARE(w.findChild<DbText*>(QStringLiteral("DBEdit2"))->text(),
             QStringLiteral("Кронштейн К-1"));
    QVERIFY(w.addButton()->isDefault());
}

// Looking only: no adding or deleting while shown; afterwards the lines are let go of and the
// buttons serve the next document, also when the window left through an exception.
void TestUiToolkit::linesWindowShownForLooking() {
    auto header = parts();
    LinesWindow w(header.get());
    Dataset lines(&m_conn);
    lines.setSql(QStringLiteral("select id, s_caption from ui_parts order by id"));
    bool openWhileShown = false, addWhileShown = true;
    // The hook records the state while the window "is shown", then answers Rejected without a real
    // window.
    FormBase::setModalHook([&](FormBase*) {
        openWhileShown = lines.isOpen();
        addWhileShown = w.addButton()->isEnabled() || w.deleteButton()->isEnabled();
        return int(QDialog::Rejected);
    });
    // With false, the lines open for looking only; once showLines returns, they are closed and the
    // buttons are enabled again.
    w.showLines(lines, false);
    QVERIFY(openWhileShown);
    QVERIFY(!addWhileShown);
    QVERIFY(!lines.isOpen());
    QVERIFY(w.addButton()->isEnabled() && w.deleteButton()->isEnabled());

    // The exception passes out of showLines, yet the lines are still closed and the buttons
    // enabled afterwards.
    FormBase::setModalHook([](FormBase*) -> int { throw InputError(QStringLiteral("x")); });
    QVERIFY_THROWS_EXCEPTION(InputError, w.showLines(lines, false));
    QVERIFY(!lines.isOpen());
    QVERIFY(w.addButton()->isEnabled() && w.deleteButton()->isEnabled());
}

// Text boxes filled as the window opens: the record's fields as the grids show them, kept when
// the document moves on; Tab starts in the header, where the boxes stand.
void TestUiToolkit::linesWindowFilledHeader() {
    // With disabled and filledBoxes, the header uses disabled QLineEdit boxes. fillHeader fills
    // them, and they do not follow the cursor.
    struct FilledWindow : DocumentLinesForm {
        FilledWindow() {
            buildHeader(QStringLiteral("Документ"),
                        {{"DBEdit1", "Номер:", "id"},
                         {"DBEdit2", "Дата:", "made"},
                         {"DBEdit3", "Кол-во:", "qty"}},
                        {.fieldsPerRow = 2, .disabled = true, .filledBoxes = true});
            buildLayout(new QLabel(QStringLiteral("Строки:"), this));
        }
        using DocumentLinesForm::fillHeader;
        using DocumentLinesForm::linesGrid;
    } w;
    const auto box = [&w](const char* name) {
        return w.findChild<QLineEdit*>(QLatin1String(name));
    };
    auto ds = parts(QStringLiteral("id"));
    w.fillHeader(*ds);
    QCOMPARE(QStringList({box("DBEdit1")->text(), box("DBEdit2")->text(), box("DBEdit3")->text()}),
             QStringList({"1", "05.03.2024", "12,5"}));
    QVERIFY(!box("DBEdit1")->isEnabled());
    // The cursor moves to id 4, but the boxes keep the first record until fillHeader runs again.
    ds->setRecNo(4);  // no quantity
    QCOMPARE(box("DBEdit1")->text(), QStringLiteral("1"));
    w.fillHeader(*ds);
    QCOMPARE(box("DBEdit2")->text(), QStringLiteral("29.02.2024"));
    QVERIFY(box("DBEdit3")->text().isEmpty());
    ds->close();
    // Filling from a closed dataset empties every box.
    w.fillHeader(*ds);
    QVERIFY(box("DBEdit1")->text().isEmpty());

    const QList<QWidget*> chain = tabChain(&w);
    // tabChain does not skip disabled widgets, so the disabled boxes lead the chain, ahead of the
    // grid.
    QCOMPARE(chain.mid(0, 4),
             (QList<QWidget*>{box("DBEdit1"), box("DBEdit2"), box("DBEdit3"), w.linesGrid()}));
}

// A row the window puts before the price is reached by Tab in its place; a new line empties
// every box and titles the box with the document's number.
void TestUiToolkit::itemBoxRowOfTheWindowInTabOrder() {
    QDialog window;
    // "Заявка № " heads the title, and ToComma makes the number boxes turn points into commas.
    auto* box = new ItemQuantityPrice(QStringLiteral("Заявка № "),
                                      {.itemCaption = QStringLiteral("Изделие:")},
                                      DecimalPoint::ToComma, &window);
    auto* colour = new QLineEdit(box);
    // colour belongs to the box, and the expected chain places it between quantity and price.
    box->insertRowBeforePrice(QStringLiteral("RAL:"), colour);
    const QList<QWidget*> expected = {box->itemRow()->edit(), box->itemRow()->button(),
                                      box->quantityEdit(), colour, box->priceEdit()};
    QCOMPARE(tabChain(&window), expected);

    box->showItem(QStringLiteral("Короб"), QStringLiteral("шт"));
    box->quantityEdit()->setText(QStringLiteral("2"));
    box->priceEdit()->setText(QStringLiteral("5"));
    // startLine(17) empties the item, quantity and price and sets the title to the prefix plus 17.
    box->startLine(17);
    QCOMPARE(box->title(), QStringLiteral("Заявка № 17"));
    QVERIFY(box->itemText().isEmpty() && box->quantityText().isEmpty() &&
            box->priceText().isEmpty());
    // The label named Label2 is emptied too.
    QVERIFY(box->findChild<QLabel*>(QStringLiteral("Label2"))->text().isEmpty());
}

// A journal without a search box builds none, and picking from it works as from any list.
void TestUiToolkit::listWithoutSearchPicks() {
    struct Journal : ListForm {
        // A list with no search; nullptr is passed as the second argument.
        explicit Journal(odbc::Connection& db) : ListForm(db, nullptr, Search::None) {
            buildLayout();
        }
    } journal(m_conn);
    QVERIFY(!journal.findChild<QLineEdit*>(QStringLiteral("Edit1")));
    // pickFor(7) puts the caller's 7 in Tag and labels Button2 "Выбрать"; openForWork sets Tag
    // back to 0.
    journal.pickFor(7);
    QCOMPARE(journal.Tag, 7);
    QCOMPARE(journal.findChild<QPushButton*>(QStringLiteral("Button2"))->text(),
             QStringLiteral("Выбрать"));
    journal.openForWork();
    QCOMPARE(journal.Tag, 0);
}

// ---- key filters ----

void TestUiToolkit::keyFilters_data() {
    // Each row gives the filter, whether the input is pasted or typed, the input and the text that
    // must remain.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");

    // Typed keys are judged one by one and the bad ones dropped. A paste is refused whole when any
    // character is bad.
    QTest::newRow("digits: letters typed are dropped") << "digit" << false << "1a2б3"
                                                       << "123";
    QTest::newRow("digits: separators typed are dropped") << "digit" << false << "1,5"
                                                          << "15";
    QTest::newRow("digits: paste with a letter refused") << "digit" << true << "12a"
                                                         << "";
    QTest::newRow("digits: paste of digits") << "digit" << true << "120"
                                             << "120";
    QTest::newRow("decimal: comma") << "decimal" << false << "12,5"
                                    << "12,5";
    QTest::newRow("decimal: point") << "decimal" << false << "12.5"
                                    << "12.5";
    // Only the first separator is kept, so "1,2.3" gives "1,23".
    QTest::newRow("decimal: one separator only") << "decimal" << false << "1,2.3"
                                                 << "1,23";
    QTest::newRow("decimal: letters dropped") << "decimal" << false << "1x2"
                                              << "12";
    QTest::newRow("decimal: no sign") << "decimal" << false << "-5"
                                      << "5";
    QTest::newRow("decimal: paste with unit refused") << "decimal" << true << "12,5 кг"
                                                      << "";
    QTest::newRow("decimal: paste of a number") << "decimal" << true << "0.75"
                                                << "0.75";
    // The signed filter accepts a minus only as the first character.
    QTest::newRow("signed: leading minus") << "signed" << false << "-5,5"
                                           << "-5,5";
    QTest::newRow("signed: minus inside dropped") << "signed" << false << "5-5"
                                                  << "55";
    // ToComma turns a point into a comma, whether typed or pasted.
    QTest::newRow("comma box: point becomes comma") << "comma" << false << "12.5"
                                                    << "12,5";
    QTest::newRow("comma box: pasted point too") << "comma" << true << "0.75"
                                                 << "0,75";
}

void TestUiToolkit::keyFilters() {
    QFETCH(QString, filter);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, result);

    QLineEdit edit;
    if (filter == "digit") installDigitFilter(&edit);
    if (filter == "decimal") installDecimalFilter(&edit);
    // The second argument true admits a leading minus, as the signed rows show.
    if (filter == "signed") installDecimalFilter(&edit, true);
    if (filter == "comma") installDecimalFilter(&edit, false, DecimalPoint::ToComma);

    if (paste) {
        // The paste goes through the application clipboard, so the filter sees the whole text at
        // once.
        QApplication::clipboard()->setText(input);
        edit.paste();
    } else {
        typeText(&edit, input);
    }
    QCOMPARE(edit.text(), result);
}

QTEST_MAIN(TestUiToolkit)
#include "tst_ui_toolkit.moc"
