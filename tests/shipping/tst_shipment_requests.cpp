// Shipment requests: the list in its marketing and warehouse modes and the header editor with
// its pickers, driven through the real windows on a fresh database for each test.
#include <QDateTimeEdit>
#include <QPushButton>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/contractors.h"
#include "reference/persons.h"
#include "shipping/shipment_lines.h"
#include "shipping/shipment_requests.h"
#include "warehouse/finished_goods.h"

// Drives the shipment-request list (Form67), its header editor (Form68) and the lines window
// (Form69) through per-window handlers in m_on, then checks what reached the database with SQL and
// which boxes were captured in m_boxes. Handlers nest: the list's handler presses a button that
// opens the editor, and the editor's handler in turn opens the customer and executor pickers,
// which choose() answers. Each test opens the list from the menu, or for the warehouse through the
// finished-goods window Form50. initTestCase must create every form before any handler can be
// keyed by it, and init gives each test a fresh database that cleanup drops.
class TestShipmentRequests : public WindowTest {
    Q_OBJECT

    static Dataset& requests() { return *control<Dataset>(Form67, "stock_out"); }
    // A choice in a list opened to pick: the list's dataset stands on the row, "Выбрать".
    static int choose(FormBase* list, Dataset& rows, const QString& field, const QVariant& value) {
        // Without a matching row no button is pressed, and the pick is reported as cancelled, as a
        // user closing the list would.
        if (!rows.locate(field, value)) return int(QDialog::Rejected);
        click(list, "Button2");
        // The list's own result after "Выбрать" is passed on, so a list that refuses the choice
        // also reads as a cancel.
        return list->result();
    }
    // Header fields of request id joined by '/': customer, executor, accompanying document, the
    // date as DD.MM.YYYY, the department or -1 when it is null, and state. A new request with
    // customer 3 and executor 4 gives "3/4/0/<date>/-1/0".
    QString header(int id) {
        return m_db->scalar(
            QStringLiteral("select concat_ws('/', id_jur_pers, id_person, id_accomp_doc, "
                           "to_char(date_out, 'DD.MM.YYYY'), coalesce(id_department, -1), state) "
                           "from stk_stocks.stock_out where id=%1")
                .arg(id));
    }

private slots:
    // Every window the tests reach is created once for the whole run, pickers and the
    // finished-goods list included, because the handlers in m_on are keyed by these pointers.
    void initTestCase() {
        installSeams();
        Form34 = new TForm34;
        Form5 = new TForm5;
        Form50 = new TForm50;
        Form67 = new TForm67;
        Form68 = new TForm68;
        Form69 = new TForm69;
        Form70 = new TForm70;
        Form71 = new TForm71;
    }
    void init() {
        freshDatabase();
        driveByWindow();
    }
    void cleanup() { dropDatabase(); }

    // A new request needs both the customer and the executor; with both it is written with
    // the chosen date and comes first in the list.
    void addingARequest_data() {
        QTest::addColumn<int>("contractor");  // 0: not picked
        QTest::addColumn<int>("person");
        QTest::addColumn<QStringList>("boxes");
        const QStringList refused{"Все поля должны быть заполнены!"};
        QTest::newRow("both chosen") << 3 << 4 << QStringList();
        QTest::newRow("no executor") << 3 << 0 << refused;
        QTest::newRow("no customer") << 0 << 4 << refused;
    }
    void addingARequest() {
        QFETCH(int, contractor);
        QFETCH(int, person);
        QFETCH(QStringList, boxes);
        const QDate out = QDate::currentDate().addDays(6);
        // The highest id before and after the run shows whether a row was written: an unchanged
        // maximum means a refused save wrote nothing.
        const QString before =
            m_db->scalar(QStringLiteral("select max(id) from stk_stocks.stock_out"));
        m_on[Form34] = [contractor](FormBase* w) {
            return choose(w, DataModule6->jur_person, QStringLiteral("id"), contractor);
        };
        m_on[Form5] = [person](FormBase* w) {
            return choose(w, DataModule6->workers, QStringLiteral("id"), person);
        };
        int result = -1;
        m_on[Form68] = [&](FormBase* w) {
            // Button3 and Button5 open the customer and executor pickers, which the Form34 and
            // Form5 handlers above answer; a 0 skips the click, so that field stays empty.
            if (contractor) click(w, "Button3");
            if (person) click(w, "Button5");
            control<QDateTimeEdit>(w, "DateT")->setDate(out);
            // -1 is no dialog result, so if it is still there after "Записать", the editor refused
            // to close.
            w->setResult(-1);
            click(w, "Button1");
            result = w->result();
            return result;
        };
        QStringList topRow;
        m_on[Form67] = acting([&] {
            // Button1 adds through the editor; once the editor closes, the list is expected to
            // stand on the new request, whose captions are read here and checked against the new
            // id.
            click(Form67, "Button1");
            topRow << requests().field(QStringLiteral("id")).asString()
                   << requests().field(QStringLiteral("jp_caption")).asString()
                   << requests().field(QStringLiteral("p_caption")).asString()
                   << requests().field(QStringLiteral("s_state")).asString();
        });
        Form67->showFromMenu();

        QCOMPARE(boxTexts(), boxes);
        const QString last =
            m_db->scalar(QStringLiteral("select max(id) from stk_stocks.stock_out"));
        if (!boxes.isEmpty()) {
            QCOMPARE(result, -1);  // the editor stays open
            QCOMPARE(last, before);
            return;
        }
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(last != before);
        // Accompanying document 0, no department (-1) and state 0 are what a new request is
        // written with.
        QCOMPARE(header(last.toInt()),
                 QStringLiteral("3/4/0/%1/-1/0").arg(out.toString(QStringLiteral("dd.MM.yyyy"))));
        QCOMPARE(topRow, (QStringList{last, QStringLiteral("ООО \"Вентмонтаж\""),
                                      QStringLiteral("Соболева Марина Игоревна"),
                                      QStringLiteral("Отгрузка")}));
    }

    // Editing writes the accompanying document back to 0 and leaves the warehouse alone; a
    // shipped request can be edited too.
    void editingARequest() {
        // Request 1 first gets a document and a department, so that the edit can show the document
        // reset to 0 and department 13 kept.
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock_out set id_accomp_doc='ТТН 15', id_department=13 where id=1"));
        const QDate out = QDate::currentDate().addDays(2);
        m_on[Form5] = [](FormBase* w) {
            return choose(w, DataModule6->workers, QStringLiteral("id"), 6);
        };
        QStringList shown;
        m_on[Form68] = [&](FormBase* w) {
            // The editor opens filled from request 1: the captions of its customer and executor
            // are captured before the executor is changed to person 6.
            shown << text(w, "Edit1") << text(w, "Edit2");
            click(w, "Button5");
            control<QDateTimeEdit>(w, "DateT")->setDate(out);
            click(w, "Button1");
            return w->result();
        };
        m_on[Form67] = acting([&] {
            QVERIFY(requests().locate(QStringLiteral("id"), 1));
            click(Form67, "Button2");
        });
        Form67->showFromMenu();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(shown, (QStringList{"ООО \"СтройКомплект\"", "Лукина Ольга Сергеевна"}));
        QCOMPARE(header(1),
                 QStringLiteral("1/6/0/%1/13/1").arg(out.toString(QStringLiteral("dd.MM.yyyy"))));
    }

    // Marketing adds and edits requests and draws lines up; the warehouse, reaching the list
    // from the finished-goods stock, only ships; a shipped request is only looked at. The lines
    // window gets its buttons back when it closes.
    void modes_data() {
        QTest::addColumn<bool>("warehouse");
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("listButtons");   // Button1/Button2 shown
        QTest::addColumn<QString>("linesButtons");  // Button1/Button3/Button5: enabled, shown
        QTest::newRow("marketing") << false << 2 << "11"
                                   << "11 11 10";
        QTest::newRow("warehouse") << true << 2 << "00"
                                   << "01 01 11";
        QTest::newRow("marketing, shipped request") << false << 1 << "11"
                                                    << "01 01 00";
        QTest::newRow("warehouse, shipped request") << true << 1 << "00"
                                                    << "01 01 01";
    }
    void modes() {
        QFETCH(bool, warehouse);
        QFETCH(int, request);
        QFETCH(QString, listButtons);
        QFETCH(QString, linesButtons);
        // Two digits per button, enabled then shown: "10" is enabled but hidden, and "01" is shown
        // but disabled.
        const auto state = [](const char* name) {
            const QPushButton* b = control<QPushButton>(Form69, name);
            return QString::number(b->isEnabled()) + QString::number(!b->isHidden());
        };
        QString list, lines;
        m_on[Form69] = acting(
            [&] { lines = state("Button1") + ' ' + state("Button3") + ' ' + state("Button5"); });
        m_on[Form67] = acting([&] {
            list = QString::number(!control<QPushButton>(Form67, "Button1")->isHidden()) +
                   QString::number(!control<QPushButton>(Form67, "Button2")->isHidden());
            QVERIFY(requests().locate(QStringLiteral("id"), request));
            doubleClickRow(Form67, "DBGridEh1");
        });
        // The warehouse reaches the list only through Button3 of the finished-goods window, which
        // opens it in warehouse mode.
        if (warehouse) {
            m_on[Form50] = acting([] { click(Form50, "Button3"); });
            Form50->showFromMenu();
        } else {
            Form67->showFromMenu();
        }
        QCOMPARE(list, listButtons);
        QCOMPARE(lines, linesButtons);
        QVERIFY(m_shown.contains(Form69));
        // Once every window has closed, the list and lines datasets are closed, and all three
        // lines buttons are enabled again, whatever the mode had set.
        QVERIFY(!requests().isOpen());
        QVERIFY(!control<Dataset>(Form69, "app_spec")->isOpen());
        for (const char* b : {"Button1", "Button3", "Button5"})
            QVERIFY(control<QPushButton>(Form69, b)->isEnabled());
    }
};

QTEST_MAIN(TestShipmentRequests)
#include "tst_shipment_requests.moc"
