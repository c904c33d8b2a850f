// The purchase request actions on the demo plant: what each writes, and that a refusal writes
// nothing. Demo requests: 1 automatic, drawn up, no supplier (line 1: 310 of 104 at price 0,
// for request line 12); 2 out for purchase; 3 done; 4 drawn up for supplier 5 (lines 5 and 6,
// priced).
#include <QtTest>

#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "plant/purchasing.h"
#include "plant/states.h"

// Each test function, and each data row, runs against its own demo database: init builds it fresh
// and cleanup drops it, so the writes of one row never reach the next.
class TestPurchasingActions : public WindowTest {
    Q_OBJECT

    odbc::Connection& db() { return DataModule6->ADO_DB; }
    // Hands the test database helper a query tail that starts at "from", as every caller here
    // writes it ("from table where ..."), and answers the row count.
    int count(const QString& fromWhere) { return m_db->count(fromWhere); }
    // Answers the query's single value as text, so every check below compares strings such as
    // "0/20/20/540".
    QString scalar(const QString& sql) { return m_db->scalar(sql); }
    // A line as stored: state/cnt/cnt_need/gds_price, empty when it is gone.
    QString line(int id) {
        return scalar(QStringLiteral("select concat_ws('/', state, trim_scale(cnt), "
                                     "trim_scale(cnt_need), trim_scale(gds_price)) from "
                                     "stk_purchase.purchase_spec where id=") +
                      QString::number(id));
    }
    // Answers the header state as text. The release rows expect "0" while a line is still drawn
    // up, "1" once released, and "2" for the done request 3.
    QString requestState(int id) {
        return scalar(QStringLiteral("select state from stk_purchase.purchase_doc where id=") +
                      QString::number(id));
    }
    // Parses the text as a user would type it, so comma and point both work: "12,5" is stored as
    // 12.5 and "84.2" as 84.2. The caption only names the box in a refusal.
    static Decimal typed(const char* text) {
        return Decimal::typed(QString::fromLatin1(text), QStringLiteral("Количество"));
    }

private slots:
    // Runs once before any test function; the per-row database handling is in init and cleanup.
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // The request fields go into id_jur_person, id_person and d_in in that order. A new request
    // starts in state 0.
    void requestHeader() {
        const Result<qint64> added = purchasing::addRequest(db(), {5, 4, QDate(2024, 7, 1)});
        QVERIFY(added);
        // The new key as text, spliced into the header query.
        const QString key = QString::number(added.value);
        const QString header = QStringLiteral(
                                   "select concat_ws('/', id_jur_person, id_person, "
                                   "d_in, state) from stk_purchase.purchase_doc "
                                   "where id=") +
                               key;
        QCOMPARE(scalar(header), QStringLiteral("5/4/2024-07-01/0"));
        // changeRequest rewrites all three fields and leaves the state at 0.
        QVERIFY(purchasing::changeRequest(db(), added.value, {4, 3, QDate(2024, 7, 2)}));
        QCOMPARE(scalar(header), QStringLiteral("4/3/2024-07-02/0"));
        // setSupplier touches only id_jur_person: the person 3 and the date set just before
        // remain.
        QVERIFY(purchasing::setSupplier(db(), added.value, 6));
        QCOMPARE(scalar(header), QStringLiteral("6/3/2024-07-02/0"));
        // The lines go with the request.
        QVERIFY(purchasing::deleteRequest(db(), 2));
        // Request 2 is out for purchase, yet the delete goes through and leaves none of its lines
        // behind.
        QCOMPARE(count(QStringLiteral("from stk_purchase.purchase_doc where id=2")), 0);
        QCOMPARE(count(QStringLiteral("from stk_purchase.purchase_spec where id_purchase_doc=2")),
                 0);
    }

    // fixture is SQL run before the switch. id is the line. seen is the state the user had on
    // screen. refusal is the expected message, empty when nothing is refused. after is the line as
    // stored afterwards. In two rows the line ends unchanged with no refusal: "taken meanwhile",
    // where the line is at 2 while the user saw 1, and "request released meanwhile", where request
    // 4 is at 1 while the user saw 0.
    void switchLine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("seen");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");
        QTest::newRow("to purchase")
            << QString() << 5 << 0 << QString() << QStringLiteral("1/20/20/540");
        QTest::newRow("back to drawing up")
            << QStringLiteral("update stk_purchase.purchase_spec set state=1 where id=5") << 5 << 1
            << QString() << QStringLiteral("0/20/20/540");
        QTest::newRow("no price") << QString() << 1 << 0 << QStringLiteral("Цена не может быть 0!")
                                  << QStringLiteral("0/310/310/0");
        QTest::newRow("no supplier")
            << QStringLiteral("update stk_purchase.purchase_spec set gds_price=90 where id=1") << 1
            << 0 << QStringLiteral("Необходимо указать контрагента!")
            << QStringLiteral("0/310/310/90");
        // The warehouse took the line into a receipt order while the user looked at it.
        QTest::newRow("taken meanwhile")
            << QStringLiteral("update stk_purchase.purchase_spec set state=2 where id=5") << 5 << 1
            << QString() << QStringLiteral("2/20/20/540");
        QTest::newRow("request released meanwhile")
            << QStringLiteral("update stk_purchase.purchase_doc set state=1 where id=4") << 5 << 0
            << QString() << QStringLiteral("0/20/20/540");
    }
    // An empty refusal means either that the line switched or that it was quietly left alone. The
    // stored line tells which.
    void switchLine() {
        QFETCH(QString, fixture);
        QFETCH(int, id);
        QFETCH(int, seen);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        // An empty fixture means the demo data as it stands.
        if (!fixture.isEmpty()) m_db->exec(fixture);
        QCOMPARE(purchasing::switchLine(db(), id, seen).refusal(), refusal);
        QCOMPARE(line(id), after);
    }

    void deleteLine_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("gone");
        QTest::newRow("drawn up") << int(purchaseLineState::Drafting) << QString() << true;
        QTest::newRow("out for purchase")
            << int(purchaseLineState::ToBuy)
            << QStringLiteral("Невозможно удалить принятую строку спецификации!") << false;
        QTest::newRow("in a receipt order")
            << int(purchaseLineState::InReceipt) << QString() << false;
    }
    void deleteLine() {
        QFETCH(int, state);
        QFETCH(QString, refusal);
        QFETCH(bool, gone);
        m_db->exec(
            QStringLiteral("update stk_purchase.purchase_spec set state=%1 where id=6").arg(state));
        QCOMPARE(purchasing::deleteLine(db(), 6).refusal(), refusal);
        QCOMPARE(line(6).isEmpty(), gone);
        QVERIFY(!line(5).isEmpty());
    }

    // Adds goods 101 to request 4. The new line is drawn up, and its need equals the quantity
    // typed.
    void addLine() {
        QVERIFY(purchasing::addLine(db(), 4, 101, typed("12,5"), typed("84.2")));
        QCOMPARE(scalar(QStringLiteral("select concat_ws('/', state, trim_scale(cnt), "
                                       "trim_scale(cnt_need), trim_scale(gds_price)) from "
                                       "stk_purchase.purchase_spec where id_purchase_doc=4 and "
                                       "id_gds=101")),
                 QStringLiteral("0/12.5/12.5/84.2"));
        // The line count is taken before the refused add, to show the refusal wrote no line.
        const int lines = count(QStringLiteral("from stk_purchase.purchase_spec"));
        // Goods 303 is refused on request 4 with the message for a position already in the
        // specification.
        QCOMPARE(purchasing::addLine(db(), 4, 303, typed("1"), typed("1")).refusal(),
                 QStringLiteral("Такая позиция есть в спецификации!"));
        QCOMPARE(count(QStringLiteral("from stk_purchase.purchase_spec")), lines);
    }

    void changePriceOrQuantity_data() {
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");
        QTest::newRow("price") << false << 0 << QStringLiteral("512,5") << QString()
                               << QStringLiteral("0/15/15/512.5");
        QTest::newRow("price 0") << false << 0 << QStringLiteral("0")
                                 << QStringLiteral("Цена не может быть 0")
                                 << QStringLiteral("0/15/15/505");
        QTest::newRow("more than needed")
            << true << 0 << QStringLiteral("15,5") << QString() << QStringLiteral("0/15.5/15/505");
        QTest::newRow("exactly the need")
            << true << 1 << QStringLiteral("15") << QString() << QStringLiteral("1/15/15/505");
        QTest::newRow("below the need")
            << true << 0 << QStringLiteral("14,9999")
            << QStringLiteral("Количество не может быть меньше потребности")
            << QStringLiteral("0/15/15/505");
        QTest::newRow("price of a line in a receipt order")
            << false << 2 << QStringLiteral("600") << QString() << QStringLiteral("2/15/15/505");
        QTest::newRow("quantity of a line in a receipt order")
            << true << 2 << QStringLiteral("30") << QString() << QStringLiteral("2/15/15/505");
    }
    // Both price and quantity values are parsed with the price caption. Every value here parses,
    // so the caption never shows up in a refusal.
    void changePriceOrQuantity() {
        QFETCH(bool, quantity);
        QFETCH(int, state);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        // The state is forced first, because it decides whether the change is taken, refused or
        // skipped.
        m_db->exec(
            QStringLiteral("update stk_purchase.purchase_spec set state=%1 where id=6").arg(state));
        const Decimal v = Decimal::typed(value, QStringLiteral("Цена"));
        const Outcome o =
            quantity ? purchasing::changeQuantity(db(), 6, v) : purchasing::changePrice(db(), 6, v);
        QCOMPARE(o.refusal(), refusal);
        QCOMPARE(line(6), after);
    }

    void release_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("stateAfter");
        QTest::newRow("a line still drawn up") << QString() << 4 << QStringLiteral("0");
        QTest::newRow("every line out for purchase")
            << QStringLiteral(
                   "update stk_purchase.purchase_spec set state=1 where "
                   "id_purchase_doc=4")
            << 4 << QStringLiteral("1");
        QTest::newRow("no lines")
            << QStringLiteral("delete from stk_purchase.purchase_spec where id_purchase_doc=4") << 4
            << QStringLiteral("1");
        QTest::newRow("done already") << QString() << 3 << QStringLiteral("2");
    }
    void release() {
        QFETCH(QString, fixture);
        QFETCH(int, request);
        QFETCH(QString, stateAfter);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        QVERIFY(purchasing::release(db(), request));
        QCOMPARE(requestState(request), stateAfter);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because this Q_OBJECT class is declared in
// the .cpp file itself.
QTEST_MAIN(TestPurchasingActions)
#include "tst_purchasing_actions.moc"
