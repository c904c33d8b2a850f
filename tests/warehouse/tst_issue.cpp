// Issue to production: reserving blanks and paint for a request line from the reserve window,
// and choosing the warehouses for the excess of a work record, which the reservation module
// then issues.

#include <QLabel>
#include <QtTest>
#include <optional>

#include "app/forms.h"
#include "common/OtherWorkstation.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "plant/reservation.h"
#include "production/current_production.h"
#include "production/reserve.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "warehouse/issue.h"

class TestIssue : public WindowTest {
    Q_OBJECT

    Dataset& lines() { return DataModule6->app_spec; }

    // The reserve of line `line` from the reserve window, with `inIssue` acting in the issue
    // window; a refused save is followed by "Отмена". Returns what the reserve returned.
    int reserveWith(int product, int state, int line, std::function<void(FormBase*)> inIssue) {
        int result = -1;
        m_drive = [&](FormBase* w) {
            if (w == Form72) {
                inIssue(w);
                if (w->result() != QDialog::Accepted) click(w, "Button2");
                return w->result();
            }
            if (w == Form48 && lines().locate(QStringLiteral("id"), line))
                result = Form48->Reserve(0);
            return int(QDialog::Rejected);
        };
        Form48->showForProduct(product, state);
        return result;
    }
    static void choose(FormBase* w, int stock, int paintStock) {
        control<DbLookupCombo>(w, "cb_stock")->setKeyValue(stock);
        if (paintStock) control<DbLookupCombo>(w, "cb_ral_stock")->setKeyValue(paintStock);
    }
    // The bracket lines of request 1, their issue rows and the reserves of blank and paint.
    QString bracketLines() {
        return m_db->scalar(QStringLiteral(
            "select string_agg(concat_ws('/', trim_scale(cnt), state, accept), ' ' order by id) "
            "from mnf_app.app_spec where id_app_doc=1 and id_ii=401"));
    }
    QString bracketIssueRows() {
        return m_db->scalar(QStringLiteral(
            "select string_agg(concat_ws('/', so.id_gds, trim_scale(so.cnt_gds), "
            "trim_scale(so.price), so.id_stock, so.accept), ' ' order by so.id) from "
            "stk_stocks.spec_out so join mnf_app.app_spec s on s.id = so.id_app_spec where "
            "s.id_app_doc=1 and s.id_ii=401"));
    }
    QString reserves(const QString& items) {
        return m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id, "
                                           "trim_scale(reserve)), ' ' order by id) from "
                                           "stk_stocks.stock where id_ii in (") +
                            items + ')');
    }
    // A server that refuses the insert of an issue row of the given item.
    void refuseIssueRowOf(int item) {
        m_db->exec(QStringLiteral(
                       "create function public.refuse() returns trigger language plpgsql as "
                       "$$ begin raise exception 'отказ сервера'; end $$;"
                       "create trigger refuse before insert on stk_stocks.spec_out for each row "
                       "when (new.id_gds = %1) execute function public.refuse()")
                       .arg(item));
    }

private slots:
    void initTestCase() {
        installSeams();
        Form46 = new TForm46;
        Form48 = new TForm48;
        Form72 = new TForm72;
    }
    void init() {
        freshDatabase();
        // Bracket line 1: 200 pieces, blank 201 (1 a piece, all free in warehouse 12), paint
        // RAL 7035 (0.08 a piece, all free in warehouse 11).
        m_db->exec(
            QStringLiteral("update stk_stocks.stock set count=310, reserve=0 where id=14;"
                           "update stk_stocks.stock set count=99, reserve=0 where id=11"));
    }
    void cleanup() {
        lines().setFiltered(false);
        lines().close();
        dropDatabase();
    }

    void reserveQuantities_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("typed");  // empty: the quantity offered
        QTest::addColumn<int>("paintStock");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("linesAfter");
        QTest::addColumn<QString>("rowsAfter");
        QTest::addColumn<QString>("reservesAfter");
        const QString untouched = QStringLiteral("200/0/f");
        QTest::newRow("all of the line") << ""
                                         << "" << 11 << ""
                                         << "200/1/t"
                                         << "201/200/120.4/12/f 304/16/478.75/11/f"
                                         << "11/16 14/200";
        QTest::newRow("part splits the line") << ""
                                              << "50" << 11 << ""
                                              << "150/0/f 50/1/t"
                                              << "201/50/120.4/12/f 304/4/478.75/11/f"
                                              << "11/4 14/50";
        QTest::newRow("typed with a point") << ""
                                            << "12.5" << 11 << ""
                                            << "187.5/0/f 12.5/1/t"
                                            << "201/12.5/120.4/12/f 304/1/478.75/11/f"
                                            << "11/1 14/12.5";
        QTest::newRow("more than the line")
            << ""
            << "201" << 11 << "Указано избыточное кол-во изделий!" << untouched << ""
            << "11/0 14/0";
        QTest::newRow("free blank equals the need")
            << "update stk_stocks.stock set count=200 where id=14"
            << "" << 11 << ""
            << "200/1/t"
            << "201/200/120.4/12/f 304/16/478.75/11/f"
            << "11/16 14/200";
        // Enough over both warehouses, not in the one chosen.
        QTest::newRow("chosen blank row short")
            << "update stk_stocks.stock set count=150 where id=14;"
               "insert into stk_stocks.stock(id, id_stock, id_ii, count) values (90, 10, 201, 100)"
            << "" << 11 << "Недостаточно ТМЦ!" << untouched << ""
            << "11/0 14/0 90/0";
        // The paint warehouses are listed whatever they hold; the blank is reserved before the
        // paint is found short, and goes back with it.
        QTest::newRow("chosen paint row short")
            << "insert into stk_stocks.stock(id, id_stock, id_ii, count) values (91, 10, 304, 0)"
            << "" << 10 << "Недостаточно краски!" << untouched << ""
            << "11/0 14/0 91/0";
    }
    void reserveQuantities() {
        QFETCH(QString, fixture);
        QFETCH(QString, typed);
        QFETCH(int, paintStock);
        QFETCH(QString, box);
        QFETCH(QString, linesAfter);
        QFETCH(QString, rowsAfter);
        QFETCH(QString, reservesAfter);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        QString offered, need, shownQuantity, needTyped;
        const int result = reserveWith(401, 0, 1, [&](FormBase* w) {
            offered = text(w, "Edit1");
            need = control<QLabel>(w, "Label5")->text();
            if (!typed.isEmpty()) {
                auto* edit = control<QLineEdit>(w, "Edit1");
                edit->clear();
                QTest::keyClicks(edit, typed);
            }
            shownQuantity = text(w, "Edit1");
            // Leaving the box shows the blank for the quantity typed.
            QFocusEvent leave(QEvent::FocusOut);
            QApplication::sendEvent(control<QLineEdit>(w, "Edit1"), &leave);
            needTyped = control<QLabel>(w, "Label5")->text();
            choose(w, 12, paintStock);
            click(w, "Button1");
        });
        QCOMPARE(offered, QStringLiteral("200"));
        QCOMPARE(need, QStringLiteral("200"));
        if (typed.contains('.')) QCOMPARE(shownQuantity, QString(typed).replace('.', ','));
        QCOMPARE(needTyped, shownQuantity);  // one blank a piece
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(result, box.isEmpty() ? 1 : 0);
        QCOMPARE(bracketLines(), linesAfter);
        QCOMPARE(bracketIssueRows(), rowsAfter);
        QCOMPARE(reserves(QStringLiteral("201, 304")), reservesAfter);
    }

    // The blank of the tray is made from bought sheet and the tray is not painted.
    void unpaintedProduct() {
        bool paintBox = true;
        const int result = reserveWith(204, 0, 9, [&](FormBase* w) {
            paintBox = control<DbLookupCombo>(w, "cb_ral_stock")->isEnabled();
            choose(w, 10, 0);
            click(w, "Button1");
        });
        QCOMPARE(result, 1);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!paintBox);
        QCOMPARE(
            m_db->scalar(QStringLiteral(
                "select string_agg(concat_ws('/', id_gds, trim_scale(cnt_gds), id_stock), ' ') "
                "from stk_stocks.spec_out where id_app_spec=9")),
            QStringLiteral("102/96/10"));
        QCOMPARE(reserves(QStringLiteral("102")), QStringLiteral("2/96"));
    }

    // The reserve may go on only after a save of this very showing: a refused save or a window
    // closed unsaved stops it, also after an earlier successful save.
    void issueDoneOnlyAfterASave() {
        QCOMPARE(reserveWith(401, 0, 1,
                             [](FormBase* w) {
                                 type(w, "Edit1", QStringLiteral("50"));
                                 choose(w, 12, 11);
                                 click(w, "Button1");
                             }),
                 1);
        QVERIFY(Form72->issueDone());
        QCOMPARE(reserveWith(401, 0, 1, [](FormBase*) {}), 0);
        QVERIFY(!Form72->issueDone());
        // Without the paint warehouse the save is refused and the window stays open.
        QCOMPARE(reserveWith(401, 0, 1,
                             [](FormBase* w) {
                                 choose(w, 12, 0);
                                 click(w, "Button1");
                             }),
                 0);
        QCOMPARE(boxTexts(), QStringList{"Все поля должны быть заполнены!"});
        QCOMPARE(bracketLines(), QStringLiteral("150/0/f 50/1/t"));
    }

    // Another workstation changed the line after this window read it.
    void lineChangedMeanwhile_data() {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("linesAfter");
        QTest::newRow("taken into work") << "update mnf_app.app_spec set accept=true where id=1"
                                         << "Позиция уже в работе!"
                                         << "200/0/t";
        QTest::newRow("part reserved") << "update mnf_app.app_spec set cnt=150 where id=1"
                                       << "Указано избыточное кол-во изделий!"
                                       << "150/0/f";
    }
    void lineChangedMeanwhile() {
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, linesAfter);
        reserveWith(401, 0, 1, [&](FormBase* w) {
            m_db->exec(elsewhere);
            choose(w, 12, 11);
            click(w, "Button1");
        });
        QCOMPARE(boxTexts(), QStringList{box});
        QCOMPARE(bracketLines(), linesAfter);
        QCOMPARE(bracketIssueRows(), QString());
        QCOMPARE(reserves(QStringLiteral("201, 304")), QStringLiteral("11/0 14/0"));
    }

    // The work record's excess of 5 brackets on line 5 (in production, RAL 9005): the window only
    // takes the choice; its issue is a line of its own in production with its issue rows
    // accepted and its material price; line 5 itself is left as it is.
    void workRecordExcess() {
        m_db->exec(
            QStringLiteral("update stk_stocks.stock set count=78.5, reserve=4.8 where id=12"));
        QString quantity, need;
        bool editable = true, paintBox = false;
        m_drive = [&](FormBase* w) {
            if (w != Form72) return int(QDialog::Rejected);
            quantity = text(w, "Edit1");
            editable = control<QLineEdit>(w, "Edit1")->isEnabled();
            need = control<QLabel>(w, "Label5")->text();
            paintBox = control<DbLookupCombo>(w, "cb_ral_stock")->isEnabled();
            choose(w, 12, 11);
            click(w, "Button1");
            return w->result();
        };
        QCOMPARE(Form48->reserveExcess(5, 401, 5), 1);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(quantity, QStringLiteral("5"));
        QVERIFY(!editable);
        QCOMPARE(need, QStringLiteral("5"));
        QVERIFY(paintBox);
        QVERIFY(control<QLineEdit>(Form72, "Edit1")->isEnabled());
        QCOMPARE(Form72->extraQty(), 5.0);
        QCOMPARE(m_db->count(QStringLiteral("from mnf_app.app_spec")), 12);
        const Result<qint64> issued =
            reservation::issueExcess(DataModule6->ADO_DB, Form72->chosenIssue());
        QVERIFY(issued);
        const qint64 excess = issued.value;
        QVERIFY(excess > 12);
        const QString id = QString::number(excess);
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', id_app_doc, id_ral, "
                                             "trim_scale(cnt), state, accept, "
                                             "trim_scale(gds_price)) from mnf_app.app_spec where "
                                             "id=") +
                              id),
                 QStringLiteral("3/305/5/2/t/800"));  // 5 x 120.40 + 0.4 x 495
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id_gds, "
                                             "trim_scale(cnt_gds), id_stock, accept), ' ' order by "
                                             "id) from stk_stocks.spec_out where id_app_spec=") +
                              id),
                 QStringLiteral("201/5/12/t 305/0.4/11/t"));
        QCOMPARE(reserves(QStringLiteral("201, 305")), QStringLiteral("12/5.2 14/5"));
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', trim_scale(cnt), "
                                             "trim_scale(done), state) from mnf_app.app_spec where "
                                             "id=5")),
                 QStringLiteral("100/40/2"));
    }

    // For the work record any shortage stops it: no question, no order, no issue window.
    void workRecordShortage_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("box");
        QTest::newRow("no free blank") << "update stk_stocks.stock set count=0 where id=14"
                                       << "Заготовок на складе недостаточно!";
        QTest::newRow("blanks short") << "update stk_stocks.stock set count=4.99 where id=14"
                                      << "Заготовок на складе недостаточно!";
        QTest::newRow("paint short")
            << "update stk_stocks.stock set count=5.19, reserve=4.8 where id=12"
            << "Краски на складе недостаточно!";
    }
    void workRecordShortage() {
        QFETCH(QString, fixture);
        QFETCH(QString, box);
        m_db->exec(fixture);
        bool issueShown = false;
        m_drive = [&](FormBase*) {
            issueShown = true;
            return int(QDialog::Rejected);
        };
        QCOMPARE(Form48->reserveExcess(5, 401, 5), 0);
        QCOMPARE(boxTexts(), QStringList{box});
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(!issueShown);
        QCOMPARE(m_db->count(QStringLiteral("from mnf_app.app_spec")), 12);
    }

    // A save that fails on the server half way, at the paint's issue row, leaves the lines, the
    // issue rows and the reserves as they were; so does the issue of an excess.
    void failedSaveWritesNothing() {
        refuseIssueRowOf(304);
        reserveWith(401, 0, 1, [](FormBase* w) {
            type(w, "Edit1", QStringLiteral("50"));
            choose(w, 12, 11);
            click(w, "Button1");
        });
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("отказ сервера")),
                 qPrintable(m_boxes[0].text));
        QCOMPARE(bracketLines(), QStringLiteral("200/0/f"));
        QCOMPARE(bracketIssueRows(), QString());
        QCOMPARE(reserves(QStringLiteral("201, 304")), QStringLiteral("11/0 14/0"));

        m_boxes.clear();
        m_db->exec(
            QStringLiteral("drop trigger refuse on stk_stocks.spec_out;"
                           "drop function public.refuse()"));
        refuseIssueRowOf(305);
        m_drive = [](FormBase* w) {
            choose(w, 12, 11);
            click(w, "Button1");
            if (w->result() != QDialog::Accepted) click(w, "Button2");
            return w->result();
        };
        QCOMPARE(Form48->reserveExcess(5, 401, 5), 1);
        guarded([] { reservation::issueExcess(DataModule6->ADO_DB, Form72->chosenIssue()); });
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_db->count(QStringLiteral("from mnf_app.app_spec")), 12);
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_out where id_app_spec>12")), 0);
        QCOMPARE(reserves(QStringLiteral("201")), QStringLiteral("14/0"));
    }

    // Two workstations reserve the last 200 free blanks of one warehouse row at the same time:
    // the other one's reservation is in flight when this window saves. Exactly one of them gets
    // the blanks, and the row's reserve never passes its count.
    void concurrentReservationOfTheLastStock_data() {
        QTest::addColumn<bool>("otherCommits");
        QTest::newRow("the other one commits") << true;
        QTest::newRow("the other one rolls back") << false;
    }
    void concurrentReservationOfTheLastStock() {
        QFETCH(bool, otherCommits);
        m_db->exec(QStringLiteral("update stk_stocks.stock set count=200, reserve=0 where id=14"));
        std::optional<OtherWorkstation> other;
        reserveWith(401, 0, 1, [&](FormBase* w) {
            // Ends its transaction only once the window's save waits for this row.
            other.emplace(m_db->name(),
                          QStringLiteral("update stk_stocks.stock set reserve=reserve+200 where "
                                         "id=14 and count-reserve>=200"),
                          otherCommits);
            choose(w, 12, 11);
            click(w, "Button1");
        });
        QVERIFY(other && other->finish());
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws('/', trim_scale(count), trim_scale(reserve)) from "
                     "stk_stocks.stock where id=14")),
                 QStringLiteral("200/200"));
        if (otherCommits) {
            QCOMPARE(boxTexts(), QStringList{"Недостаточно ТМЦ!"});
            QCOMPARE(bracketLines(), QStringLiteral("200/0/f"));
            QCOMPARE(bracketIssueRows(), QString());
            QCOMPARE(reserves(QStringLiteral("304")), QStringLiteral("11/0"));
        } else {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(bracketLines(), QStringLiteral("200/1/t"));
        }
    }
};

QTEST_MAIN(TestIssue)
#include "tst_issue.moc"
