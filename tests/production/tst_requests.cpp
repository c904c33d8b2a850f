// Production requests: the list, the header editor with its pickers, the lines window and the
// new line editor, driven through the real windows on a fresh database for each test.
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "production/requests.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "reference/persons.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

// Each window's behaviour is scripted through m_on handlers. The helpers below compose those
// handlers into the user's steps and read the outcome back from the database.
class TestRequests : public WindowTest {
    Q_OBJECT

    Dataset& docs() { return DataModule6->app_doc; }
    // m_db->count takes the SQL from its "from" onward.
    int count(const QString& fromWhere) { return m_db->count(fromWhere); }
    // Looks up a dataset by its object name inside the given window.
    static Dataset* data(const QObject* window, const char* name) {
        return control<Dataset>(window, name);
    }
    // Reopens the shared request list and sorts it newest date first, then by person caption,
    // before each test.
    void openRequests() {
        docs().close();
        docs().open();
        docs().setSort(QStringLiteral("d_date DESC, s_person_caption ASC"));
    }
    // A choice in a list opened to pick: the list's dataset stands on the row, "Выбрать".
    static int choose(FormBase* list, Dataset& rows, const QString& field, const QVariant& value) {
        // An absent value rejects without pressing anything. Otherwise "Button2" is pressed and
        // the list's own result becomes the picker's answer.
        if (!rows.locate(field, value)) return int(QDialog::Rejected);
        click(list, "Button2");
        return list->result();
    }
    // The request list's double click on request `doc`: its lines window, driven by `inLines`.
    bool openLinesOf(int doc, std::function<void(FormBase*)> inLines) {
        // Returns false when the request is not in the list, and callers wrap the call in QVERIFY.
        if (!docs().locate(QStringLiteral("id"), doc)) return false;
        // The lines window runs the caller's steps and is then closed as rejected.
        m_on[Form42] = [inLines](FormBase* w) {
            inLines(w);
            return int(QDialog::Rejected);
        };
        // The double click opens the lines window of whichever request the list cursor stands on.
        doubleClickRow(Form41, "DBGridEh1");
        return true;
    }
    // A new line of request `doc` as the user enters it: "Добавить" in the lines window, the
    // product picked from the item list, the boxes filled and "Записать". `result` gets the
    // line editor's result (-1 while it stays open), `lines` the rows the lines window shows
    // afterwards.
    bool addLine(int doc, int item, int colour, const QString& cnt, const QString& price,
                 int* result, int* lines) {
        // The item list picks the product by id.
        m_on[Form3] = [item](FormBase* w) {
            return choose(w, DataModule6->inventory_items, QStringLiteral("id"), item);
        };
        // Button5 opens the item list handled above. The colour is set straight on the lookup
        // combo.
        m_on[Form44] = [=](FormBase* w) {
            click(w, "Button5");
            control<DbLookupCombo>(w, "LCB_ral")->setKeyValue(colour);
            // As a paste leaves them: the key filter does not see the texts.
            control<QLineEdit>(w, "Edit3")->setText(cnt);
            control<QLineEdit>(w, "Edit1")->setText(price);
            // The result is preset to -1 before "Записать". If the editor refuses to close, the
            // result stays -1, which tells a refusal apart from an accept.
            w->setResult(-1);
            click(w, "Button1");
            return *result = w->result();
        };
        // In the lines window, Button1 opens the line editor. Its row count is read after the
        // editor has returned.
        return openLinesOf(doc, [lines](FormBase* w) {
            click(w, "Button1");
            *lines = data(w, "app_spec")->recordCount();
        });
    }

private slots:
    // Every window the tests open is built once and reused.
    void initTestCase() {
        installSeams();
        Form3 = new TForm3;
        Form7 = new TForm7;
        Form34 = new TForm34;
        Form14 = new TForm14;
        Form5 = new TForm5;
        Form2 = new TForm2;
        Form41 = new TForm41;
        Form42 = new TForm42;
        Form43 = new TForm43;
        Form44 = new TForm44;
    }

    // Each test gets a fresh database with the request list open and sorted.
    void init() {
        freshDatabase();
        driveByWindow();
        openRequests();
    }
    // The datasets a test may leave open are closed before the database is dropped.
    void cleanup() {
        data(Form42, "app_spec")->close();
        data(Form44, "ral")->close();
        data(Form44, "cost_price")->close();
        docs().close();
        dropDatabase();
    }

    // The whole path: a new request for a demo customer through both pickers, then a painted
    // and an unpainted product through the item picker, quantity typed with a point.
    void newRequestWithPaintedAndUnpaintedProducts() {
        // The manufacture date is three days ahead and the shipping date nine days ahead. Both are
        // checked in ISO form below.
        const QDate mnf = QDate::currentDate().addDays(3);
        const QDate out = QDate::currentDate().addDays(9);
        // The contractor list picks legal person 3 and the employee list picks worker 4.
        m_on[Form34] = [](FormBase* w) {
            return choose(w, DataModule6->jur_person, QStringLiteral("id"), 3);
        };
        m_on[Form5] = [](FormBase* w) {
            return choose(w, DataModule6->workers, QStringLiteral("id"), 4);
        };
        // In the header editor, Button3 opens the contractor list and Button5 the employee list.
        // Both dates are set before saving with Button1.
        m_on[Form43] = [&](FormBase* w) {
            click(w, "Button3");
            click(w, "Button5");
            control<QDateTimeEdit>(w, "DateTimePicker1")->setDate(mnf);
            control<QDateTimeEdit>(w, "DateTimePicker2")->setDate(out);
            click(w, "Button1");
            return w->result();
        };
        // Button1 of the request list opens the header editor for a new request.
        click(Form41, "Button1");
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(text(Form43, "Edit1"), QStringLiteral("ООО \"Вентмонтаж\""));
        QCOMPARE(text(Form43, "Edit2"), QStringLiteral("Соболева Марина Игоревна"));
        // The new request is the one with the highest id. Its expected row ends with parent 0 and
        // state 0.
        const QString id = m_db->scalar(QStringLiteral("select max(id) from mnf_app.app_doc"));
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select concat_ws('/', id_jur_person, id_person, d_mnf, d_out, "
                                    "id_app_doc, state) from mnf_app.app_doc where id=") +
                     id),
                 QStringLiteral("3/4/%1/%2/0/0")
                     .arg(mnf.toString(Qt::ISODate), out.toString(Qt::ISODate)));
        QVERIFY(docs().locate(QStringLiteral("id"), id.toInt()));  // the list was reopened

        // The item grid is kept so its last column's cell button can be checked both while picking
        // and afterwards.
        DbGrid* itemGrid = Form3->findChild<DbGrid*>();
        QVERIFY(itemGrid);
        // The item list's SQL is saved to prove that the picking restores it.
        const QString itemsSql = DataModule6->inventory_items.sql();
        QString typedCnt, unit, costShown;
        // onlyWithProcess turns false if the picker shows an item whose tp_cnt is 0, or if the
        // grid's cell button is still there while picking.
        bool onlyWithProcess = true;
        // This lambda hides the member addLine. Each call opens the lines window of the new
        // request, where the list cursor stands.
        auto addLine = [&](const QString& marka, int colour, const QString& cnt,
                           const QString& price) {
            m_on[Form3] = [&, marka](FormBase* w) {
                Dataset& items = DataModule6->inventory_items;
                for (int r = 0; r < items.recordCount(); ++r)
                    if (items.integer(r, items.fieldIndex(QStringLiteral("tp_cnt"))) == 0)
                        onlyWithProcess = false;
                if (itemGrid->columns().last().cellButton) onlyWithProcess = false;
                return choose(w, items, QStringLiteral("marka"), marka);
            };
            m_on[Form44] = [&, colour, cnt, price](FormBase* w) {
                click(w, "Button5");
                unit = control<QLabel>(w, "Label2")->text();
                costShown = control<DbText>(w, "DBText1")->text();
                control<DbLookupCombo>(w, "LCB_ral")->setKeyValue(colour);
                QLineEdit* quantity = control<QLineEdit>(w, "Edit3");
                quantity->setFocus();
                // The quantity is typed key by key through the box's key filter, so a typed "12.5"
                // is expected to read "12,5".
                QTest::keyClicks(quantity, cnt);
                typedCnt = quantity->text();
                type(w, "Edit1", price);
                click(w, "Button1");
                return w->result();
            };
            // The lines window presses Button1 once and is then closed.
            m_on[Form42] = [](FormBase* w) {
                click(w, "Button1");
                return int(QDialog::Rejected);
            };
            doubleClickRow(Form41, "DBGridEh1");
        };
        // The painted product gets colour 303 and a quantity typed with a point.
        addLine(QStringLiteral("Кронштейн КР-300"), 303, QStringLiteral("12.5"),
                QStringLiteral("300"));
        QCOMPARE(typedCnt, QStringLiteral("12,5"));
        QCOMPARE(unit, QStringLiteral("шт"));
        QVERIFY(!costShown.isEmpty());
        // The unpainted product is also given colour 303. The expected row below stores colour 0
        // for it.
        addLine(QStringLiteral("Опора регулируемая ОР-50"), 303, QStringLiteral("40"),
                QStringLiteral("120,5"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QVERIFY(onlyWithProcess);

        // One line per product. 402 is stored with colour 303, goods 202 and cost price 240.55.
        // 405 is stored with colour 0, goods 104 and cost price 88. Both lines are in state 0 with
        // master 0.
        QCOMPARE(
            m_db->scalar(QStringLiteral(
                             "select string_agg(concat_ws('/', id_ii, id_ral, id_gds, cnt, price, "
                             "cost_price, master_id, state), ' ' order by id_ii) from "
                             "mnf_app.app_spec where id_app_doc=") +
                         id),
            QStringLiteral(
                "402/303/202/12.5/300.0000/240.5500/0/0 405/0/104/40/120.5000/88.0000/0/0"));
        // Every new line gets a shipment row with the same product, colour and quantity, and 0
        // shipped.
        QCOMPARE(
            m_db->scalar(
                QStringLiteral("select string_agg(concat_ws('/', id_ii, id_ral, cnt, shipped), ' ' "
                               "order by id_ii) from mnf_app.app_spec_ship where id_app_doc=") +
                id),
            QStringLiteral("402/303/12.5000/0.0000 405/0/40.0000/0.0000"));
        // The shared item list is left as the item window expects it.
        QCOMPARE(DataModule6->inventory_items.sql(), itemsSql);
        // After the pick the item list must be closed and unfiltered, and its window must again
        // show editing controls: the cell button, Button1, and "Изменить" on Button2.
        QVERIFY(!DataModule6->inventory_items.isOpen());
        QVERIFY(!DataModule6->inventory_items.filtered());
        QVERIFY(itemGrid->columns().last().cellButton);
        QVERIFY(!control<QPushButton>(Form3, "Button1")->isHidden());
        QCOMPARE(control<QPushButton>(Form3, "Button2")->text(), QStringLiteral("Изменить"));
        // The lines window's dataset and msm must be closed as well.
        QVERIFY(!data(Form42, "app_spec")->isOpen());
        QVERIFY(!DataModule6->msm.isOpen());
    }

    void lineEditorRules_data() {
        // doc, item, colour, quantity text and price text describe the new line. yes is the answer
        // given to any question box.
        QTest::addColumn<int>("doc");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("cnt");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("box");      // the first message, empty for none
        QTest::addColumn<QString>("written");  // id_ral/cnt/price of the new line, empty for none
        // Cost of 401 with VAT: 177.85 * 1.2 = 213.42.
        QTest::newRow("below cost, No")
            << 3 << 401 << 306 << "5"
            << "200" << false << "Цена НИЖЕ себестоимости! Принять цену?"
            << "";
        // Answered Yes, the line is written at 200.
        QTest::newRow("below cost, Yes")
            << 3 << 401 << 306 << "5"
            << "200" << true << "Цена НИЖЕ себестоимости! Принять цену?"
            << "306/5/200.0000";
        // A price equal to the cost with VAT, typed with a comma, asks no question.
        QTest::newRow("equal to cost") << 3 << 401 << 306 << "5"
                                       << "213,42" << false << ""
                                       << "306/5/213.4200";
        // Request 1 already has 401 in colour 304, so a second such line is refused.
        QTest::newRow("same product, same colour")
            << 1 << 401 << 304 << "5"
            << "300" << true << "Такая позиция есть в спецификации!"
            << "";
        QTest::newRow("same product, other colour") << 1 << 401 << 305 << "5"
                                                    << "300" << true << ""
                                                    << "305/5/300.0000";
        // Product 402 is painted, so it needs a colour.
        QTest::newRow("painted without colour") << 1 << 402 << 0 << "5"
                                                << "300" << true << "Необходимо указать RAL!"
                                                << "";
        // A colour chosen for an unpainted product is not written, so it meets the line without
        // one.
        QTest::newRow("unpainted again, colour chosen")
            << 2 << 405 << 304 << "5"
            << "300" << true << "Такая позиция есть в спецификации!"
            << "";
        // The chosen colour 304 is dropped, and the line is written with colour 0.
        QTest::newRow("unpainted, colour chosen") << 1 << 405 << 304 << "5"
                                                  << "300" << true << ""
                                                  << "0/5/300.0000";
        // A zero price shows no box and writes nothing, and the editor stays open.
        QTest::newRow("price 0 does nothing") << 1 << 405 << 0 << "5"
                                              << "0" << true << ""
                                              << "";
        // Malformed numbers are refused with a box that names the field.
        QTest::newRow("quantity not a number") << 1 << 405 << 0 << "5,,1"
                                               << "300" << true << "Количество"
                                               << "";
        QTest::newRow("price not a number") << 1 << 405 << 0 << "5"
                                            << "3e2" << true << "Цена"
                                            << "";
        // A quantity of a single space counts as empty.
        QTest::newRow("empty quantity") << 1 << 405 << 0 << " "
                                        << "300" << true << "Все поля должны быть заполнены!"
                                        << "";
    }
    void lineEditorRules() {
        QFETCH(int, doc);
        QFETCH(int, item);
        QFETCH(int, colour);
        QFETCH(QString, cnt);
        QFETCH(QString, price);
        QFETCH(bool, yes);
        QFETCH(QString, box);
        QFETCH(QString, written);
        // The line and shipment queries are limited to the request under test.
        const QString lines =
            QStringLiteral("from mnf_app.app_spec where id_app_doc=") + QString::number(doc);
        const QString ships =
            QStringLiteral("from mnf_app.app_spec_ship where id_app_doc=") + QString::number(doc);
        const int linesBefore = count(lines);
        const int shipsBefore = count(ships);
        // m_answer is the button given to every question box in this row.
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        int result = 0, linesShown = -1;
        QVERIFY(addLine(doc, item, colour, cnt, price, &result, &linesShown));

        if (box.isEmpty()) {
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        } else {
            QVERIFY(!m_boxes.isEmpty());
            QVERIFY2(m_boxes[0].text.contains(box), qPrintable(m_boxes[0].text));
            // A question about a price below cost is a warning whose default is No. Any other
            // message is an error box.
            if (box.startsWith(QStringLiteral("Цена НИЖЕ"))) {
                QCOMPARE(m_boxes[0].caption, QStringLiteral("Внимание"));
                QCOMPARE(m_boxes[0].icon, MsgIcon::Warning);
                QVERIFY(m_boxes[0].defaultNo);  // Enter does not sell at a loss
            } else {
                QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
            }
        }
        // When nothing is written, both tables keep their counts and the editor stays open.
        if (written.isEmpty()) {
            QCOMPARE(count(lines), linesBefore);
            QCOMPARE(count(ships), shipsBefore);
            QCOMPARE(result, -1);  // the editor stays open
            return;
        }
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(count(lines), linesBefore + 1);
        QCOMPARE(count(ships), shipsBefore + 1);
        // The newest line in the whole table must belong to this request and carry the expected
        // colour, quantity and price.
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', id_ral, cnt, price) ") + lines +
                              QStringLiteral(" and id=(select max(id) from mnf_app.app_spec)")),
                 written);
        // The lines window shows one row per distinct product, colour, price and cost price, not
        // one per table row. So its count is checked against those groups.
        QCOMPARE(linesShown, count(QStringLiteral("from (select distinct id_ii, id_ral, price, "
                                                  "cost_price ") +
                                   lines + QStringLiteral(") g")));
    }

    // The line and its shipment quantity go in together or not at all.
    void failedShipmentInsertLeavesNoLine() {
        // The trigger refuses every shipment row, so the shipment half of a new line fails.
        m_db->exec(QStringLiteral(
            "create function public.refuse_ship_for_test() returns trigger language plpgsql as "
            "$$ begin raise exception 'отгрузка недоступна'; end $$; "
            "create trigger refuse_ship before insert on mnf_app.app_spec_ship for each row "
            "execute function public.refuse_ship_for_test()"));
        const int before = count(QStringLiteral("from mnf_app.app_spec"));
        int result = 0, linesShown = -1;
        QVERIFY(
            addLine(1, 405, 0, QStringLiteral("5"), QStringLiteral("300"), &result, &linesShown));
        // Exactly one error box carries the server's message.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("отгрузка недоступна")),
                 qPrintable(m_boxes[0].text));
        // The line was taken back along with its shipment, and the editor stays open.
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec")), before);
        QCOMPARE(result, -1);
    }

    // The boxes of the pickers are read-only: a click in one opens its list.
    void clickInPickerBoxOpensItsList_data() {
        // editor and list are window numbers, looked up in the hash below. box is the line edit
        // clicked in the editor.
        QTest::addColumn<int>("editor");
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<int>("list");
        QTest::newRow("contractor") << 43 << QByteArray("Edit1") << 34;
        QTest::newRow("employee") << 43 << QByteArray("Edit2") << 5;
        QTest::newRow("product") << 44 << QByteArray("Edit2") << 3;
    }
    void clickInPickerBoxOpensItsList() {
        QFETCH(int, editor);
        QFETCH(QByteArray, box);
        QFETCH(int, list);
        const QHash<int, FormBase*> windows{
            {43, Form43}, {44, Form44}, {34, Form34}, {5, Form5}, {3, Form3}};
        // The editor's handler only clicks in the box and then closes.
        m_on[windows[editor]] = [&](FormBase* w) {
            QTest::mouseClick(control<QLineEdit>(w, box.constData()), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        // The header editor opens from the request list's Button1, and the line editor through the
        // lines window of request 1.
        if (editor == 43)
            click(Form41, "Button1");
        else
            QVERIFY(openLinesOf(1, [](FormBase* w) { click(w, "Button1"); }));
        // m_shown records every window shown, so the list opened by the click must be among them.
        QVERIFY(m_shown.contains(windows[list]));
    }

    void deleteRequest_data() {
        QTest::addColumn<int>("doc");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("removed");
        // Request 2 has a line that has left state 0, so it is refused without a question.
        QTest::newRow("a line left state 0")
            << 2 << true << "У ордера есть принятые строки спецификации!\nУдаление невозможно."
            << false;
        QTest::newRow("answered No")
            << 1 << false << "Удалить заявку (будут удалены все строки спецификации)?" << false;
        QTest::newRow("all lines in state 0")
            << 1 << true << "Удалить заявку (будут удалены все строки спецификации)?" << true;
    }
    void deleteRequest() {
        QFETCH(int, doc);
        QFETCH(bool, yes);
        QFETCH(QString, box);
        QFETCH(bool, removed);
        const QString d = QString::number(doc);
        const int lines = count(QStringLiteral("from mnf_app.app_spec where id_app_doc=") + d);
        const int ships = count(QStringLiteral("from mnf_app.app_spec_ship where id_app_doc=") + d);
        QVERIFY(docs().locate(QStringLiteral("id"), doc));
        const int recNo = docs().recNo();
        const int rows = docs().recordCount();
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        // Button3 of the request list deletes the current request.
        click(Form41, "Button3");
        QCOMPARE(boxTexts(), QStringList{box});
        // Enter never deletes: every question here defaults to No.
        QCOMPARE(m_boxes[0].defaultNo, m_boxes[0].buttons == MsgButtons::YesNo);
        // On removal the request, its lines and its shipment rows all go. Otherwise all three keep
        // their counts.
        QCOMPARE(count(QStringLiteral("from mnf_app.app_doc where id=") + d), removed ? 0 : 1);
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec where id_app_doc=") + d),
                 removed ? 0 : lines);
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec_ship where id_app_doc=") + d),
                 removed ? 0 : ships);
        // The list loses one row on removal, and its cursor stays at the same record number either
        // way.
        QCOMPARE(docs().recordCount(), removed ? rows - 1 : rows);
        QCOMPARE(docs().recNo(), recNo);
    }

    // The reserve takes a line of the request into work while the user reads the question: the
    // answer Yes is refused with the count's message and the request stays whole.
    void lineTakenIntoWorkWhileAsked() {
        const QString ships = QStringLiteral("from mnf_app.app_spec_ship where id_app_doc=1");
        const int shipsBefore = count(ships);
        m_onBox = [this](const MessageRecord& m) {
            if (m.buttons == MsgButtons::YesNo)
                m_db->exec(QStringLiteral("update mnf_app.app_spec set state=1 where id=2"));
        };
        QVERIFY(docs().locate(QStringLiteral("id"), 1));
        click(Form41, "Button3");
        // After the Yes, the accepted-lines error follows the question. Request 1 keeps its row,
        // its two lines and its shipment rows.
        QCOMPARE(boxTexts(), (QStringList{QStringLiteral("Удалить заявку (будут удалены все строки "
                                                         "спецификации)?"),
                                          QStringLiteral("У ордера есть принятые строки "
                                                         "спецификации!\nУдаление невозможно.")}));
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Ошибка"));
        QCOMPARE(count(QStringLiteral("from mnf_app.app_doc where id=1")), 1);
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec where id_app_doc=1")), 2);
        QCOMPARE(count(ships), shipsBefore);
    }

    // From the menu the newest requests come first, and the shared app_doc and stock are let go
    // of when the window closes.
    void openedFromMenu() {
        // app_doc is closed and stock opened first, so that their closed state afterwards is shown
        // to come from the window.
        docs().close();
        DataModule6->stock.open();
        QStringList ids;
        // The ids are read while the window is open.
        m_on[Form41] = [&](FormBase*) {
            ids = column(docs(), "id");
            return int(QDialog::Rejected);
        };
        Form41->showFromMenu();
        // Only top-level requests, those with id_app_doc 0, are listed, newest date first.
        QCOMPARE(ids.join(','), m_db->scalar(QStringLiteral(
                                    "select string_agg(id::text, ',' order by d_date desc) "
                                    "from mnf_app.app_doc where id_app_doc=0")));
        QVERIFY(!docs().isOpen());
        QVERIFY(!DataModule6->stock.isOpen());
    }

    // Only a request being drawn up opens for editing; an edit keeps what was not touched.
    void editRequest() {
        // Request 6 is shipped, so Button2 opens no window and shows no box.
        QVERIFY(docs().locate(QStringLiteral("id"), 6));  // shipped
        click(Form41, "Button2");
        QVERIFY(m_shown.isEmpty());
        QVERIFY(m_boxes.isEmpty());

        const QDate out = QDate::currentDate().addDays(30);
        QVERIFY(docs().locate(QStringLiteral("id"), 1));
        QString shownContractor;
        // Only the shipping date is changed. The contractor and employee that were not touched
        // must stay 1 and 2.
        m_on[Form43] = [&](FormBase* w) {
            shownContractor = text(w, "Edit1");
            control<QDateTimeEdit>(w, "DateTimePicker2")->setDate(out);
            click(w, "Button1");
            return w->result();
        };
        click(Form41, "Button2");
        QCOMPARE(shownContractor, QStringLiteral("ООО \"СтройКомплект\""));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select concat_ws('/', id_jur_person, id_person, d_out) from "
                                    "mnf_app.app_doc where id=1")),
                 QStringLiteral("1/2/") + out.toString(Qt::ISODate));
    }

    void headerNeedsContractorAndEmployee() {
        // Only the contractor is picked and no employee is set, so saving is refused and no
        // request row is added.
        m_on[Form34] = [](FormBase* w) {
            return choose(w, DataModule6->jur_person, QStringLiteral("id"), 3);
        };
        m_on[Form43] = [](FormBase* w) {
            click(w, "Button3");
            click(w, "Button1");
            return w->result();
        };
        const int before = count(QStringLiteral("from mnf_app.app_doc"));
        click(Form41, "Button1");
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Все поля должны быть заполнены!")});
        QCOMPARE(count(QStringLiteral("from mnf_app.app_doc")), before);
    }

    // The lines window: buttons off for a shipped request and on again afterwards; lines still
    // being drawn up coloured.
    void linesWindow() {
        m_db->exec(QStringLiteral("update mnf_app.app_spec set state=1 where id=2"));
        QColor painted, plain;
        int rows = -1;
        QVERIFY(openLinesOf(1, [&](FormBase* w) {
            Dataset* lines = data(w, "app_spec");
            rows = lines->recordCount();
            DatasetModel* model = control<DbGrid>(w, "DBGridEh1")->datasetModel();
            // Each row's background is taken from column 0 and assigned by product: 401 goes to
            // painted and the other to plain.
            for (int r = 0; r < rows; ++r) {
                const QColor c =
                    model->data(model->index(r, 0), Qt::BackgroundRole).value<QColor>();
                if (lines->integer(r, lines->fieldIndex(QStringLiteral("id_ii"))) == 401)
                    painted = c;
                else
                    plain = c;
            }
        }));
        QCOMPARE(rows, 2);
        QCOMPARE(painted, QColor(255, 238, 238));
        QVERIFY(plain != painted);

        bool addEnabled = true, deleteEnabled = true;
        // Request 6 is shipped, so add and delete are off while its lines are shown.
        QVERIFY(openLinesOf(6, [&](FormBase* w) {
            addEnabled = control<QPushButton>(w, "Button1")->isEnabled();
            deleteEnabled = control<QPushButton>(w, "Button3")->isEnabled();
        }));
        QVERIFY(!addEnabled);
        QVERIFY(!deleteEnabled);
        // Once that window closes, both buttons are on again for the next request, and its dataset
        // is closed.
        QVERIFY(control<QPushButton>(Form42, "Button1")->isEnabled());
        QVERIFY(control<QPushButton>(Form42, "Button3")->isEnabled());
        QVERIFY(!data(Form42, "app_spec")->isOpen());
    }

    void deleteLineGroup_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("removed");
        // A second row of 401/RAL 7035 at another price, as the reserve leaves it.
        QTest::newRow("every row in state 0") << "insert into mnf_app.app_spec(id_app_doc, id_ii, "
                                                 "id_ral, id_gds, cnt, price, cost_price) "
                                                 "values (1, 401, 304, 201, 10, 305, 177.85)"
                                              << "Удалить строку?" << true;
        QTest::newRow("a row at another price in work")
            << "insert into mnf_app.app_spec(id_app_doc, id_ii, id_ral, id_gds, cnt, price, "
               "cost_price, state) "
               "values (1, 401, 304, 201, 10, 305, 177.85, 2)"
            << "Невозможно удалить принятую в работу строку спецификации!" << false;
        QTest::newRow("the group in work")
            << "update mnf_app.app_spec set state=1 where id=1"
            << "Невозможно удалить принятую в работу строку спецификации!" << false;
    }
    // The row at price 310 is found and Button3 pressed. A removal takes every row of the 401/304
    // group and its single shipment row, and the 403 line stays.
    void deleteLineGroup() {
        QFETCH(QString, setup);
        QFETCH(QString, box);
        QFETCH(bool, removed);
        m_db->exec(setup);
        const QString group = QStringLiteral(" where id_app_doc=1 and id_ii=401 and id_ral=304");
        const int rows = count(QStringLiteral("from mnf_app.app_spec") + group);
        bool found = false;
        QVERIFY(openLinesOf(1, [&](FormBase* w) {
            found = data(w, "app_spec")->locate(QStringLiteral("price"), 310);
            if (found) click(w, "Button3");
        }));
        QVERIFY(found);
        QCOMPARE(boxTexts(), QStringList{box});
        QCOMPARE(m_boxes[0].defaultNo, m_boxes[0].buttons == MsgButtons::YesNo);
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec") + group), removed ? 0 : rows);
        // The group has one shipment row whether it has one line or two.
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec_ship") + group), removed ? 0 : 1);
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec where id_app_doc=1 and id_ii=403")),
                 1);
    }
};

QTEST_MAIN(TestRequests)
#include "tst_requests.moc"
