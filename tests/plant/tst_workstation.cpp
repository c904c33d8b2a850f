// What the workstation itself writes: the build stamp of the database and the emptying of the
// operational data.
#include <QtTest>

#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "plant/workstation.h"

class TestWorkstation : public WindowTest {
    Q_OBJECT

private slots:
    // The seams are installed once for the whole run. Qt Test calls init and cleanup around every
    // test function and around every data row, so each row starts from the same freshly built
    // database and nothing written by one row reaches the next.
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // The stamp only ever moves forward: a client older than the stamp (another workstation
    // stamped between this one's read and its write) leaves it alone. Nor does it move to a
    // moment that no build can have: a stamp in the future would turn every client away.
    void stampOnlyMovesForward_data() {
        // stored is the "date/time" pair written into ver before the call, date and time are what
        // stampBuild is given, and after is the pair expected in ver afterwards.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("date");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("after");
        QTest::newRow("older day")
            << "20240101/5" << qint64(20240709) << qint64(100) << "20240709/100";
        QTest::newRow("same day, earlier")
            << "20240709/99" << qint64(20240709) << qint64(100) << "20240709/100";
        QTest::newRow("equal") << "20240709/100" << qint64(20240709) << qint64(100)
                               << "20240709/100";
        QTest::newRow("same day, later")
            << "20240709/101" << qint64(20240709) << qint64(100) << "20240709/101";
        QTest::newRow("newer day, earlier time")
            << "20240710/5" << qint64(20240709) << qint64(100) << "20240710/5";
        // day(n) is today moved by n days, as a yyyyMMdd number. With day(0) the stamp moves to
        // today at time 100, while day(2) is two days ahead and leaves it at 20240709/100.
        const auto day = [](int fromToday) {
            return QDate::currentDate().addDays(fromToday).toString(u"yyyyMMdd").toLongLong();
        };
        QTest::newRow("built today")
            << "20240709/100" << day(0) << qint64(100) << QStringLiteral("%1/100").arg(day(0));
        QTest::newRow("built the day after tomorrow")
            << "20240709/100" << day(2) << qint64(100) << "20240709/100";
        // Three more rows that must leave the stamp alone: 99991231 is a real calendar day but
        // lies in the future, 20250231 is no calendar day at all, and a time of 86400 is out of
        // range for the day.
        QTest::newRow("built in the year 9999")
            << "20240709/100" << qint64(99991231) << qint64(0) << "20240709/100";
        QTest::newRow("no such day")
            << "20240709/100" << qint64(20250231) << qint64(0) << "20240709/100";
        QTest::newRow("past the end of the day")
            << "20240709/100" << qint64(20240710) << qint64(86400) << "20240709/100";
    }
    void stampOnlyMovesForward() {
        QFETCH(QString, stored);
        QFETCH(qint64, date);
        QFETCH(qint64, time);
        QFETCH(QString, after);
        // parts[0] is the date and parts[1] the time. Both go into the update unquoted, as
        // numbers.
        const QStringList parts = stored.split(QLatin1Char('/'));
        m_db->exec(QStringLiteral("update ver set d=%1, t=%2").arg(parts[0], parts[1]));
        // stampBuild must report success in every row, including the rows where it leaves the
        // stamp as it was.
        QVERIFY(workstation::stampBuild(DataModule6->ADO_DB, date, time));
        // The appended "/." also requires the delim column to read "." after every call.
        QCOMPARE(m_db->scalar(QStringLiteral("select d||'/'||t||'/'||delim from ver")),
                 after + QStringLiteral("/."));
    }

    // Every operational table is emptied and every cost price is 0; the reference data stays.
    void clearingEmptiesTheOperationalDataOnly() {
        // These reference tables must keep exactly the row counts they had before the clearing, so
        // each one is counted first.
        const QStringList reference{QStringLiteral("cmn_contractor.person"),
                                    QStringLiteral("cmn_contractor.jur_person"),
                                    QStringLiteral("cmn_department.department"),
                                    QStringLiteral("cmn_inventory_items.inventory_items"),
                                    QStringLiteral("mnf_proc_tech.proc_tech"),
                                    QStringLiteral("mnf_operation.operation")};
        QMap<QString, int> kept;
        for (const QString& table : reference)
            kept[table] = m_db->count(QStringLiteral("from ") + table);
        // Each operational table must hold rows before the clearing. Otherwise the emptiness check
        // afterwards would prove nothing about that table.
        const QStringList operational{QStringLiteral("mnf_app.app_doc"),
                                      QStringLiteral("mnf_app.app_spec"),
                                      QStringLiteral("mnf_proc_tech.tp_operation"),
                                      QStringLiteral("accounts_dep.smena"),
                                      QStringLiteral("accounts_dep.h_tabel"),
                                      QStringLiteral("accounts_dep.person_temp"),
                                      QStringLiteral("stk_stocks.stock"),
                                      QStringLiteral("stk_stocks.spec_in"),
                                      QStringLiteral("stk_purchase.purchase_doc"),
                                      QStringLiteral("stk_purchase.purchase_spec")};
        // The brigade rows live only while a work record is divided; one is left here.
        m_db->exec(QStringLiteral(
            "insert into accounts_dep.person_temp (id_smena, id_person) values (6, 13)"));
        // QVERIFY2 puts the table's name in the failure message.
        for (const QString& table : operational)
            QVERIFY2(m_db->count(QStringLiteral("from ") + table) > 0, qPrintable(table));

        QVERIFY(workstation::clearOperationalData(DataModule6->ADO_DB));

        // Every operational table must now be empty.
        for (const QString& table : operational)
            QVERIFY2(m_db->count(QStringLiteral("from ") + table) == 0, qPrintable(table));
        // Every reference table must still have the row count saved in kept.
        for (const QString& table : reference)
            QCOMPARE(m_db->count(QStringLiteral("from ") + table), kept[table]);
        // The item rows stay, but every cost price must be zero.
        QCOMPARE(m_db->count(QStringLiteral(
                     "from cmn_inventory_items.inventory_items where cost_price <> 0")),
                 0);
    }
};

QTEST_MAIN(TestWorkstation)
#include "tst_workstation.moc"
