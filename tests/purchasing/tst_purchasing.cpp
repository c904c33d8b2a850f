// Purchasing: the journal of purchase requests with its header editor, the lines of a request
// with their prices, quantities and release, and the road of a purchase from the material
// reserve to the goods accepted into stock.

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "production/reserve.h"
#include "purchasing/purchase_lines.h"
#include "purchasing/purchase_requests.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "reference/persons.h"
#include "ui/DbGrid.h"
#include "warehouse/issue.h"
#include "warehouse/receipt_lines.h"
#include "warehouse/receipts.h"

namespace {

// Drives the purchasing windows through scripted users and checks what they leave in the database
// and on screen. Each test sets hooks in m_on keyed by form, opens the journal from the menu, and
// lets each window's hook act when that window shows; message boxes are recorded in m_boxes and
// answered from m_answer. Hooks nest: the journal's double click opens the lines window, whose
// buttons open the pickers and editors, so a test registers every hook before the first show.
// Every test starts on a fresh database and drops it in cleanup, so the seeded requests 1 to 4 and
// their lines are the starting point each time.
const QString allFields = QStringLiteral("Все поля должны быть заполнены!");
// The question the lines window asks on closing; m_onBox matches on this exact text to run the
// "meanwhile" SQL between the question and its answer.
const QString releaseQuestion = QStringLiteral(
    "После закрытия окна редактирование спецификации будет невозможно. Закрыть окно?");

// The journal's dataset is owned by Form60 and is only open while that window shows, so read it
// inside a hook.
Dataset& journal() { return Form60->requests(); }
// Dereferences findChild unchecked, so it needs Form62 to own a Dataset named "purchase_spec"; the
// tests read it only inside a Form62 hook.
Dataset& lines() { return *Form62->findChild<Dataset*>(QStringLiteral("purchase_spec")); }

// An edit window's user: fills it and presses "Записать"; Accepted only when it saved.
std::function<int(FormBase*)> saving(std::function<void(FormBase*)> fill) {
    // The result is reset to Rejected first, so a refusal box that keeps the window open leaves
    // Rejected rather than a result from an earlier showing.
    return [fill = std::move(fill)](FormBase* w) {
        w->setResult(QDialog::Rejected);
        fill(w);
        w->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        return w->result();
    };
}

}  // namespace

// Each test sets hooks, opens a window, and then checks the database with m_db->scalar and
// m_db->count; the helpers below hold the common paths and the one-line renderings used in
// comparisons.
class TestPurchasing : public WindowTest {
    Q_OBJECT

    // The journal from the main menu, with `user` acting in it.
    void inJournal(std::function<void()> user) {
        // The hook must be registered before showFromMenu, which shows the window and runs the
        // hook.
        m_on[Form60] = acting(std::move(user));
        Form60->showFromMenu();
    }
    // The lines window of request `request`, opened from the journal by a double click, with
    // `user` acting in it; "Выход" afterwards.
    void inLinesOf(int request, std::function<void()> user) {
        // user is captured by reference; this works because inJournal below shows and closes both
        // windows before this method returns.
        m_on[Form62] = acting([&] {
            user();
            click(Form62, "Button4");
        });
        // The double click opens Form62, whose hook was registered just above, so the lines window
        // acts and closes inside the journal's hook.
        inJournal([&] {
            // Inside a lambda, a failing QVERIFY returns only from the lambda; the failure is
            // still recorded and the test fails afterwards.
            QVERIFY(journal().locate(QStringLiteral("id"), request));
            doubleClickRow(Form60, "DBGridEh1");
        });
    }
    // Registers the contractor picker's user; it acts the next time any button opens Form34,
    // locating the contractor by id and confirming with Button2.
    void pickContractor(int id) {
        m_on[Form34] = acting([id] {
            QVERIFY(DataModule6->jur_person.locate(QStringLiteral("id"), id));
            click(Form34, "Button2");
        });
    }
    // The same for the executor picker, which lists DataModule6->workers.
    void pickExecutor(int id) {
        m_on[Form5] = acting([id] {
            QVERIFY(DataModule6->workers.locate(QStringLiteral("id"), id));
            click(Form5, "Button2");
        });
    }
    // One request rendered as contractor/executor/days until delivery/state; for example "4/3/1/0"
    // is contractor 4, executor 3, delivery tomorrow, state 0. concat_ws skips NULLs, so a request
    // without an executor gives a shorter string.
    QString request(int id) {
        return m_db->scalar(QStringLiteral("select concat_ws('/', id_jur_person, id_person, "
                                           "d_in - current_date, state) from "
                                           "stk_purchase.purchase_doc where id=") +
                            QString::number(id));
    }
    // All lines of a request in id order, joined by spaces, each as
    // item/quantity/need/price/state; trim_scale drops trailing zeros, so 12.50 shows as 12.5.
    QString linesOf(int request) {
        return m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id_gds, "
                                           "trim_scale(cnt), trim_scale(cnt_need), "
                                           "trim_scale(gds_price), state), ' ' order by id) from "
                                           "stk_purchase.purchase_spec where id_purchase_doc=") +
                            QString::number(request));
    }

private slots:
    // The forms are created once for the whole run and reused by every test; the hooks in m_on
    // decide what each one does when shown.
    void initTestCase() {
        installSeams();
        Form3 = new TForm3;
        Form5 = new TForm5;
        Form34 = new TForm34;
        Form37 = new TForm37;
        Form38 = new TForm38;
        Form48 = new TForm48;
        Form60 = new TForm60;
        Form61 = new TForm61;
        Form62 = new TForm62;
        Form63 = new TForm63;
        Form65 = new TForm65;
        Form66 = new TForm66;
        Form72 = new TForm72;
    }
    void init() {
        // Each test gets the seeded database anew, so changes a test makes through windows or SQL
        // never reach the next test.
        freshDatabase();
        driveByWindow();
    }
    void cleanup() {
        // fromReserveToStock leaves app_spec filtered and open and stock_in open; they are reset
        // before the database they read is dropped.
        DataModule6->app_spec.setFiltered(false);
        DataModule6->app_spec.close();
        DataModule6->stock_in.close();
        dropDatabase();
    }

    // Newest first, a request without contractor or executor listed too, the sum of the lines
    // as the total and none for a request without lines.
    void journalListsNewestFirst() {
        // Request 9 is dated today with contractor 0 and no executor, so it must sort first and
        // show an empty contractor.
        m_db->exec(QStringLiteral(
            "insert into stk_purchase.purchase_doc(id, id_jur_person, id_person, d_in) values "
            "(9, 0, NULL, current_date)"));
        QStringList ids, contractors, totals;
        inJournal([&] {
            ids = column(journal(), "id");
            contractors = column(journal(), "s_jp_caption");
            totals = column(journal(), "all_price");
        });
        // Order by date puts 9 first; seeded request 1 also carries contractor 0 and shows an
        // empty caption.
        QCOMPARE(ids, QStringList({"9", "1", "4", "2", "3"}));
        QCOMPARE(contractors[0], QString());
        QCOMPARE(contractors[1], QString());
        QCOMPARE(totals[0], QString());
        // The third row is request 4 with two lines: 20 × 540 + 15 × 505 = 10800 + 7575 = 18375.
        QCOMPARE(totals[2].toDouble(), 20 * 540 + 15 * 505.0);
        // Read after showFromMenu returns: the journal's dataset is closed once its window has
        // closed.
        QVERIFY(!journal().isOpen());
    }

    // "Добавить": contractor and executor from their lists, delivery tomorrow; the next
    // "Добавить" offers the same two again.
    void addRequests() {
        QString offeredAgain;
        m_on[Form61] = saving([&](FormBase* w) {
            // m_shown counts each showing, so the first "Добавить" picks contractor 4 and executor
            // 3, and the second only records what the editor offers.
            if (m_shown.count(Form61) == 1) {
                pickContractor(4);
                // Button3 opens the contractor picker and Button5 the executor picker; each uses
                // the hooks set just before.
                click(w, "Button3");
                pickExecutor(3);
                click(w, "Button5");
            } else {
                offeredAgain = text(w, "Edit1") + '/' + text(w, "Edit2");
            }
            // Checked on both showings: the delivery date always starts as tomorrow, which gives
            // the "1" in the expected rows below.
            QCOMPARE(control<QDateTimeEdit>(w, "DateTimePicker1")->date(),
                     QDate::currentDate().addDays(1));
        });
        qint64 standsOn = 0;
        inJournal([&] {
            // Two presses give two new requests, so the query below expects two identical rows for
            // ids above the seeded 4.
            click(Form60, "Button1");
            click(Form60, "Button1");
            // Read after the second save; the journal must stand on the newest request, the one
            // with the highest id.
            standsOn = journal().field(QStringLiteral("id")).asInteger();
        });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(offeredAgain, QStringLiteral("ООО \"Металлснаб-Урал\"/Ершов Денис Андреевич"));
        QCOMPARE(m_db->scalar("select string_agg(concat_ws('/', id_jur_person, id_person, d_in - "
                              "current_date, state, is_ai), ' ' order by id) from "
                              "stk_purchase.purchase_doc where id > 4"),
                 QStringLiteral("4/3/1/0/0 4/3/1/0/0"));
        QCOMPARE(standsOn,
                 m_db->scalar("select max(id) from stk_purchase.purchase_doc").toLongLong());
    }

    // "Изменить" and "Удалить" serve released and received requests only; one being drawn up
    // is left alone without a word. A deleted request takes its lines with it.
    void editAndDeleteByState_data() {
        // request is the seeded request, edited its header after the edit as request() renders it,
        // served whether the edit and delete buttons act at all.
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("served");
        // Request 4 is drawn up; its header "5/4/9/0" stays as seeded and it is never deleted.
        QTest::newRow("drawn up") << 4 << "5/4/9/0" << false;
        QTest::newRow("released") << 2 << "1/4/3/1" << true;
        QTest::newRow("received") << 3 << "1/4/3/2" << true;
    }
    void editAndDeleteByState() {
        QFETCH(int, request);
        QFETCH(QString, edited);
        QFETCH(bool, served);
        const QString question =
            QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?");
        // The stored delivery date, read before any editing, to compare with the date the editor
        // offers first.
        const QDate deliveryBefore =
            QDate::fromString(m_db->scalar(QStringLiteral("select to_char(d_in, 'DD.MM.YYYY') from "
                                                          "stk_purchase.purchase_doc where id=%1")
                                               .arg(request)),
                              QStringLiteral("dd.MM.yyyy"));
        const int linesBefore =
            m_db->count(QStringLiteral("from stk_purchase.purchase_spec where id_purchase_doc=%1")
                            .arg(request));
        QDate offered;
        QString offeredContractor;
        m_on[Form61] = saving([&](FormBase* w) {
            auto* date = control<QDateTimeEdit>(w, "DateTimePicker1");
            offered = date->date();
            offeredContractor = text(w, "Edit1");
            // Contractor 1 and delivery in three days give the expected "1/4/3/..." for the served
            // rows.
            pickContractor(1);
            click(w, "Button3");
            date->setDate(QDate::currentDate().addDays(3));
        });
        QString afterEdit;
        // The first delete is refused; the answer switches to Yes just before the second delete.
        m_answer = QMessageBox::No;
        inJournal([&] {
            QVERIFY(journal().locate(QStringLiteral("id"), request));
            click(Form60, "Button2");
            // Read between the edit and the deletes, while the request still exists.
            afterEdit = this->request(request);
            click(Form60, "Button3");
            m_answer = QMessageBox::Yes;
            click(Form60, "Button3");
        });
        QCOMPARE(afterEdit, edited);
        QCOMPARE(m_shown.contains(Form61), served);
        if (served) {
            QCOMPARE(offered, deliveryBefore);
            QVERIFY(!offeredContractor.isEmpty());
        }
        // A served request asks the deletion question twice, once refused and once accepted; a
        // drawn-up one asks nothing.
        QCOMPARE(boxTexts(), served ? (QStringList{question, question}) : QStringList());
        QCOMPARE(
            m_db->count(QStringLiteral("from stk_purchase.purchase_doc where id=%1").arg(request)),
            served ? 0 : 1);
        QCOMPARE(m_db->count(QStringLiteral("from stk_purchase.purchase_spec where "
                                            "id_purchase_doc=%1")
                                 .arg(request)),
                 served ? 0 : linesBefore);
    }

    // A header saved without contractor or executor writes nothing.
    void headerNeedsContractorAndExecutor() {
        // Released so that "Изменить" serves request 1; the editor is then saved with nothing
        // picked.
        m_db->exec(QStringLiteral("update stk_purchase.purchase_doc set state=1 where id=1"));
        m_on[Form61] = saving([](FormBase*) {});
        inJournal([&] {
            QVERIFY(journal().locate(QStringLiteral("id"), 1));
            click(Form60, "Button2");
        });
        QCOMPARE(boxTexts(), QStringList{allFields});
        // The header is unchanged: contractor 0, executor 3, delivery in 5 days, state 1.
        QCOMPARE(request(1), QStringLiteral("0/3/5/1"));
    }

    // The contractor's cell button changes a request being drawn up at once and keeps the
    // journal on it; on other requests it does nothing.
    void contractorCellButton_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("after");
        // Drawn-up request 1 changes from contractor 0 to 7.
        QTest::newRow("drawn up") << 1 << "7/3/5/0";
        // Released request 2 keeps contractor 4 although a contractor picker user is registered.
        QTest::newRow("released") << 2 << "4/4/7/1";
    }
    void contractorCellButton() {
        QFETCH(int, request);
        QFETCH(QString, after);
        pickContractor(7);
        qint64 standsOn = 0;
        QString shown;
        inJournal([&] {
            QVERIFY(journal().locate(QStringLiteral("id"), request));
            // Emits the grid's signal directly, standing for a click on the cell's button in the
            // contractor column.
            emit control<DbGrid>(Form60, "DBGridEh1")
                ->cellButtonClicked(QStringLiteral("s_jp_caption"));
            standsOn = journal().field(QStringLiteral("id")).asInteger();
            shown = journal().field(QStringLiteral("s_jp_caption")).asString();
        });
        QCOMPARE(this->request(request), after);
        QCOMPARE(standsOn, qint64(request));
        // The picker is shown only for the drawn-up request.
        QCOMPARE(m_shown.contains(Form34), request == 1);
        if (request == 1) QCOMPARE(shown, QStringLiteral("ИП Корнилов Сергей Петрович"));
    }

    // Double click switches a line between "Оформление" and "Закупка"; refusals leave it.
    void switchLine_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stateAfter");
        // Each row gives the SQL run before the window opens, the one expected box text or empty,
        // and the state stored afterwards.
        QTest::newRow("to purchase") << 4 << 5 << ""
                                     << ""
                                     << "1";
        QTest::newRow("back") << 4 << 5
                              << "update stk_purchase.purchase_spec set state=1 where id=5"
                              << ""
                              << "0";
        QTest::newRow("no price") << 4 << 5
                                  << "update stk_purchase.purchase_spec set gds_price=0 where id=5"
                                  << "Цена не может быть 0!"
                                  << "0";
        // Request 1 has contractor 0, so its line is refused even with a price of 90.
        QTest::newRow("no contractor")
            << 1 << 1 << "update stk_purchase.purchase_spec set gds_price=90 where id=1"
            << "Необходимо указать контрагента!"
            << "0";
        QTest::newRow("in stock") << 4 << 5
                                  << "update stk_purchase.purchase_spec set state=2 where id=5"
                                  << ""
                                  << "2";
        QTest::newRow("request released") << 2 << 2 << ""
                                          << ""
                                          << "1";
        // The warehouse took the line while the user looked at it.
        QTest::newRow("taken meanwhile") << 4 << 5 << "meanwhile"
                                         << ""
                                         << "2";
    }
    void switchLine() {
        QFETCH(int, request);
        QFETCH(int, line);
        QFETCH(QString, before);
        QFETCH(QString, box);
        QFETCH(QString, stateAfter);
        const bool meanwhile = before == QLatin1String("meanwhile");
        // The sentinel is skipped here and run inside the window instead.
        if (!before.isEmpty() && !meanwhile) m_db->exec(before);
        QString shownState;
        inLinesOf(request, [&] {
            QVERIFY(lines().locate(QStringLiteral("id"), line));
            if (meanwhile) m_db->exec("update stk_purchase.purchase_spec set state=2 where id=5");
            doubleClickRow(Form62, "DBGridEh1");
            shownState = lines().field(QStringLiteral("s_state")).asString();
        });
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(
            m_db->scalar(QStringLiteral("select state from stk_purchase.purchase_spec where id=%1")
                             .arg(line)),
            stateAfter);
        // Stored states 0, 1 and 2 index these captions; for example, "2" gives "На складе".
        const QString states[] = {"Оформление", "Закупка", "На складе"};
        QCOMPARE(shownState, states[stateAfter.toInt()]);
    }

    void deleteLine_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("gone");
        // Only a drawn-up line on a drawn-up request asks and goes; a released line is refused
        // with a box, a line in stock and any line of a released request go silently untouched.
        QTest::newRow("drawn up") << 4 << 6 << "" << QStringList{"Удалить строку?"} << true;
        QTest::newRow("released") << 4 << 6
                                  << "update stk_purchase.purchase_spec set state=1 where id=6"
                                  << QStringList{"Невозможно удалить принятую строку "
                                                 "спецификации!"}
                                  << false;
        QTest::newRow("in stock") << 4 << 6
                                  << "update stk_purchase.purchase_spec set state=2 where id=6"
                                  << QStringList() << false;
        QTest::newRow("request released")
            << 2 << 2 << "update stk_purchase.purchase_spec set state=0 where id=2" << QStringList()
            << false;
    }
    void deleteLine() {
        QFETCH(int, request);
        QFETCH(int, line);
        QFETCH(QString, before);
        QFETCH(QStringList, boxes);
        QFETCH(bool, gone);
        if (!before.isEmpty()) m_db->exec(before);
        // Line 5 stays drawn up, so closing asks nothing.
        int standsOn = 0;
        bool enabled = false;
        inLinesOf(request, [&] {
            // Read before anything is clicked: the delete button is enabled only on the drawn-up
            // request 4.
            enabled = control<QPushButton>(Form62, "Button3")->isEnabled();
            QVERIFY(lines().locate(QStringLiteral("id"), line));
            click(Form62, "Button3");
            // The row number after the delete; when the line is gone the cursor must be back on
            // the first row.
            standsOn = lines().recNo();
        });
        QCOMPARE(enabled, request == 4);
        QCOMPARE(boxTexts(), boxes);
        if (!boxes.isEmpty())
            QCOMPARE(m_boxes[0].defaultNo, m_boxes[0].buttons == MsgButtons::YesNo);
        QCOMPARE(
            m_db->count(QStringLiteral("from stk_purchase.purchase_spec where id=%1").arg(line)),
            gone ? 0 : 1);
        if (gone) QCOMPARE(standsOn, 1);
        // "Добавить" and "Удалить" of a released request are enabled again for the next one.
        QVERIFY(control<QPushButton>(Form62, "Button3")->isEnabled());
    }

    // Closing the lines window releases the request when nothing is left in "Оформление" and
    // the user agrees; "No" keeps the window open. The journal shows the outcome.
    void releaseOnClosing_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        // What another workstation or the server does while the user reads the question.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stateAfter");
        // Releasing every line of request 4 leaves nothing in "Оформление", so closing asks the
        // release question.
        const QString allReleased =
            QStringLiteral("update stk_purchase.purchase_spec set state=1 where id_purchase_doc=4");
        QTest::newRow("all released, yes") << 4 << allReleased << true << true << ""
                                           << ""
                                           << "Закупка";
        QTest::newRow("all released, no") << 4 << allReleased << false << true << ""
                                          << ""
                                          << "Оформление";
        QTest::newRow("line drawn up") << 4 << "" << true << false << ""
                                       << ""
                                       << "Оформление";
        QTest::newRow("no lines, yes")
            << 4 << "delete from stk_purchase.purchase_spec where id_purchase_doc=4" << true << true
            << ""
            << ""
            << "Закупка";
        QTest::newRow("request released") << 2 << "" << true << false << ""
                                          << ""
                                          << "Закупка";
        // The inserted line starts drawn up; the window must recheck after the Yes and keep the
        // request in "Оформление".
        QTest::newRow("line added meanwhile")
            << 4 << allReleased << true << true
            << "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds) values (4, 107)"
            << ""
            << "Оформление";
        // A trigger makes the server reject any update of purchase_doc, so the release fails with
        // a box containing the server's message.
        QTest::newRow("server refuses")
            << 4 << allReleased << true << true
            << "create function public.refuse() returns trigger language plpgsql as $$ begin "
               "raise exception 'отказ сервера'; end $$; create trigger refuse before update on "
               "stk_purchase.purchase_doc for each row execute function public.refuse()"
            << "отказ сервера"
            << "Оформление";
    }
    void releaseOnClosing() {
        QFETCH(int, request);
        QFETCH(QString, before);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(QString, meanwhile);
        QFETCH(QString, error);
        QFETCH(QString, stateAfter);
        if (!before.isEmpty()) m_db->exec(before);
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        // Runs for each recorded box; only the release question runs the row's "meanwhile" SQL,
        // between the question and its answer.
        m_onBox = [&](const MessageRecord& m) {
            if (m.text == releaseQuestion && !meanwhile.isEmpty()) m_db->exec(meanwhile);
        };
        QString journalState;
        // The journal reads the state after the lines window has returned, so it shows the
        // refreshed outcome.
        m_on[Form60] = acting([&] {
            QVERIFY(journal().locate(QStringLiteral("id"), request));
            doubleClickRow(Form60, "DBGridEh1");
            journalState = journal().field(QStringLiteral("s_state")).asString();
        });
        int closings = 0;
        // Counts how often the lines window really finishes; disconnected below so later tests
        // cannot reach this local counter.
        const auto counted = connect(Form62, &QDialog::finished, this, [&] { ++closings; });
        // "Выход" is pressed once; after a No the window must stay open.
        m_on[Form62] = acting([] { click(Form62, "Button4"); });
        Form60->showFromMenu();
        disconnect(counted);
        QCOMPARE(boxTexts().value(0), asked ? releaseQuestion : QString());
        if (asked) QCOMPARE(m_boxes[0].caption, QStringLiteral("Запрос"));
        if (asked) QVERIFY(m_boxes[0].defaultNo);  // Enter keeps the request editable
        // The question, if asked, plus one error box, if expected; for example, "server refuses"
        // expects 2.
        QCOMPARE(m_boxes.size(), int(asked) + int(!error.isEmpty()));
        if (!error.isEmpty())
            QVERIFY2(m_boxes.last().text.contains(error), qPrintable(boxTexts().join('|')));
        // With "all released, no", asked is true and yes is false, so no closing is expected;
        // every other row closes once.
        QCOMPARE(closings, yes || !asked ? 1 : 0);
        QCOMPARE(journalState, stateAfter);
        // The stored state, not only the journal's.
        if (request == 4)
            QCOMPARE(this->request(4).section('/', 3), stateAfter == QStringLiteral("Закупка")
                                                           ? QStringLiteral("1")
                                                           : QStringLiteral("0"));
    }

    // A new line: the material picked from bought materials and paints, the numbers typed with
    // a point or a comma; refusals write nothing and keep the window open.
    void addLine_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("added");
        // added is the new line as linesOf renders it, appended after the existing lines; empty
        // means nothing was written.
        QTest::newRow("point") << 105 << "12.5"
                               << "4.2"
                               << ""
                               << "105/12.5/12.5/4.2/0";
        QTest::newRow("comma") << 305 << "3,25"
                               << "510"
                               << ""
                               << "305/3.25/3.25/510/0";
        // An empty price is refused with the "all fields" box; a zero price is refused silently;
        // both leave the editor Rejected.
        QTest::newRow("no price") << 105 << "12"
                                  << "" << allFields << "";
        QTest::newRow("price 0") << 105 << "12"
                                 << "0"
                                 << ""
                                 << "";
        QTest::newRow("twice") << 303 << "5"
                               << "540"
                               << "Такая позиция есть в спецификации!"
                               << "";
        // Two commas are not a number; the box must mention "Количество".
        QTest::newRow("not a number") << 105 << "1,2,3"
                                      << "4"
                                      << "Количество"
                                      << "";
    }
    void addLine() {
        QFETCH(int, item);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, box);
        QFETCH(QString, added);
        // The lines before the editor runs; every row expects them unchanged, with the new line
        // appended after them when added is set.
        const QString linesBefore = linesOf(4);
        QStringList offered;
        // The item list records every id it offers, then picks the row's item and confirms with
        // Button2.
        m_on[Form3] = acting([&] {
            offered = column(DataModule6->inventory_items, "id");
            QVERIFY(DataModule6->inventory_items.locate(QStringLiteral("id"), item));
            click(Form3, "Button2");
        });
        QString unit, title, shownQuantity;
        int result = -1;
        // Written out instead of using saving so that the returned result can also be kept for the
        // check below.
        m_on[Form63] = [&](FormBase* w) {
            w->setResult(QDialog::Rejected);
            title = control<QGroupBox>(w, "GroupBox1")->title();
            // Button5 opens the item list above; the unit label is read after the pick.
            click(w, "Button5");
            unit = control<QLabel>(w, "Label2")->text();
            // What the filter would refuse still reaches the box from code.
            if (quantity.count(',') > 1)
                control<QLineEdit>(w, "Edit3")->setText(quantity);
            else
                type(w, "Edit3", quantity);
            shownQuantity = text(w, "Edit3");
            type(w, "Edit1", price);
            click(w, "Button1");
            return result = w->result();
        };
        qint64 journalOn = 0;
        inLinesOf(4, [&] {
            click(Form62, "Button1");
            journalOn = journal().field(QStringLiteral("id")).asInteger();
        });
        // The journal is read again for the new total but stays on the request, which is not
        // its first row: closing the window must ask about this request and no other.
        QCOMPARE(journalOn, qint64(4));
        QCOMPARE(title, QStringLiteral("Заявка на закупку № 4"));
        // Ids 0, 201 and 401 must be missing from the list and 101 and 301 present, so only some
        // groups of items are offered.
        QVERIFY(!offered.contains("0") && !offered.contains("201") && !offered.contains("401"));
        QVERIFY(offered.contains("101") && offered.contains("301"));
        QCOMPARE(unit.isEmpty(), false);
        if (box.isEmpty())
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        else
            QVERIFY2(m_boxes.size() == 1 && m_boxes[0].text.contains(box),
                     qPrintable(boxTexts().join('|')));
        QCOMPARE(linesOf(4), added.isEmpty() ? linesBefore : linesBefore + ' ' + added);
        QCOMPARE(result, added.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        // A typed point is shown as a comma; for example, "12.5" shows as "12,5".
        if (quantity.contains('.')) QCOMPARE(shownQuantity, QString(quantity).replace('.', ','));
        // The item list is back as the menu opens it.
        QVERIFY(control<QPushButton>(Form3, "Button1")->isVisibleTo(Form3));
    }

    // The price and quantity editor: the quantity never below the need, no empty or zero
    // price; lines in stock and requests not drawn up offer no editor.
    void changePriceOrQuantity_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("lineAfter");
        QTest::addColumn<bool>("editor");
        QTest::newRow("more") << 4 << ""
                              << "cnt"
                              << "25,5"
                              << ""
                              << "303/25.5/20/540/0" << true;
        // 19.9 is below the need of 20, so it is refused and the quantity stays 20.
        QTest::newRow("less than needed") << 4 << ""
                                          << "cnt"
                                          << "19.9"
                                          << "Количество не может быть меньше потребности"
                                          << "303/20/20/540/0" << true;
        QTest::newRow("price") << 4 << ""
                               << "gds_price"
                               << "545.5"
                               << ""
                               << "303/20/20/545.5/0" << true;
        // A released line still accepts a new price, and its state 1 is kept.
        QTest::newRow("released line")
            << 4 << "update stk_purchase.purchase_spec set state=1 where id=5"
            << "gds_price"
            << "530"
            << ""
            << "303/20/20/530/1" << true;
        QTest::newRow("empty price") << 4 << ""
                                     << "gds_price"
                                     << ""
                                     << "Цена не может быть 0"
                                     << "303/20/20/540/0" << true;
        QTest::newRow("empty quantity") << 4 << ""
                                        << "cnt"
                                        << ""
                                        << "Цена не может быть 0"
                                        << "303/20/20/540/0" << true;
        QTest::newRow("zero price") << 4 << ""
                                    << "gds_price"
                                    << "0"
                                    << "Цена не может быть 0"
                                    << "303/20/20/540/0" << true;
        // Neither a line in stock nor a line of a released request opens the editor, and the line
        // stays as it was.
        QTest::newRow("in stock") << 4 << "update stk_purchase.purchase_spec set state=2 where id=5"
                                  << "gds_price"
                                  << ""
                                  << ""
                                  << "303/20/20/540/2" << false;
        QTest::newRow("request released")
            << 4 << "update stk_purchase.purchase_doc set state=1 where id=4"
            << "cnt"
            << ""
            << ""
            << "303/20/20/540/0" << false;
    }
    void changePriceOrQuantity() {
        QFETCH(int, request);
        QFETCH(QString, before);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(QString, lineAfter);
        QFETCH(bool, editor);
        if (!before.isEmpty()) m_db->exec(before);
        QString offered, label, caption;
        // The editor records what it offers, its label and caption, then the row's text is typed
        // and saved.
        m_on[Form66] = saving([&](FormBase* w) {
            offered = text(w, "Edit1");
            label = control<QLabel>(w, "Label7")->text();
            caption = control<QGroupBox>(w, "GroupBox1")->title();
            type(w, "Edit1", typed);
        });
        int standsOn = 0;
        inLinesOf(request, [&] {
            QVERIFY(lines().locate(QStringLiteral("id"), 5));
            // Stands for a click on the cell button of the row's column, cnt or gds_price.
            emit control<DbGrid>(Form62, "DBGridEh1")->cellButtonClicked(field);
            standsOn = lines().field(QStringLiteral("id")).asInteger();
        });
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(m_db->scalar("select concat_ws('/', id_gds, trim_scale(cnt), "
                              "trim_scale(cnt_need), trim_scale(gds_price), state) from "
                              "stk_purchase.purchase_spec where id=5"),
                 lineAfter);
        QCOMPARE(m_shown.contains(Form66), editor);
        if (editor) {
            QCOMPARE(label, field == "cnt" ? QStringLiteral("Кол-во:") : QStringLiteral("Цена:"));
            QCOMPARE(offered, field == "cnt" ? QStringLiteral("20") : QStringLiteral("540"));
            QCOMPARE(caption, QStringLiteral("RAL 5005"));
            QCOMPARE(standsOn, 5);
        }
    }

    // The road of a bought material: the reserve finds the strip short and opens an automatic
    // purchase request; purchasing names the supplier, prices the line and releases it; the
    // warehouse takes the line into a receipt order and accepts it, and the request is done.
    void fromReserveToStock() {
        // Two supports need the strip; the request holding it already is released.
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock set count=0 where id=4;"
            "update stk_purchase.purchase_doc set state=1 where id=1;"
            "insert into mnf_app.app_spec(id, id_app_doc, id_ii, id_ral, id_gds, cnt, price) "
            "values (50, 1, 405, 0, 104, 10, 100)"));
        Dataset& reserveLines = DataModule6->app_spec;
        reserveLines.setParam(QStringLiteral("ii_id1"), 405);
        reserveLines.setParam(QStringLiteral("ii_id2"), 405);
        reserveLines.setFilter(QStringLiteral("cnt_done>0 and state=0"));
        reserveLines.setFiltered(true);
        reserveLines.open();
        QVERIFY(reserveLines.locate(QStringLiteral("id"), 50));
        QCOMPARE(Form48->OrderShortage(0), 1);
        const int request = m_db->scalar(
                                    "select id_purchase_doc from stk_purchase.purchase_spec where "
                                    "id_app_spec=50")
                                .toInt();
        const int line =
            m_db->scalar("select id from stk_purchase.purchase_spec where id_app_spec=50").toInt();
        // The line landed in a new request, above the seeded 1 to 4.
        QVERIFY(request > 4);
        // Boxes from the reserve step are dropped so the check below sees only purchasing's boxes.
        m_boxes.clear();

        // Purchasing: the supplier, the price (a line without one cannot be released), the
        // release of the line and of the request.
        pickContractor(4);
        m_on[Form66] = saving([](FormBase* w) { type(w, "Edit1", "95,5"); });
        m_on[Form62] = acting([&] {
            QVERIFY(lines().locate(QStringLiteral("id"), line));
            doubleClickRow(Form62, "DBGridEh1");  // refused: no price yet
            emit control<DbGrid>(Form62, "DBGridEh1")
                ->cellButtonClicked(QStringLiteral("gds_price"));
            // Now priced at 95.5 and with a contractor, the line switches to "Закупка", so the
            // release question follows on "Выход".
            doubleClickRow(Form62, "DBGridEh1");
            click(Form62, "Button4");
        });
        QString journalState;
        inJournal([&] {
            QVERIFY(journal().locate(QStringLiteral("id"), request));
            // The cell button acts only on a drawn-up request, which the new request still is.
            emit control<DbGrid>(Form60, "DBGridEh1")
                ->cellButtonClicked(QStringLiteral("s_jp_caption"));
            doubleClickRow(Form60, "DBGridEh1");
            journalState = journal().field(QStringLiteral("s_state")).asString();
        });
        // Exactly the refused switch and the release question, in that order.
        QCOMPARE(boxTexts(), QStringList({"Цена не может быть 0!", releaseQuestion}));
        QCOMPARE(journalState, QStringLiteral("Закупка"));
        // Section 0 of request() is the contractor.
        QCOMPARE(this->request(request).section('/', 0, 0), QStringLiteral("4"));

        // The warehouse: the line taken into a receipt order and accepted.
        const int order = m_db->scalar(
                                  "insert into stk_stocks.stock_in (date_in, id_department, "
                                  "id_jur_pers, id_accomp_doc) values (current_date, 10, 4, "
                                  "'77') returning id")
                              .toInt();
        // The window offering purchase lines selects line `line` and accepts with Button2; it
        // rejects if the line is not offered.
        m_on[Form65] = [&](FormBase* w) {
            Dataset& offered = *w->findChild<Dataset*>(QStringLiteral("purchase_spec"));
            auto* grid = control<DbGrid>(w, "DBGridEh1");
            if (!offered.locate(QStringLiteral("id"), line)) return int(QDialog::Rejected);
            // recNo is 1-based while model rows start at 0, hence the minus one.
            grid->selectionModel()->select(
                grid->model()->index(offered.recNo() - 1, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            w->setResult(QDialog::Rejected);
            click(w, "Button2");
            return w->result();
        };
        // Button6 opens the offering window above; the new receipt line is then located by its
        // purchase line and accepted by a double click.
        m_on[Form38] = acting([&] {
            click(Form38, "Button6");
            Dataset& receiptLines = *Form38->findChild<Dataset*>(QStringLiteral("spec_in"));
            QVERIFY(receiptLines.locate(QStringLiteral("id_purchase_spec"), line));
            doubleClickRow(Form38, "DBGridEh1");
        });
        // stock_in must be open and on the order before its lines are shown.
        DataModule6->stock_in.open();
        QVERIFY(DataModule6->stock_in.locate(QStringLiteral("id"), order));
        Form38->showLinesOf(DataModule6->stock_in);
        // The receipt line carries 6 pieces at the purchase price 95.5 and is accepted.
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', trim_scale(cnt_gds), "
                                             "trim_scale(price), accept) from stk_stocks.spec_in "
                                             "where id_purchase_spec=%1")
                                  .arg(line)),
                 QStringLiteral("6/95.5/t"));
        inJournal([&] {
            QVERIFY(journal().locate(QStringLiteral("id"), request));
            journalState = journal().field(QStringLiteral("s_state")).asString();
        });
        // Accepting the only line completes the request.
        QCOMPARE(journalState, QStringLiteral("Готово"));
        // The purchase line now stands at 6 of 6, price 95.5, state 2, in stock.
        QCOMPARE(linesOf(request), QStringLiteral("104/6/6/95.5/2"));
    }
};

QTEST_MAIN(TestPurchasing)
#include "tst_purchasing.moc"
