// A long list in a grid comes in behind its first screen of rows: the window goes on meanwhile,
// whatever needs the whole list waits for it, and a close or a failure during the read ends it
// cleanly.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "common/TestDb.h"
#include "common/Workbook.h"
#include "data/BackgroundLoad.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Feedback.h"
#include "data/odbc/Connection.h"
#include "ui/DatasetModel.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

namespace {

constexpr int kRows = 60000;

// Rows whose order and values are known: n, its text, a decimal (null for every seventh row,
// so that nulls fall across the joins of the blocks), a date.
const char* kLongSql = R"sql(
create table long_list (n integer primary key, caption text, amount numeric(18,2), day date);
insert into long_list
select g, 'Строка ' || g, case when g % 7 <> 0 then g * 0.25 end, date '2020-01-01' + (g % 1000)
from generate_series(1, 60000) g;
analyze long_list;
)sql";

const QList<GridColumn> kColumns = {
    {QStringLiteral("n"), QStringLiteral("№")},
    {QStringLiteral("caption"), QStringLiteral("Строка")},
    {QStringLiteral("amount"), QStringLiteral("Сумма")},
    {QStringLiteral("day"), QStringLiteral("Дата")},
};

// The server is slowed down per row so that a read is still going on when the test acts.
QString slowSql(int msPerThousand) {
    return QStringLiteral(
               "select n, caption, amount, day from long_list, "
               "lateral (select case when n % 1000 = 0 then pg_sleep(%1 / 1000.0) end) s "
               "order by n")
        .arg(msPerThousand);
}

struct Recorder {
    QStringList errors;
    Recorder() {
        Messages::setResponder([this](const MessageRecord& box) {
            errors << box.text;
            return QMessageBox::Ok;
        });
    }
    ~Recorder() { Messages::setResponder({}); }
};

}  // namespace

class TestListLoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstScreenBeforeTheRest();
    void wholeListWhereItIsNeeded_data();
    void wholeListWhereItIsNeeded();
    void closeAndReopenDuringTheRead();
    void failureReportedOnce();
    void arrivalSetsOffAnError();
    void shortListOpensWhole();
    void notACursorQuery();
    void singleQueryTexts_data();
    void singleQueryTexts();

private:
    // A grid over a dataset of the slow query, opened; the model is checked as rows arrive.
    struct Shown {
        std::unique_ptr<Dataset> ds;
        std::unique_ptr<DbGrid> grid;
        std::unique_ptr<QAbstractItemModelTester> tester;
    };
    Shown show(const QString& sql);

    std::unique_ptr<TestDb> m_db;
    odbc::Connection m_conn;
};

void TestListLoad::initTestCase() {
    m_db = std::make_unique<TestDb>();
    m_db->exec(QString::fromUtf8(kLongSql));
    m_conn.open(m_db->connectionString());
    // As after a login: the reader's own link stands before the first list opens.
    QTRY_VERIFY(BackgroundReader::of(m_conn).isConnected());
}

TestListLoad::Shown TestListLoad::show(const QString& sql) {
    Shown s;
    s.ds = std::make_unique<Dataset>(&m_conn);
    s.ds->setSql(sql);
    s.grid = std::make_unique<DbGrid>();
    s.grid->setColumns(kColumns);
    s.grid->setDataset(s.ds.get());
    s.grid->resize(600, 400);
    s.grid->show();
    s.tester = std::make_unique<QAbstractItemModelTester>(
        s.grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    s.ds->open();
    return s;
}

// The grid has rows long before the read is over, and the window thread keeps answering: no
// gap between two turns of its event loop comes near the time of the whole read.
void TestListLoad::firstScreenBeforeTheRest() {
    QElapsedTimer clock;
    clock.start();
    Shown s = show(slowSql(40));
    QVERIFY(s.ds->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(s.grid->model()->rowCount() >= 30, 5000);
    const qint64 firstScreen = clock.elapsed();
    QVERIFY(s.ds->isLoading());
    QCOMPARE(s.grid->model()->index(0, 1).data().toString(), QStringLiteral("Строка 1"));

    qint64 last = clock.elapsed(), longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(!s.ds->isLoading(), 60000);
    const qint64 whole = clock.elapsed();
    QCOMPARE(s.grid->model()->rowCount(), kRows);
    QCOMPARE(s.grid->model()->index(kRows - 1, 0).data().toString(), QString::number(kRows));
    QVERIFY2(firstScreen * 4 < whole,
             qPrintable(QStringLiteral("first %1 ms, whole %2 ms").arg(firstScreen).arg(whole)));
    QVERIFY2(longestGap * 4 < whole, qPrintable(QString::number(longestGap)));
}

// Asked during the read, each of these sees all the rows: it waits for the rest.
void TestListLoad::wholeListWhereItIsNeeded_data() {
    QTest::addColumn<QString>("ask");
    QTest::newRow("record count") << "count";
    QTest::newRow("locate the last row") << "locate";
    QTest::newRow("last") << "last";
    QTest::newRow("walk to the end") << "walk";
    QTest::newRow("sort by a title") << "sort";
    QTest::newRow("search") << "filter";
    QTest::newRow("spreadsheet export") << "export";
}

void TestListLoad::wholeListWhereItIsNeeded() {
    QFETCH(QString, ask);
    Shown s = show(slowSql(20));
    QVERIFY(s.ds->isLoading());
    Dataset& ds = *s.ds;
    if (ask == QLatin1String("count")) {
        QCOMPARE(ds.recordCount(), kRows);
    } else if (ask == QLatin1String("locate")) {
        QVERIFY(ds.locate(QStringLiteral("n"), kRows));
        QCOMPARE(ds.recNo(), kRows);
    } else if (ask == QLatin1String("last")) {
        ds.last();
        QCOMPARE(ds.field(QStringLiteral("n")).asInteger(), qint64(kRows));
    } else if (ask == QLatin1String("walk")) {
        int seen = 0, misplacedNulls = 0;
        qint64 sum = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            ++seen;
            const qint64 n = ds.field(QStringLiteral("n")).asInteger();
            sum += n;
            if (ds.field(QStringLiteral("amount")).isNull() != (n % 7 == 0)) ++misplacedNulls;
        }
        QCOMPARE(seen, kRows);
        QCOMPARE(sum, qint64(kRows) * (kRows + 1) / 2);
        QCOMPARE(misplacedNulls, 0);
    } else if (ask == QLatin1String("sort")) {
        ds.setSort(QStringLiteral("n DESC"));
        QCOMPARE(s.grid->model()->rowCount(), kRows);
        QCOMPARE(s.grid->model()->index(0, 0).data().toString(), QString::number(kRows));
    } else if (ask == QLatin1String("filter")) {
        ds.setFilter(QStringLiteral("caption like '%99'"));
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), kRows / 100);  // 99, 199, ... 59999
        QCOMPARE(s.grid->model()->rowCount(), kRows / 100);
    } else {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xlsx"));
        QString why;
        QVERIFY2(s.grid->exportRows(path, &why), qPrintable(why));
        const Workbook book(path);
        QCOMPARE(book.lastRow(1), kRows + 1);  // the titles and every row
        QCOMPARE(book.cell(1, kRows + 1, 1).value, QString::number(kRows));
    }
    QVERIFY(!ds.isLoading());
    QVERIFY(!QApplication::overrideCursor());
}

// Closing during the read ends it at once; the same list opened again is read whole and right,
// and the reader's link is free for it.
void TestListLoad::closeAndReopenDuringTheRead() {
    Shown s = show(slowSql(200));
    QTRY_VERIFY_WITH_TIMEOUT(s.grid->model()->rowCount() > 0, 5000);
    QElapsedTimer clock;
    clock.start();
    s.ds->close();
    QVERIFY(clock.elapsed() < 100);
    QVERIFY(!s.ds->isOpen());
    QCOMPARE(s.grid->model()->rowCount(), 0);

    s.ds->setSql(QStringLiteral("select n, caption, amount, day from long_list order by n"));
    s.ds->open();
    s.ds->reopen();  // closed in the middle of its own read, opened again
    QCOMPARE(s.ds->recordCount(), kRows);
    QCOMPARE(s.grid->model()->rowCount(), kRows);
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from pg_stat_activity where "
                                         "datname = current_database() and query ~ 'long_list' "
                                         "and state = 'active' and pid <> pg_backend_pid()")),
             QStringLiteral("0"));
}

// A read that fails after its open returned is reported once, through the error box; the list
// is then closed, not shown half.
void TestListLoad::failureReportedOnce() {
    Recorder rec;
    // Division by zero at row 30,000: well after the first block.
    Shown s = show(QStringLiteral(
        "select n, caption, amount / (case when n = 30000 then 0 else 1 end) as amount, day "
        "from long_list order by n"));
    QTRY_VERIFY_WITH_TIMEOUT(!s.ds->isLoading(), 30000);
    QTest::qWait(50);
    QCOMPARE(rec.errors.size(), 1);
    QVERIFY2(rec.errors[0].contains(QStringLiteral("division by zero")) ||
                 rec.errors[0].contains(QStringLiteral("деление на ноль")),
             qPrintable(rec.errors[0]));
    QVERIFY(!s.ds->isOpen());
    QCOMPARE(s.grid->model()->rowCount(), 0);

    // Asked for the whole list meanwhile (from a scope guard's destructor, say), the wait does
    // not throw: the error is shown once and the list is as after a close. What the window's
    // handler asks of it next (a row by its key, a field) stops the handler without a second
    // box.
    rec.errors.clear();
    bool handlerWentOn = false;
    guarded([&] {
        s.ds->open();
        QVERIFY(s.ds->isLoading());
        QCOMPARE(s.ds->recordCount(), 0);
        s.ds->locate(QStringLiteral("n"), 5);
        handlerWentOn = true;
    });
    QCOMPARE(rec.errors.size(), 1);
    QVERIFY(!handlerWentOn);
    QVERIFY(!s.ds->isOpen());
}

// What the rows' arrival sets off in a window may fail (a detail read on a broken link): it is
// shown once, not thrown into the event loop, and the rest of the list still comes.
void TestListLoad::arrivalSetsOffAnError() {
    Recorder rec;
    Shown s = show(slowSql(20));
    QVERIFY(s.ds->isLoading());
    bool thrown = false;
    QObject::connect(s.ds.get(), &Dataset::rowsAppended, s.ds.get(), [&] {
        if (thrown) return;
        thrown = true;
        throw DbError(QStringLiteral("Подробности строки не прочитаны"), QStringLiteral("08006"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(!s.ds->isLoading(), 30000);
    QVERIFY(thrown);
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(s.grid->model()->rowCount(), kRows);
}

// A list that comes whole at once opens as before: complete when open() returns, one reset.
void TestListLoad::shortListOpensWhole() {
    auto ds = std::make_unique<Dataset>(&m_conn);
    ds->setSql(QStringLiteral("select * from long_list where n <= 40 order by n"));
    DbGrid grid;
    grid.setColumns(kColumns);
    grid.setDataset(ds.get());
    QSignalSpy resets(ds.get(), &Dataset::reset);
    QSignalSpy appended(ds.get(), &Dataset::rowsAppended);
    ds->open();
    QVERIFY(!ds->isLoading());
    QCOMPARE(ds->loadedRecordCount(), 40);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(appended.size(), 0);
}

// Texts a cursor cannot hold (several statements, one that writes) are read on the main link as
// before, with the same outcome.
void TestListLoad::notACursorQuery() {
    Dataset ds(&m_conn);
    ds.setLoadsInBackground(true);
    ds.setSql(QStringLiteral("select count(*) as c from long_list; select 1"));
    ds.open();
    QCOMPARE(ds.field(QStringLiteral("c")).asInteger(), qint64(kRows));
    ds.close();
    // Writing through a select: refused by the read-only cursor, then run as an ordinary open.
    ds.setSql(
        QStringLiteral("with w as (update long_list set caption = caption where n = 1 returning n) "
                       "select n from w"));
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
}

void TestListLoad::singleQueryTexts_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("query");
    QTest::newRow("plain") << "select 1"
                           << "select 1";
    QTest::newRow("closing semicolon") << "select 1 ; \n"
                                       << "select 1 ";
    QTest::newRow("with") << "  WITH a as (select 1) select * from a"
                          << "  WITH a as (select 1) select * from a";
    QTest::newRow("semicolon in quotes") << "select ';' as s, \"a;b\" from t"
                                         << "select ';' as s, \"a;b\" from t";
    QTest::newRow("semicolon in a comment") << "select 1 -- a; b\n, 2"
                                            << "select 1 -- a; b\n, 2";
    QTest::newRow("dollar quotes") << "select $x$;$x$"
                                   << "select $x$;$x$";
    QTest::newRow("two statements") << "select 1; select 2"
                                    << "";
    QTest::newRow("not a query") << "update t set a = 1"
                                 << "";
    QTest::newRow("comment first") << "/* list */ select 1"
                                   << "/* list */ select 1";
    QTest::newRow("unclosed quote") << "select 'a"
                                    << "";
}

void TestListLoad::singleQueryTexts() {
    QFETCH(QString, sql);
    QFETCH(QString, query);
    QCOMPARE(singleQuery(sql), query);
}

QTEST_MAIN(TestListLoad)
#include "tst_list_load.moc"
