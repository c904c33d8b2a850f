// The process list, the process editor and the operation editor, driven through the real
// windows (with the real item lists and type list as pickers) on a fresh database for each
// test.
#include <QGroupBox>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/items.h"
#include "reference/operation_editor.h"
#include "reference/operations.h"
#include "reference/processes.h"
#include "ui/DbLookupCombo.h"
#include "ui/FormBase.h"

// Windows are built once in initTestCase and reused, while each test gets a new database in init
// that cleanup drops again; a test puts what the user does in a window into m_on for that window
// before the click that shows it.
class TestProcesses : public WindowTest {
    Q_OBJECT

    // What an item picker was asked for.
    struct PickRequest {
        const FormBase* list;  // Form3, the shared list, or Form303, the reduced one
        // The list's Tag when the editor opened it; the tests tell the product pick (33) from the
        // material pick (3) by it.
        int tag;
        // The list dataset's query, which the tests wrap as "from (sql) q" to count its rows of a
        // given id_type in the test database.
        QString sql;
    };
    // Appended in the order the editor opens its pickers and emptied in init, so each test sees
    // only its own requests.
    QList<PickRequest> m_picks;

    // The editor's group box shows "Техпроцесс № " followed by the id, with no number while the
    // process is unsaved.
    static QString title() { return control<QGroupBox>(Form33, "GroupBox1")->title(); }
    // The dataset named full_price on the editor; its field of the same name holds the process
    // total the tests compare with sums from the database.
    static Dataset& total() { return *control<Dataset>(Form33, "full_price"); }
    static bool enabled(const char* button) {
        return control<QPushButton>(Form33, button)->isEnabled();
    }

    // Whichever item list the editor opens next stands on the item with this id and hands it
    // back, as the user's choice there does.
    void chooseItemNext(int id) {
        // The same handler is put on both lists, so the test need not know which one the editor
        // opens; the recorded request tells it afterwards.
        for (ListForm* list : {static_cast<ListForm*>(Form3), static_cast<ListForm*>(Form303)})
            m_on[list] = acting([this, list, id] {
                // Recorded before the locate, so a request is kept even when the id is not in that
                // list and the QVERIFY ends the handler early.
                m_picks << PickRequest{list, list->Tag, list->listDataset()->sql()};
                QVERIFY(list->listDataset()->locate(QStringLiteral("id"), id));
                click(list, "Button2");
            });
    }

    // The type picker of the operation editor choosing the type with this id.
    void chooseTypeInPicker(int typeId) {
        // The locate runs on DataModule6's operation_type, so Form8's Button2 hands back whatever
        // record that dataset stands on.
        m_on[Form8] = acting([typeId] {
            QVERIFY(DataModule6->operation_type.locate(QStringLiteral("id"), typeId));
            click(Form8, "Button2");
        });
    }

    // Opens the existing process with this id from the process list; the user acts in the
    // editor through the given function.
    void editProcess(int id, std::function<void()> inEditor) {
        // proc_tech is opened before the locate because Form4's Button2 opens the record the
        // cursor stands on.
        DataModule6->proc_tech.open();
        QVERIFY(DataModule6->proc_tech.locate(QStringLiteral("id"), id));
        // The handler must be in place before the click, since the click is what shows the editor.
        m_on[Form33] = acting(std::move(inEditor));
        click(Form4, "Button2");
    }

    // A new process from the menu's list.
    void newProcess(std::function<void()> inEditor) {
        // No locate here: Button1 of the list starts an empty process wherever the cursor is.
        DataModule6->proc_tech.open();
        m_on[Form33] = acting(std::move(inEditor));
        click(Form4, "Button1");
    }

private slots:
    // installSeams runs before any window is built; the six windows then live for the whole run.
    void initTestCase() {
        installSeams();
        Form3 = new TForm3;
        Form303 = new TForm303;
        Form4 = new TForm4;
        Form33 = new TForm33;
        Form10 = new TForm10;
        Form8 = new TForm8;
    }

    // The database comes first, the list is opened for work on it, and Form4's Edit1 is emptied so
    // text from an earlier test does not carry over.
    void init() {
        freshDatabase();
        driveByWindow();
        m_picks.clear();
        Form4->openForWork();
        control<QLineEdit>(Form4, "Edit1")->clear();
    }

    // Both datasets are closed before the database they read from is dropped.
    void cleanup() {
        DataModule6->proc_tech.close();
        DataModule6->operation.close();
        dropDatabase();
    }

    // The trigger adds a 'сосед' row after every insert of any other caption, so the newest id and
    // the largest id belong to the neighbour; only an id taken from the editor's own insert passes
    // the checks below.
    void newProcessKeepsTheIdOfItsOwnInsert() {
        // Every insert brings a second process along, as a neighbour's save would at the same
        // moment: neither the sequence's last value nor the largest id is this process.
        m_db->exec(QStringLiteral(
            "create function mnf_proc_tech.t_neighbour() returns trigger language plpgsql as $$ "
            "begin if new.s_caption <> 'сосед' then insert into mnf_proc_tech.proc_tech(s_caption, "
            "id_inventory_items, id_gds) values ('сосед', new.id_inventory_items, new.id_gds); end "
            "if; "
            "return null; end $$; create trigger neighbour after insert on mnf_proc_tech.proc_tech "
            "for each row execute function mnf_proc_tech.t_neighbour()"));
        // Double and single quotes, a percent sign, a colon and a backslash followed by n; the
        // stored caption must come back exactly as typed.
        const QString name = QStringLiteral("ТП \"Угол\" 'М' 50% a:b \\n");
        newProcess([&] {
            // Tag 1 marks a new process, and Button1 stays off until the process is saved.
            QCOMPARE(Form33->Tag, 1);
            QVERIFY(!enabled("Button1"));
            // Each choice is set up just before the button that opens a picker: Button5 fills the
            // product into Edit2, Button7 the material into Edit4.
            chooseItemNext(401);
            click(Form33, "Button5");
            QCOMPARE(text(Form33, "Edit2"), QStringLiteral("Кронштейн КР-200"));
            chooseItemNext(201);
            click(Form33, "Button7");
            QCOMPARE(text(Form33, "Edit4"), QStringLiteral("Заготовка кронштейна КР-200"));
            type(Form33, "Edit3", name);
            // Button6 saves; it asks first, as the box list below shows.
            click(Form33, "Button6");
        });

        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Сохранить изменения?")});
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Сохраннение"));
        // The seeded table holds nine rows, as saveOfExistingProcess counts, and the neighbour is
        // excluded by its caption, so this finds the editor's own row.
        const int stored =
            m_db
                ->scalar(QStringLiteral(
                    "select id from mnf_proc_tech.proc_tech where s_caption <> 'сосед' and id > 9"))
                .toInt();
        QVERIFY(stored > 9);
        // The neighbour was inserted after the process, so the largest id is above the one the
        // editor must have kept.
        QVERIFY(
            m_db->scalar(QStringLiteral("select max(id) from mnf_proc_tech.proc_tech")).toInt() >
            stored);
        QCOMPARE(
            m_db->scalar(QStringLiteral("select s_caption || '|' || id_inventory_items || '|' || "
                                        "id_gds from mnf_proc_tech.proc_tech where id=%1")
                             .arg(stored)),
            name + QStringLiteral("|401|201"));
        QCOMPARE(title(), QStringLiteral("Техпроцесс № %1").arg(stored));
        // After the save the editor counts as an existing process (Tag 0), its operations are
        // bound to the new id, and both Button1 and Button4 are on.
        QCOMPARE(Form33->Tag, 0);
        QCOMPARE(DataModule6->operation.param(QStringLiteral("id_proc_tech")).toInt(), stored);
        QVERIFY(enabled("Button1") && enabled("Button4"));
        // The pickers: products without raw materials, the material from every type.
        QCOMPARE(m_picks.size(), 2);
        // The product pick: Form3 with Tag 33, whose query yields no row of id_type 0.
        QVERIFY(m_picks[0].list == Form3 && m_picks[0].tag == 33);
        QCOMPARE(m_db->count(QStringLiteral("from (%1) q where q.id_type = 0").arg(m_picks[0].sql)),
                 0);
        // The material pick: Form3 again, with Tag 3, whose query does yield rows of id_type 0.
        QVERIFY(m_picks[1].list == Form3 && m_picks[1].tag == 3);
        QVERIFY(m_db->count(QStringLiteral("from (%1) q where q.id_type = 0").arg(m_picks[1].sql)) >
                0);
    }

    void saveOfExistingProcess_data() {
        QTest::addColumn<QString>("caption");  // typed into "Наименование ТП:"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asksAgain");  // on "Сохранить и выйти" after "Сохранить"
        const QString old = QStringLiteral("ТП кронштейн КР-200");
        const QString ask = QStringLiteral("Сохранить изменения?");
        // Unchanged text asks nothing, so the answer is never used and the old caption stays.
        QTest::newRow("unchanged asks nothing")
            << old << int(QMessageBox::Yes) << QStringList{} << old << false;
        QTest::newRow("changed, yes") << QStringLiteral("ТП 'новый'") << int(QMessageBox::Yes)
                                      << QStringList{ask} << QStringLiteral("ТП 'новый'") << false;
        // Declining keeps the old caption and leaves the change pending, so Button4 asks the same
        // question again.
        QTest::newRow("changed, no") << QStringLiteral("ТП новый") << int(QMessageBox::No)
                                     << QStringList{ask} << old << true;
        // A caption of spaces only counts as empty: the editor refuses it with a message, and
        // Button4 refuses it again.
        QTest::newRow("blank name")
            << QStringLiteral("  ") << int(QMessageBox::Yes)
            << QStringList{QStringLiteral("Все поля должны быть заполнены.")} << old << true;
    }
    void saveOfExistingProcess() {
        QFETCH(QString, caption);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(QString, stored);
        QFETCH(bool, asksAgain);
        // m_answer is the reply the test gives to the save question.
        m_answer = QMessageBox::StandardButton(answer);
        bool closed = false;
        editProcess(1, [&] {
            QCOMPARE(text(Form33, "Edit3"), QStringLiteral("ТП кронштейн КР-200"));
            QCOMPARE(text(Form33, "Edit2"), QStringLiteral("Кронштейн КР-200"));
            QCOMPARE(title(), QStringLiteral("Техпроцесс № 1"));
            type(Form33, "Edit3", caption);
            click(Form33, "Button6");
            QCOMPARE(boxTexts(), boxes);
            // Once saved, a second save without further change asks nothing more.
            click(Form33, "Button4");
            // When asksAgain is set, Button4 repeats exactly the boxes of the first save, so the
            // expected list is the data row's boxes twice.
            QCOMPARE(boxTexts(), asksAgain ? boxes + boxes : boxes);
            // Read inside the handler, after Button4; in every data row the editor still closes as
            // accepted.
            closed = Form33->result() == QDialog::Accepted;
        });
        QVERIFY(closed);
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select s_caption from mnf_proc_tech.proc_tech where id=1")),
                 stored);
        // No data row adds a process; the seeded nine remain.
        QCOMPARE(m_db->count(QStringLiteral("from mnf_proc_tech.proc_tech")), 9);
    }

    void newProcessWithMissingPartsWritesNothing() {
        newProcess([&] {
            // All fields are empty here, and Button6 shows no box at all.
            click(Form33, "Button6");  // all empty: nothing at all
            QVERIFY(m_boxes.isEmpty());
            type(Form33, "Edit3", QStringLiteral("ТП без материала"));
            chooseItemNext(401);
            click(Form33, "Button5");
            type(Form33, "Edit3", QStringLiteral("ТП без материала"));
            click(Form33, "Button6");
            click(Form33, "Button1");  // disabled until saved
        });
        // One box in all: the save with a product and a caption but no material; the click on
        // Button1 shows nothing.
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Все поля должны быть заполнены.")});
        QCOMPARE(m_db->count(QStringLiteral("from mnf_proc_tech.proc_tech")), 9);
        QCOMPARE(title(), QStringLiteral("Техпроцесс № "));
        QVERIFY(!m_shown.contains(Form10));
    }

    // The column "ТП" of the item list: a new process there is for that item and starts from
    // a raw material or a blank only, chosen in the reduced list.
    void processForOneItemPresetsTheProduct() {
        DataModule6->proc_tech.open();
        // showForItem below shows Form4, whose handler at once starts a new process with Button1.
        m_on[Form4] = acting([] { click(Form4, "Button1"); });
        m_on[Form33] = acting([&] {
            // Tag 11 marks a process for one item: the product is preset from showForItem and the
            // caption is empty.
            QCOMPARE(Form33->Tag, 11);
            QCOMPARE(text(Form33, "Edit2"), QStringLiteral("Кронштейн КР-300"));
            QCOMPARE(text(Form33, "Edit3"), QString());
            chooseItemNext(202);
            click(Form33, "Button7");
            type(Form33, "Edit3", QStringLiteral("ТП КР-300 второй"));
            click(Form33, "Button6");
        });
        Form4->showForItem(402, QStringLiteral("Кронштейн КР-300"));
        // Form4's Tag is 0 again once the editor is done.
        QCOMPARE(Form4->Tag, 0);
        QCOMPARE(m_picks.size(), 1);
        // The only pick is for the material, in the reduced list Form303 with Tag 3.
        QVERIFY(m_picks[0].list == Form303 && m_picks[0].tag == 3);
        const QString from = QStringLiteral("from (%1) q").arg(m_picks[0].sql);
        // Its query yields types 0 and 2 and none of types 1 or 3.
        QCOMPARE(m_db->count(from + QStringLiteral(" where q.id_type in (1, 3)")), 0);
        QVERIFY(m_db->count(from + QStringLiteral(" where q.id_type in (0, 2)")) > 0);
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select id_inventory_items || '|' || id_gds from "
                                    "mnf_proc_tech.proc_tech where s_caption='ТП КР-300 второй'")),
                 QStringLiteral("402|202"));
    }

    void operationsAndTotalOfAProcess() {
        editProcess(3, [&] {
            // The four operations of process 3 in their orderby order, and 54.625 as their total.
            QCOMPARE(column(DataModule6->operation, "orderby"), (QStringList{"1", "2", "3", "4"}));
            QCOMPARE(total().field(QStringLiteral("full_price")).asFloat(), 54.625);
        });
        // When the editor has closed, its operation and total datasets are closed and the list
        // still stands on process 3.
        QVERIFY(m_shown.contains(Form33));
        QVERIFY(!DataModule6->operation.isOpen() && !total().isOpen());
        QCOMPARE(DataModule6->proc_tech.field(QStringLiteral("id")).asInteger(), 3);
    }

    void newOperationPosition_data() {
        QTest::addColumn<int>("process");
        QTest::addColumn<QString>("position");
        // Process 0 asks for a new process without operations, inserted in the test; its product
        // and material are set so that Button1 opens the operation editor.
        QTest::newRow("without operations") << 0 << "1";
        QTest::newRow("highest position 4") << 3 << "5";
    }
    void newOperationPosition() {
        QFETCH(int, process);
        QFETCH(QString, position);
        if (process == 0) {
            m_db->exec(
                QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, "
                               "id_gds) values ('пустой', 405, 104)"));
            process =
                m_db->scalar(QStringLiteral(
                                 "select id from mnf_proc_tech.proc_tech where s_caption='пустой'"))
                    .toInt();
        }
        // Filled from Edit1 of the operation editor: one above the highest orderby of the process,
        // and 1 when it has none.
        QString shownPosition;
        m_on[Form10] = acting([&] {
            // Tag 1 marks a new operation, which opens with an empty type and the state "Готовая
            // продукция".
            QCOMPARE(Form10->Tag, 1);
            shownPosition = text(Form10, "Edit1");
            QVERIFY(text(Form10, "Edit2").isEmpty());
            QCOMPARE(control<DbLookupCombo>(Form10, "cb_operation_state")->currentText(),
                     QStringLiteral("Готовая продукция"));
        });
        editProcess(process, [] { click(Form33, "Button1"); });
        QCOMPARE(shownPosition, position);
    }

    // A process stored without its product or its material takes no operations until both
    // are chosen.
    void newOperationNeedsProductAndMaterial_data() {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("material");
        // A zero id stands for the part not chosen; the insert writes it as it is.
        QTest::newRow("no material") << 401 << 0;
        QTest::newRow("no product") << 0 << 201;
    }
    void newOperationNeedsProductAndMaterial() {
        QFETCH(int, product);
        QFETCH(int, material);
        m_db->exec(
            QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, "
                           "id_gds) values ('неполный', %1, %2)")
                .arg(product)
                .arg(material));
        const int process =
            m_db->scalar(QStringLiteral(
                             "select id from mnf_proc_tech.proc_tech where s_caption='неполный'"))
                .toInt();
        editProcess(process, [] { click(Form33, "Button1"); });
        // Button1 refuses with this message and the operation editor never opens.
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Необходимо выбрать изделие и материал.")});
        QVERIFY(!m_shown.contains(Form10));
    }

    void operationPrice_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stored");  // empty: refused, nothing written
        // A comma is stored as a point, an empty price as 0, and a price with letters is refused
        // with a box captioned "Ошибка" and nothing written.
        QTest::newRow("comma") << "12,5"
                               << "12.5";
        QTest::newRow("point") << "7.25"
                               << "7.25";
        QTest::newRow("empty is 0") << ""
                                    << "0";
        QTest::newRow("letters") << "12a"
                                 << "";
    }
    void operationPrice() {
        QFETCH(QString, price);
        QFETCH(QString, stored);
        // Button4 of the operation editor opens the type picker, which chooses type 6; its name
        // then stands in Edit2.
        chooseTypeInPicker(6);
        m_on[Form10] = acting([&] {
            click(Form10, "Button4");
            QCOMPARE(text(Form10, "Edit2"), QStringLiteral("Покраска"));
            control<QLineEdit>(Form10, "Edit3")->setText(price);  // past the key filter
            click(Form10, "Button3");
        });
        editProcess(3, [] {
            click(Form33, "Button1");
            // The total is open again after the new operation is saved, while the editor is still
            // showing.
            QVERIFY(total().isOpen());
        });
        // Process 3 has four operations, so the new one takes orderby 5; an empty result means no
        // row was written.
        const QString written = m_db->scalar(
            QStringLiteral("select price::numeric || '|' || id_type || '|' || id_state || '|' || "
                           "id_inventory_items "
                           "from mnf_operation.operation where id_proc_tech=3 and orderby=5"));
        if (stored.isEmpty()) {
            QCOMPARE(written, QString());
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        } else {
            QCOMPARE(written.section('|', 0, 0).toDouble(), stored.toDouble());
            // Type 6, state 0 and item 403 make up the rest of the written row.
            QCOMPARE(written.section('|', 1), QStringLiteral("6|0|403"));
        }
    }

    void changeOfAnOperation() {
        m_on[Form10] = acting([&] {
            // Tag 0 marks a change of the operation the editor's cursor stands on, here the second
            // one.
            QCOMPARE(Form10->Tag, 0);
            QCOMPARE(text(Form10, "Edit1"), QStringLiteral("2"));
            QVERIFY(!text(Form10, "Edit2").isEmpty());
            control<DbLookupCombo>(Form10, "cb_operation_state")->setKeyValue(1);
            type(Form10, "Edit1", QStringLiteral("7"));
            type(Form10, "Edit3", QStringLiteral("3,75"));
            click(Form10, "Button3");
        });
        // The id is read first because the change moves the operation from orderby 2 to 7.
        const QString id = m_db->scalar(QStringLiteral(
            "select id from mnf_operation.operation where id_proc_tech=1 and orderby=2"));
        double sum = 0;
        editProcess(1, [&] {
            // The cursor is put on the second operation before Button2, which the handler above
            // checks through Edit1 showing "2".
            DataModule6->operation.setRecNo(2);
            click(Form33, "Button2");
            // Read in the editor right after the change, so the total must already include the new
            // price of 3.75.
            sum = total().field(QStringLiteral("full_price")).asFloat();
        });
        QCOMPARE(
            m_db->scalar(QStringLiteral("select orderby || '|' || price::numeric::float8 || '|' || "
                                        "id_state from mnf_operation.operation where id=%1")
                             .arg(id)),
            QStringLiteral("7|3.75|1"));
        QCOMPARE(
            sum,
            m_db->scalar(QStringLiteral(
                             "select sum(price) from mnf_operation.operation where id_proc_tech=1"))
                .toDouble());
    }

    void deleteOfAnOperationAsksFirst() {
        // Process 9's operations have no work records, so the database lets them go.
        const QString where = QStringLiteral("from mnf_operation.operation where id_proc_tech=9");
        // Declined first: Button3 deletes nothing and both operations stay.
        m_answer = QMessageBox::No;
        editProcess(9, [] { click(Form33, "Button3"); });
        QCOMPARE(m_db->count(where), 2);
        m_answer = QMessageBox::Yes;
        double sum = -1;
        // Accepted the second time: one operation goes, and the total read afterwards matches the
        // sum of what remains.
        editProcess(9, [&] {
            click(Form33, "Button3");
            sum = total().field(QStringLiteral("full_price")).asFloat();
        });
        QCOMPARE(m_db->count(where), 1);
        QCOMPARE(sum, m_db->scalar(QStringLiteral("select sum(price) ") + where).toDouble());
        // The last question asked is the delete question.
        QCOMPARE(m_boxes.last().text,
                 QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?"));
    }
};

// QTEST_MAIN builds the application object and runs the test slots in order.
QTEST_MAIN(TestProcesses)
#include "tst_processes.moc"
