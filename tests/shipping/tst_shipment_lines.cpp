// The lines of a shipment request: adding goods ready to ship with their quantity and
// warehouse, deleting and shipping lines, and what shipping closes; driven through the real
// windows on a fresh database for each test.
//
// The demo plant's shipment request 2 (customer 1, executor 3) holds line 15: 50 brackets
// 401 in RAL 304 of production request 4, reserved on stock row 23 (warehouse 13, 50 counted,
// 50 reserved); the whole 150 ordered of that request line (8) are on shipment lines. The
// other line of request 4 (7: 60 pieces of 403 in RAL 304) is made and received into stock
// row 22 (warehouse 13, 60 free) and not on any shipment yet.
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>
#include <optional>

#include "app/forms.h"
#include "common/OtherWorkstation.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"
#include "shipping/shipment_lines.h"
#include "shipping/shipment_requests.h"
#include "ui/DbLookupCombo.h"

class TestShipmentLines : public WindowTest {
    Q_OBJECT

    static Dataset& lines() { return *control<Dataset>(Form69, "app_spec"); }
    static Dataset& goods() { return *control<Dataset>(Form70, "app_spec"); }

    // The request list opened in its mode, a double click on request `request`, and `user`
    // acting in its lines window.
    void inLinesOf(int request, bool warehouse, std::function<void()> user) {
        m_on[Form67] = acting([request] {
            QVERIFY(control<Dataset>(Form67, "stock_out")->locate(QStringLiteral("id"), request));
            doubleClickRow(Form67, "DBGridEh1");
        });
        m_on[Form69] = acting(std::move(user));
        warehouse ? Form67->showForWarehouse() : Form67->showFromMenu();
    }
    // "Добавить" in the lines of request 2, the row of product `item` of production request 4
    // chosen, and in the quantity window `quantity` typed, warehouse `stock` chosen (0: none)
    // and "Записать"; a refused save is followed by "Отмена". `beforeSave` runs just before.
    void addFromRequest4(int item, const QString& quantity, int stock,
                         std::function<void()> beforeSave = {}) {
        m_on[Form70] = acting([item] {
            QVERIFY(goods().locate(QStringLiteral("id_ii"), item));
            click(Form70, "Button1");
        });
        m_on[Form71] = [=](FormBase* w) {
            type(w, "Edit1", quantity);
            if (stock) control<DbLookupCombo>(w, "cb_stock")->setKeyValue(stock);
            if (beforeSave) beforeSave();
            w->setResult(QDialog::Rejected);
            click(w, "Button1");
            if (w->result() != QDialog::Accepted) click(w, "Button2");
            return w->result();
        };
        inLinesOf(2, false, [] { click(Form69, "Button1"); });
    }
    // The new lines of request 2, the counter of request line 7 and its state, the stock rows
    // of its product.
    QString afterAdding() {
        return m_db->scalar(QStringLiteral(
            "select concat_ws(' | ', (select coalesce(string_agg(concat_ws('/', id_gds, id_ral, "
            "trim_scale(cnt_gds), trim_scale(price::numeric), id_app_spec, id_app_doc, "
            "id_stock, so_state), ' ' order by id), '') from stk_stocks.spec_out where "
            "id_stock_out=2 "
            "and id<>15), (select trim_scale(shipped::numeric) from mnf_app.app_spec_ship where "
            "id_app_doc=4 and id_ii=403 and id_ral=304), (select state from mnf_app.app_spec "
            "where id=7), (select string_agg(concat_ws('/', id_stock, trim_scale(count), "
            "trim_scale(reserve)), ' ' order by id) from stk_stocks.stock where id_ii=403 and "
            "id_ral=304))"));
    }
    // Line 15 (state and mark), stock row 23, request line 8, production request 4 and
    // shipment request 2.
    QString afterShipping() {
        return m_db->scalar(QStringLiteral(
            "select concat_ws(' ', (select concat_ws('/', so_state, accept) from "
            "stk_stocks.spec_out where id=15), (select concat_ws('/', trim_scale(count), "
            "trim_scale(reserve)) from stk_stocks.stock where id=23), (select state from "
            "mnf_app.app_spec where id=8), (select state from mnf_app.app_doc where id=4), "
            "(select state from stk_stocks.stock_out where id=2))"));
    }

private slots:
    void initTestCase() {
        installSeams();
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

    void addingALine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("stock");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("after");
        const QString untouched = QStringLiteral(" | 0 | 3 | 13/60/0");
        QTest::newRow("all that is left") << "" << 403 << "60" << 13 << ""
                                          << "403/304/60/610/0/4/13/0 | 60 | 4 | 13/60/60";
        QTest::newRow("part of it, with a comma")
            << "" << 403 << "12,5" << 13 << ""
            << "403/304/12.5/610/0/4/13/0 | 12.5 | 4 | 13/60/12.5";
        QTest::newRow("one more than is left")
            << "" << 403 << "61" << 13 << "Количество не может быть больше потребности"
            << untouched;
        QTest::newRow("no warehouse")
            << "" << 403 << "10" << 0 << "Все поля должны быть заполнены!" << untouched;
        QTest::newRow("no quantity")
            << "" << 403 << "" << 13 << "Все поля должны быть заполнены!" << untouched;
        QTest::newRow("more than the warehouse has free")
            << "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve) values "
               "(14, 403, 304, 30, 15)"
            << 403 << "20" << 14 << "Недостаточно ресурсов!"
            << " | 0 | 3 | 13/60/0 14/30/15";
        QTest::newRow("the free stock of the warehouse chosen")
            << "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve) values "
               "(14, 403, 304, 30, 15)"
            << 403 << "15" << 14 << ""
            << "403/304/15/610/0/4/14/0 | 15 | 4 | 13/60/0 14/30/30";
        // Everything produced of line 8 is already on shipment lines: nothing to ask.
        QTest::newRow("nothing left to ship") << "" << 401 << "1" << 13 << "" << untouched;
    }
    void addingALine() {
        QFETCH(QString, fixture);
        QFETCH(int, item);
        QFETCH(QString, quantity);
        QFETCH(int, stock);
        QFETCH(QString, box);
        QFETCH(QString, after);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        addFromRequest4(item, quantity, stock);
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(afterAdding(), after);
        QCOMPARE(m_shown.contains(Form71), item == 403);
    }

    // Another workstation put 50 of the 60 pieces on a shipment while the quantity window was
    // open: the 20 asked here no longer fit what was produced, and nothing is written.
    void piecesTakenElsewhereMeanwhile() {
        addFromRequest4(403, QStringLiteral("20"), 13, [this] {
            m_db->exec(
                QStringLiteral("update mnf_app.app_spec_ship set shipped=shipped+50 where "
                               "id_app_doc=4 and id_ii=403 and id_ral=304"));
        });
        QCOMPARE(boxTexts(), QStringList{"Количество не может быть больше потребности"});
        QCOMPARE(afterAdding(), QStringLiteral(" | 50 | 3 | 13/60/0"));
    }

    // The lines window adds from the production requests of the shipment request's executor;
    // "Все" shows everybody's. From the main menu everything is shown and nothing is chosen.
    void executorsAndEverybody() {
        m_db->exec(
            QStringLiteral("update mnf_app.app_doc set id_person=2 where id=7;"
                           "update mnf_app.app_spec set accept_stock=2 where id=11"));
        QStringList seen;
        m_on[Form70] = acting([&] {
            seen << column(goods(), "id_app_doc").join(',');
            control<QCheckBox>(Form70, "CheckBox1")->setChecked(true);
            seen << column(goods(), "id_app_doc").join(',');
            control<QCheckBox>(Form70, "CheckBox1")->setChecked(false);
            seen << column(goods(), "id_app_doc").join(',');
        });
        inLinesOf(2, false, [] { click(Form69, "Button1"); });
        QCOMPARE(seen, (QStringList{"4,4", "4,4,7", "4,4"}));

        bool chooseEnabled = true;
        m_on[Form70] = acting([&] {
            seen = {column(goods(), "id_app_doc").join(',')};
            chooseEnabled = control<QPushButton>(Form70, "Button1")->isEnabled();
            QVERIFY(goods().locate(QStringLiteral("id_app_doc"), 7));
            doubleClickRow(Form70, "DBGridEh1");
        });
        m_shown.clear();
        Form70->showFromMenu();
        QCOMPARE(seen, QStringList{"4,4,7"});
        QVERIFY(!chooseEnabled);
        QCOMPARE(m_shown, QList<FormBase*>{Form70});
        QVERIFY(control<QPushButton>(Form70, "Button1")->isEnabled());
        QVERIFY(!goods().isOpen());
    }

    // Shipping line 15 by "Отгрузить" or a double click: stock, request line, production
    // request and shipment request as each case leaves them, and whether the window still
    // allows changes.
    void shipping_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("warehouse");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("the last line of the request")
            << "" << true << false << "1/f 0/0 5 0 1" << false;
        QTest::newRow("safe keeping lowers only the reserve")
            << "update stk_stocks.stock_out set id_jur_pers=7777 where id=2" << true << false
            << "1/f 50/0 5 0 1" << false;
        QTest::newRow("part of the order still not on shipments")
            << "update mnf_app.app_spec_ship set cnt=160 where id_app_doc=4 and id_ii=401" << true
            << false << "1/f 0/0 4 0 1" << false;
        QTest::newRow("the last line of the production request")
            << "update mnf_app.app_spec set state=5 where id=7" << true << false << "1/f 0/0 5 1 1"
            << false;
        QTest::newRow("another line still to ship")
            << "insert into stk_stocks.spec_out(id_stock_out, id_stock, id_gds, id_ral, cnt_gds, "
               "price, id_app_doc, id_app_spec) values (2, 13, 403, 304, 5, 610, 4, 0)"
            << true << false << "1/f 0/0 5 0 0" << true;
        QTest::newRow("double click of marketing")
            << "" << false << true << "1/f 0/0 5 0 1" << false;
        QTest::newRow("double click of the warehouse marks too")
            << "" << true << true << "1/t 0/0 5 0 1" << false;
    }
    void shipping() {
        QFETCH(QString, fixture);
        QFETCH(bool, warehouse);
        QFETCH(bool, doubleClick);
        QFETCH(QString, after);
        QFETCH(bool, stillOpen);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        QCOMPARE(afterShipping().left(4), QStringLiteral("0/f "));
        QString shownState;
        bool shipEnabled = false;
        inLinesOf(2, warehouse, [&] {
            QVERIFY(lines().locate(QStringLiteral("id"), 15));
            if (doubleClick)
                doubleClickRow(Form69, "DBGridEh1");
            else
                click(Form69, "Button5");
            QVERIFY(lines().locate(QStringLiteral("id"), 15));
            shownState = lines().field(QStringLiteral("s_state")).asString();
            shipEnabled = control<QPushButton>(Form69, "Button5")->isEnabled();
        });
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(afterShipping(), after);
        QCOMPARE(shownState, QStringLiteral("Отгружено"));
        QCOMPARE(shipEnabled, stillOpen);
    }

    // Line 15 shipped, and the list cannot be read back (a table it reads is gone the moment
    // the shipment is committed): the user is told once and the program goes on, the line
    // shipped.
    void listNotReadBackAfterShipping() {
        bool renamed = false;
        odbc::testing::setHook([&](odbc::Connection&, odbc::testing::Point point) {
            if (point != odbc::testing::Point::AfterCommit || renamed) return;
            renamed = true;
            m_db->exec(QStringLiteral("alter table cmn_msm.msm rename to msm_gone"));
        });
        const auto unhook = qScopeGuard([&] {
            odbc::testing::setHook({});
            if (renamed) m_db->exec(QStringLiteral("alter table cmn_msm.msm_gone rename to msm"));
        });
        inLinesOf(2, true, [] {
            QVERIFY(lines().locate(QStringLiteral("id"), 15));
            click(Form69, "Button5");
        });
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts()[0].contains(QStringLiteral("cmn_msm.msm")), qPrintable(boxTexts()[0]));
        QCOMPARE(afterShipping(), QStringLiteral("1/f 0/0 5 0 1"));
    }

    // Deleting line 15 gives back its share of the ordered quantity and releases the reserve
    // of its own warehouse row only (row 21 holds the same goods elsewhere).
    void deletingALine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("after");
        const QString untouched = QStringLiteral("1 150 50/50 30/5 4");
        QTest::newRow("deleted") << "" << true << "Удалить строку?"
                                 << "0 100 50/0 30/5 4";
        QTest::newRow("not confirmed") << "" << false << "Удалить строку?" << untouched;
        QTest::newRow("a shipped line")
            << "update stk_stocks.spec_out set so_state=1 where id=15" << true
            << "Невозможно удалить принятую в работу строку спецификации!" << untouched;
    }
    void deletingALine() {
        QFETCH(QString, fixture);
        QFETCH(bool, yes);
        QFETCH(QString, box);
        QFETCH(QString, after);
        m_db->exec(QStringLiteral("update stk_stocks.stock set reserve=5 where id=21"));
        if (!fixture.isEmpty()) m_db->exec(fixture);
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        inLinesOf(2, false, [] {
            QVERIFY(lines().locate(QStringLiteral("id"), 15));
            click(Form69, "Button3");
        });
        QCOMPARE(boxTexts(), QStringList{box});
        QCOMPARE(m_boxes[0].defaultNo, m_boxes[0].buttons == MsgButtons::YesNo);
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws(' ', (select count(*) from stk_stocks.spec_out where "
                     "id=15), (select trim_scale(shipped::numeric) from mnf_app.app_spec_ship "
                     "where id_app_doc=4 and id_ii=401 and id_ral=304), (select string_agg("
                     "concat_ws('/', trim_scale(count), trim_scale(reserve)), ' ' order by id "
                     "desc) from stk_stocks.stock where id in (21, 23)), (select state from "
                     "mnf_app.app_spec where id=8))")),
                 after);
    }

    // Another workstation shipped line 15 after this window read it: shipping or deleting it
    // here again writes nothing, so the stock is not lowered twice nor the reserve released
    // for goods that are gone.
    void lineShippedElsewhere_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Отгрузить") << "Button5";
        QTest::newRow("Удалить") << "Button3";
    }
    void lineShippedElsewhere() {
        QFETCH(QString, button);
        const QString elsewhere = QStringLiteral(
            "update stk_stocks.spec_out set so_state=1 where id=15;"
            "update stk_stocks.stock set count=count-50, reserve=reserve-50 where id=23");
        // Delete runs in marketing mode, shipping in the warehouse's.
        const bool warehouse = button == QLatin1String("Button5");
        inLinesOf(2, warehouse, [&] {
            QVERIFY(lines().locate(QStringLiteral("id"), 15));
            m_db->exec(elsewhere);
            click(Form69, button.toLatin1().constData());
        });
        QCOMPARE(afterShipping(), QStringLiteral("1/f 0/0 4 0 0"));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select trim_scale(shipped::numeric) from mnf_app.app_spec_ship where "
                     "id_app_doc=4 and id_ii=401 and id_ral=304")),
                 QStringLiteral("150"));
    }

    // Two workstations put the last 60 free pieces of row 22 on shipments at the same time:
    // the other one's reservation is in flight when this one adds its line. Exactly one of them
    // gets the goods, and the row's reserve never passes its count.
    void concurrentReservationOfTheLastGoods_data() {
        QTest::addColumn<bool>("otherCommits");
        QTest::newRow("the other one commits") << true;
        QTest::newRow("the other one rolls back") << false;
    }
    void concurrentReservationOfTheLastGoods() {
        QFETCH(bool, otherCommits);
        std::optional<OtherWorkstation> other;
        addFromRequest4(403, QStringLiteral("60"), 13, [&] {
            other.emplace(m_db->name(),
                          QStringLiteral("update stk_stocks.stock set reserve=reserve+60 where "
                                         "id=22 and count-reserve>=60"),
                          otherCommits);
        });
        QVERIFY(other && other->finish());
        if (otherCommits) {
            QCOMPARE(boxTexts(), QStringList{"Недостаточно ресурсов!"});
            QCOMPARE(afterAdding(), QStringLiteral(" | 0 | 3 | 13/60/60"));
        } else {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(afterAdding(), QStringLiteral("403/304/60/610/0/4/13/0 | 60 | 4 | 13/60/60"));
        }
    }
};

QTEST_MAIN(TestShipmentLines)
#include "tst_shipment_lines.moc"
