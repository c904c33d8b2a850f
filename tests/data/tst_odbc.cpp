// The ODBC layer against a real server: errors with their SQLSTATE, texts of several statements,
// transactions that stay all-or-nothing where the driver alone would not, and a lost connection.

#include <QScopeGuard>
#include <QTest>
#include <clocale>
#include <string>

#include "common/TestDb.h"
#include "data/Command.h"
#include "data/DbError.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
#include "data/odbc/Statement.h"

namespace {

// Runs a text through a Command and returns the error it raised (an empty state when none).
DbError runFailing(odbc::Connection& c, const QString& sql) {
    // Any DbError is caught and returned, so callers can compare its sqlState with QCOMPARE and
    // get a readable mismatch instead of an aborted test slot.
    Command cmd(&c);
    cmd.setCommandText(sql);
    try {
        cmd.execute();
    } catch (const DbError& e) {
        return e;
    }
    // Returning an error with no state, instead of failing here, leaves the judgement to the
    // caller: a comparison against an expected SQLSTATE then fails on the empty state.
    return DbError(QString());
}

// Unlike runFailing, any DbError propagates, which lets the transaction tests leave a Transaction
// scope by exception in the middle of its work.
void run(odbc::Connection& c, const QString& sql) {
    Command cmd(&c);
    cmd.setCommandText(sql);
    cmd.execute();
}

// Ends every other session on the test database from outside, as a server restart or an
// administrator would, and waits until they are gone.
void terminateOtherSessions(const TestDb& db) {
    // The 5000 is how many milliseconds pg_terminate_backend waits for each session to end;
    // excluding pg_backend_pid() keeps db's own session alive, so db can still count rows while
    // the odbc::Connection under test loses its session.
    db.exec(
        QStringLiteral("select pg_terminate_backend(pid, 5000) from pg_stat_activity "
                       "where datname = current_database() and pid <> pg_backend_pid()"));
}

}  // namespace

// Each test slot builds its own TestDb and, where needed, its own table before connecting; each
// _data slot supplies the rows that the slot of the same name reads through QFETCH.
class TestOdbc : public QObject {
    Q_OBJECT

private slots:
    void connectFailureCarriesDriverMessage();
    void openInBackgroundEndsAtFirstUse_data();
    void openInBackgroundEndsAtFirstUse();
    void errorsCarrySqlState_data();
    void errorsCarrySqlState();
    void severalStatementsAllRun();
    void laterStatementErrorSurfaces_data();
    void laterStatementErrorSurfaces();
    void statementReadsResultInBlocks();
    void returningThatTouchedNothing_data();
    void returningThatTouchedNothing();
    void textsSurviveNonUtf8Locale();

    void transactionCommitsAll();
    void transactionRollsBackWithoutCommit();
    void failingStatementMakesCommitThrow();
    void textFailingHalfWayInsideTransactionLeavesNothing();
    void joinedTransactionComposes();
    void abandonedInnerScopeDoomsOuter();
    void connectionLostDuringTransaction();
    void connectionLostBeforeCommit();

private:
    // The self-reference on parent makes a row that another row points to undeletable, which the
    // 'still referenced' case needs; the not null on name gives the 23502 case.
    static void makeTable(const TestDb& db) {
        db.exec(
            QStringLiteral("create table t_item(id int primary key, name text not null, "
                           "parent int references t_item(id))"));
    }
};

// Besides the message and state, the test requires that a failed open leaves isOpen false, so a
// caller never sees a half-open connection as usable.
void TestOdbc::connectFailureCarriesDriverMessage() {
    TestDb db;
    odbc::Connection c;
    try {
        c.open(db.connectionString(QStringLiteral("sys"), QStringLiteral("wrong")));
        QFAIL("a wrong password connected");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QLatin1String("password"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
        QVERIFY(!e.sqlState().isEmpty());
    }
    QVERIFY(!c.isOpen());
}

// Both rows connect as user sys; opens is what isOpen must report once the background open has
// been waited for.
void TestOdbc::openInBackgroundEndsAtFirstUse_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right password") << "plumvex" << true;
    QTest::newRow("wrong password") << "wrong" << false;
}

// Opening on a worker thread: the first use waits for it; a failure leaves the connection closed
// without throwing, and a plain open works afterwards.
void TestOdbc::openInBackgroundEndsAtFirstUse() {
    QFETCH(QString, password);
    QFETCH(bool, opens);
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.openInBackground(db.connectionString(QStringLiteral("sys"), password));
    // isOpen is the first use here and waits for the worker, which is why isOpening is already
    // false on the next line in both rows.
    QCOMPARE(c.isOpen(), opens);
    QVERIFY(!c.isOpening());
    if (!opens) {
        // 08003 is the standard SQLSTATE for a connection that does not exist; a command on a
        // connection whose background open failed reports it instead of trying to connect.
        QCOMPARE(runFailing(c, QStringLiteral("select 1")).sqlState(), QStringLiteral("08003"));
        // A plain open with the default string succeeds after the failed background one, so the
        // insert below runs in both rows.
        c.open(db.connectionString());
    }
    run(c, QStringLiteral("insert into t_item values (1, 'a')"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from t_item")), QStringLiteral("1"));
}

// Each row pairs a text with the server's SQLSTATE: 23505 unique, 23503 foreign key both for a
// missing parent and for deleting a referenced row, 23502 not null, 42601 syntax, 42P01 undefined
// table.
void TestOdbc::errorsCarrySqlState_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("state");
    QTest::newRow("unique") << "insert into t_item values (1, 'again')"
                            << "23505";
    QTest::newRow("foreign key") << "insert into t_item values (9, 'x', 42)"
                                 << "23503";
    QTest::newRow("still referenced") << "delete from t_item where id = 1"
                                      << "23503";
    QTest::newRow("not null") << "insert into t_item values (9, null)"
                              << "23502";
    QTest::newRow("syntax") << "insert into t_item valuez (9, 'x')"
                            << "42601";
    QTest::newRow("no table") << "select * from t_nowhere"
                              << "42P01";
}

void TestOdbc::errorsCarrySqlState() {
    QFETCH(QString, sql);
    QFETCH(QString, state);
    TestDb db;
    makeTable(db);
    // Row 2 points to row 1, which makes the 'still referenced' delete fail; row 1 also makes the
    // 'unique' insert collide.
    db.exec(QStringLiteral("insert into t_item values (1, 'root', null), (2, 'child', 1)"));
    odbc::Connection c;
    c.open(db.connectionString());
    const DbError e = runFailing(c, sql);
    QCOMPARE(e.sqlState(), state);
    QVERIFY(!e.message().isEmpty());
    // These are statement errors, so neither the error nor the connection is marked lost, unlike
    // after terminateOtherSessions.
    QVERIFY(!e.isConnectionLost());
    QVERIFY(!c.isDead());
}

void TestOdbc::severalStatementsAllRun() {
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.open(db.connectionString());
    Command cmd(&c);
    cmd.setCommandText(
        QStringLiteral("insert into t_item values (1, 'a'); "
                       "delete from t_item where id = 99; "
                       "insert into t_item values (2, 'b'), (3, 'c'); "
                       "update t_item set name = name || '!' where id > 1"));
    cmd.execute();
    // rowsAffected counts only the last statement of the text: the update touches ids 2 and 3,
    // giving 2, not the sum 1 + 0 + 2 + 2 = 6.
    QCOMPARE(cmd.rowsAffected(), 2);
    // Row a keeps its name because the update's id > 1 skips id 1; b and c each gain one '!'.
    QCOMPARE(db.scalar(QStringLiteral("select string_agg(name, ',' order by id) from t_item")),
             QStringLiteral("a,b!,c!"));
}

void TestOdbc::laterStatementErrorSurfaces_data() {
    QTest::addColumn<QString>("sql");
    // Each text violates the unique key on id 1 at a different position; in 'after a select' a
    // result set comes first, so the error has to be found after stepping past that result.
    QTest::newRow("first fails")
        << "insert into t_item values (1, 'dup'); insert into t_item values (5, 'e')";
    QTest::newRow("middle fails")
        << "insert into t_item values (5, 'e'); insert into t_item values (1, 'dup'); "
           "insert into t_item values (6, 'f')";
    QTest::newRow("after a select") << "select 1; insert into t_item values (5, 'e'); "
                                       "insert into t_item values (1, 'dup')";
}

void TestOdbc::laterStatementErrorSurfaces() {
    QFETCH(QString, sql);
    TestDb db;
    makeTable(db);
    db.exec(QStringLiteral("insert into t_item values (1, 'a')"));
    odbc::Connection c;
    c.open(db.connectionString());
    // Wherever the duplicate sits, its 23505 reaches the caller, and no insert from the same text
    // remains, so the count stays at the one seeded row.
    QCOMPARE(runFailing(c, sql).sqlState(), QStringLiteral("23505"));
    // One text runs as one implicit transaction on the server.
    QCOMPARE(db.count(QStringLiteral("from t_item")), 1);
    // The connection is usable afterwards.
    run(c, QStringLiteral("insert into t_item values (7, 'g')"));
    QCOMPARE(db.count(QStringLiteral("from t_item")), 2);
}

void TestOdbc::statementReadsResultInBlocks() {
    // More rows than one block, an overlong text in the middle of a block and nulls.
    TestDb db;
    odbc::Connection c;
    c.open(db.connectionString());
    odbc::Statement st(c);
    // With 2500 rows and exactly 3 blocks expected below, a block must hold between 834 and 1249
    // rows; row 1500 falls inside a block, not at its edge.
    st.execDirect(
        QStringLiteral("select g, case when g % 7 = 0 then null else g * 0.5 end, "
                       "case when g = 1500 then repeat('ж', 4000) else 'r' || g end "
                       "from generate_series(1, 2500) g order by g"));
    QCOMPARE(st.columnCount(), 3);
    QCOMPARE(st.column(0).natural, odbc::BindAs::Int64);
    // g * 0.5 is numeric on the server, yet the natural binding reported for that column is
    // Double.
    QCOMPARE(st.column(1).natural, odbc::BindAs::Double);
    QCOMPARE(st.column(2).natural, odbc::BindAs::Text);
    st.bind(0, odbc::BindAs::Int64);
    st.bind(1, odbc::BindAs::Double);
    // The 16 bound for the text column is far below the 4000 characters of row 1500, yet text must
    // still return the whole value for that cell.
    st.bind(2, odbc::BindAs::Text, 16);
    qint64 expected = 1;
    int blocks = 0;
    // fetchBlock returns the number of rows in the block and 0 at the end, which stops the loop; r
    // indexes inside the block while expected counts across blocks.
    while (const int got = st.fetchBlock()) {
        ++blocks;
        for (int r = 0; r < got; ++r, ++expected) {
            QCOMPARE(st.int64(0, r), expected);
            // Every seventh row is null, so for g = 7, 14, 21 and so on isNull holds and real is
            // not read.
            QCOMPARE(st.isNull(1, r), expected % 7 == 0);
            if (expected % 7) QCOMPARE(st.real(1, r), expected * 0.5);
            const QString text = st.text(2, r);
            if (expected == 1500)
                QCOMPARE(text, QString(4000, QChar(0x436)));
            else
                QCOMPARE(text, QStringLiteral("r%1").arg(expected));
        }
    }
    // expected ends at 2501 only if all 2500 rows arrived in order, and a false nextResult shows
    // the text produced a single result set.
    QCOMPARE(expected, 2501);
    QCOMPARE(blocks, 3);
    QVERIFY(!st.nextResult());
}

// A conditional UPDATE or DELETE ... RETURNING is how an action learns that another workstation
// was quicker: touching no row must read as no rows, not as a driver error.
void TestOdbc::returningThatTouchedNothing_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    // The table holds only id 1, so the id=2 texts match nothing and return an empty result, while
    // id=1 returns one row.
    QTest::newRow("update, no row") << "update t_item set name='y' where id=2 returning id" << 0;
    QTest::newRow("delete, no row") << "delete from t_item where id=2 returning id, name" << 0;
    QTest::newRow("update, one row") << "update t_item set name='y' where id=1 returning id" << 1;
}

void TestOdbc::returningThatTouchedNothing() {
    QFETCH(QString, sql);
    QFETCH(int, rows);
    TestDb db;
    makeTable(db);
    db.exec(QStringLiteral("insert into t_item values (1, 'x', null)"));
    odbc::Connection c;
    c.open(db.connectionString());
    // Rows::select must give zero rows for an empty RETURNING result rather than throw.
    QCOMPARE(Rows::select(c, sql).count(), rows);
    // And the next statement on the connection runs as usual.
    QCOMPARE(Rows::select(c, QStringLiteral("select count(*) as n from t_item")).id(0, "n"), 1);
}

void TestOdbc::textsSurviveNonUtf8Locale() {
    // A workstation, service or container without a UTF-8 locale: the driver would convert
    // texts through it and fail on every Cyrillic value or garble the server's messages.
    TestDb db;
    // The current locale name is copied into a std::string before the change because the pointer
    // setlocale returns may be overwritten by the next call; the scope guard puts it back even
    // when a QCOMPARE returns early.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, saved.c_str()); });
    odbc::Connection c;
    c.open(db.connectionString());
    odbc::Statement st(c);
    st.execDirect(QStringLiteral("select 'Ёлка, 中文 😀'::text as \"Марка\""));
    // Names as well as values must pass the C locale intact: the Cyrillic alias, the value with a
    // four-byte emoji, and below the server's own exception message.
    QCOMPARE(st.column(0).name, QStringLiteral("Марка"));
    st.bind(0, odbc::BindAs::Text);
    QCOMPARE(st.fetchBlock(), 1);
    QCOMPARE(st.text(0, 0), QStringLiteral("Ёлка, 中文 😀"));
    const DbError e = runFailing(
        c, QStringLiteral("do $$ begin raise exception 'Нет остатка на складе'; end $$"));
    // P0001 is the state of a plain raise exception in PL/pgSQL; the message check shows the
    // Cyrillic text arrived unchanged.
    QCOMPARE(e.sqlState(), QStringLiteral("P0001"));
    QVERIFY2(e.message().contains(QStringLiteral("Нет остатка на складе")),
             qPrintable(e.message()));
}

void TestOdbc::transactionCommitsAll() {
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.open(db.connectionString());
    {
        // The closing brace destroys t after its commit, so the checks below see a transaction
        // ended by commit, not by the destructor.
        Transaction t(c);
        run(c, QStringLiteral("insert into t_item values (1, 'a')"));
        run(c, QStringLiteral("insert into t_item values (2, 'b', 1)"));
        t.commit();
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(db.count(QStringLiteral("from t_item")), 2);
    // Autocommit is back: a statement after the transaction stays without a commit.
    run(c, QStringLiteral("insert into t_item values (3, 'c')"));
    QCOMPARE(db.count(QStringLiteral("from t_item")), 3);
}

void TestOdbc::transactionRollsBackWithoutCommit() {
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.open(db.connectionString());
    try {
        // The InputError leaves this scope without a commit; destroying t rolls back, so the
        // insert of id 1 is gone and the connection is out of the transaction.
        Transaction t(c);
        run(c, QStringLiteral("insert into t_item values (1, 'a')"));
        throw InputError(QStringLiteral("a box held letters"));
    } catch (const InputError&) {
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(db.count(QStringLiteral("from t_item")), 0);
}

void TestOdbc::failingStatementMakesCommitThrow() {
    // The driver rolls back only the failed statement and would commit the rest: the
    // transaction must refuse, even when the caller swallowed the statement's error.
    TestDb db;
    makeTable(db);
    db.exec(QStringLiteral("insert into t_item values (1, 'a')"));
    odbc::Connection c;
    c.open(db.connectionString());
    // t stays open across the swallowed duplicate; the insert of 3 after it succeeds, yet commit
    // throws the earlier 23505 and rolls everything back, leaving only the seeded row 1.
    Transaction t(c);
    run(c, QStringLiteral("insert into t_item values (2, 'b')"));
    QCOMPARE(runFailing(c, QStringLiteral("insert into t_item values (1, 'dup')")).sqlState(),
             QStringLiteral("23505"));
    run(c, QStringLiteral("insert into t_item values (3, 'c')"));
    try {
        t.commit();
        QFAIL("commit claimed success after a failed statement");
    } catch (const DbError& e) {
        QCOMPARE(e.sqlState(), QStringLiteral("23505"));
        QVERIFY(e.message().contains(QLatin1String("duplicate")));
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(db.scalar(QStringLiteral("select string_agg(id::text, ',') from t_item")),
             QStringLiteral("1"));
}

void TestOdbc::textFailingHalfWayInsideTransactionLeavesNothing() {
    TestDb db;
    makeTable(db);
    db.exec(QStringLiteral("insert into t_item values (1, 'a')"));
    odbc::Connection c;
    c.open(db.connectionString());
    bool thrown = false;
    try {
        // The second run throws at the duplicate, so commit is never reached; destroying t undoes
        // both the update of row 1 and the insert of 2 from the same text, leaving '1a'.
        Transaction t(c);
        run(c, QStringLiteral("update t_item set name = 'changed' where id = 1"));
        run(c, QStringLiteral(
                   "insert into t_item values (2, 'b'); insert into t_item values (1, 'dup'); "
                   "insert into t_item values (3, 'c')"));
        t.commit();
    } catch (const DbError& e) {
        thrown = true;
        QCOMPARE(e.sqlState(), QStringLiteral("23505"));
    }
    QVERIFY(thrown);
    QCOMPARE(db.scalar(QStringLiteral("select string_agg(id || name, ',') from t_item")),
             QStringLiteral("1a"));
}

// The first outer scope rolls back after two joined inserts, leaving 0 rows; the second commits
// them, leaving 2. An inner Transaction opened while one is active reports joined, and its commit
// does not end the outer one.
void TestOdbc::joinedTransactionComposes() {
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.open(db.connectionString());
    auto helper = [&](int id) {
        Transaction inner(c);
        QVERIFY(inner.joined());
        run(c, QStringLiteral("insert into t_item values (%1, 'x')").arg(id));
        inner.commit();
    };
    {
        Transaction outer(c);
        QVERIFY(!outer.joined());
        helper(1);
        QVERIFY(c.inTransaction());  // the inner commit ended nothing
        helper(2);
        outer.rollback();
    }
    QCOMPARE(db.count(QStringLiteral("from t_item")), 0);
    {
        Transaction outer(c);
        helper(1);
        helper(2);
        outer.commit();
    }
    QCOMPARE(db.count(QStringLiteral("from t_item")), 2);
}

// The inner scope is left by exception without a commit; although outer never saw a statement
// fail, its commit throws and both inserts are rolled back.
void TestOdbc::abandonedInnerScopeDoomsOuter() {
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.open(db.connectionString());
    Transaction outer(c);
    run(c, QStringLiteral("insert into t_item values (1, 'a')"));
    try {
        Transaction inner(c);
        run(c, QStringLiteral("insert into t_item values (2, 'b')"));
        throw InputError(QStringLiteral("stopped half-way"));
    } catch (const InputError&) {
    }
    QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
    QCOMPARE(db.count(QStringLiteral("from t_item")), 0);
}

void TestOdbc::connectionLostDuringTransaction() {
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.open(db.connectionString());
    Transaction t(c);
    run(c, QStringLiteral("insert into t_item values (1, 'a')"));
    // The insert of 1 is on the server inside the open transaction when its session is ended.
    terminateOtherSessions(db);
    const DbError e = runFailing(c, QStringLiteral("insert into t_item values (2, 'b')"));
    // sqlState and message are printed only when the check fails, to show what was reported
    // instead.
    QVERIFY2(e.isConnectionLost(), qPrintable(e.sqlState() + ' ' + e.message()));
    // Once isDead holds, commit must report the loss rather than claim success.
    QVERIFY(c.isDead());
    try {
        t.commit();
        QFAIL("commit claimed success on a lost connection");
    } catch (const DbError& lost) {
        QVERIFY(lost.isConnectionLost());
    }
    QCOMPARE(db.count(QStringLiteral("from t_item")), 0);
    // The next action reconnects with the same string and runs; the failed insert is not
    // sent again behind the user's back.
    run(c, QStringLiteral("insert into t_item values (3, 'c')"));
    QCOMPARE(db.scalar(QStringLiteral("select string_agg(id::text, ',') from t_item")),
             QStringLiteral("3"));
}

// Here the session dies with no statement after it, so commit itself is the first call to meet the
// lost connection.
void TestOdbc::connectionLostBeforeCommit() {
    TestDb db;
    makeTable(db);
    odbc::Connection c;
    c.open(db.connectionString());
    Transaction t(c);
    run(c, QStringLiteral("insert into t_item values (1, 'a')"));
    terminateOtherSessions(db);
    try {
        t.commit();
        QFAIL("commit claimed success on a lost connection");
    } catch (const DbError& lost) {
        QVERIFY2(lost.isConnectionLost(), qPrintable(lost.sqlState() + ' ' + lost.message()));
    }
    QCOMPARE(db.count(QStringLiteral("from t_item")), 0);
    // A new open gives a working connection again.
    c.open(db.connectionString());
    // A fresh open clears the dead state left by the lost session.
    QVERIFY(!c.isDead());
    run(c, QStringLiteral("insert into t_item values (1, 'a')"));
    QCOMPARE(db.count(QStringLiteral("from t_item")), 1);
}

// QTEST_GUILESS_MAIN gives a main that runs the slots without a GUI application; the moc include
// supplies the Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
