// Values bound to statements through the client's own connection, on the real server: what
// arrives must be exactly what was given, and a value that cannot be stored is refused, naming
// its box, before anything is sent. Decimal's reading of typed and stored numbers beside it.
#include <QtTest>
#include <functional>
#include <memory>

#include "common/TestDb.h"
#include "data/Command.h"
#include "data/DbError.h"
#include "data/Decimal.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"

using Bind = std::function<void(Params&)>;
// Bind wraps a lambda that fills a Params; declared as a metatype, it can travel as a QTest data
// column, so each row chooses which typed binder (id, text, money, date, flag, real, whole, null)
// it calls and with what.
Q_DECLARE_METATYPE(Bind)
Q_DECLARE_METATYPE(Params)

namespace {

// Box name handed to the typed binders and to Decimal; refusals are expected to quote it in «»,
// which is how refusedBeforeSending and typedDecimal recognise a refusal made by the client rather
// than by the server.
const QString caption = QStringLiteral("Количество:");

// Row 1 of t_p as the server holds it, every column as text; read through libpq.
const QString rowSql =
    QStringLiteral("select concat_ws('|', id, qty, name, d, ok, note, x, n) from t_p order by id");

}  // namespace

// Every test gets a fresh TestDb and its own odbc::Connection from init, so rows changed by one
// test never reach the next.
class TestParams : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // The connection under test; checks read through m_db->scalar instead, so a value is judged by
    // what the server stored, not by what this same connection reads back.
    std::unique_ptr<odbc::Connection> m_c;

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        // One row with id 1 and note left NULL: each update "where id = :id" bound to 1 changes
        // exactly one row, which valuesArriveExactly requires.
        m_db->exec(QStringLiteral(
            "create table t_p(id t_id primary key, qty t_money, name t_code, d t_date, "
            "ok t_boolean, note text, x t_float, n t_integer);"
            "insert into t_p values (1, 10, 'plain', '2020-01-31', false, null, 1.5, 7)"));
        // Opened only after the table exists.
        m_c = std::make_unique<odbc::Connection>();
        m_c->open(m_db->connectionString());
    }
    void cleanup() {
        // The connection goes first, while the database it points at still exists.
        m_c.reset();
        m_db.reset();
    }

    // A row gives the statement, the binder, a check query and the exact text that query must
    // return; typed numbers use a comma, stored ones come back with a point.
    void valuesArriveExactly_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Bind>("bind");
        QTest::addColumn<QString>("check");  // read back through libpq
        QTest::addColumn<QString>("stored");
        // %1 takes the column; :v and :id are bound by name, so order in the text does not matter.
        const QString set = QStringLiteral("update t_p set %1 = :v where id = :id");
        // Binds id 1 and v as text under the caption; the rows using it differ only in the text.
        const auto text = [](const QString& v) {
            return Bind([v](Params& p) { p.id("id", 1).text("v", v, caption); });
        };
        // "x - -2.5" would be "x" and a comment: the minus must stay a minus.
        QTest::newRow("negative after a minus")
            << "update t_p set qty = qty - :q where id = :id"
            << Bind([](Params& p) { p.id("id", 1).money("q", Decimal::typed("-2,5", caption)); })
            << "select qty::text from t_p"
            << "12.5000";
        // Without blanks, a value spliced in as text would give "qty--3", again a comment: 10 -
        // (-3) = 13 and n 7 - (-1) = 8, hence "13.0000/8".
        QTest::newRow("negative after a minus, no blanks")
            << "update t_p set qty = qty-:q, n = n-:w where id = :id" << Bind([](Params& p) {
                   p.id("id", 1).money("q", -Decimal::typed("3", caption)).whole("w", -1);
               })
            << "select qty || '/' || n from t_p"
            << "13.0000/8";
        // -0.00005 in a four-decimal column goes away from zero to -0.0001; the empty box name is
        // accepted.
        QTest::newRow("money rounds as the server does")
            << set.arg(QStringLiteral("qty"))
            << Bind([](Params& p) { p.id("id", 1).money("v", Decimal::typed("-0,00005", "")); })
            << "select qty::text from t_p"
            << "-0.0001";
        // Doubled quotes stay doubled and the lone trailing quote stays: nothing is escaped or
        // unescaped on the way.
        QTest::newRow("quotes") << set.arg(QStringLiteral("name"))
                                << text(QStringLiteral("O'Brien ''x'' \"Ёлка\" '"))
                                << "select name from t_p"
                                << "O'Brien ''x'' \"Ёлка\" '";
        // The trailing backslash would escape a closing quote if the value were written into the
        // statement text.
        QTest::newRow("backslashes")
            << set.arg(QStringLiteral("name")) << text(QStringLiteral("C:\\new\\ \\' \\\\ end\\"))
            << "select name from t_p"
            << "C:\\new\\ \\' \\\\ end\\";
        QTest::newRow("Cyrillic") << set.arg(QStringLiteral("name"))
                                  << text(QStringLiteral("Сварка кронштейна Ёё №5"))
                                  << "select name from t_p"
                                  << "Сварка кронштейна Ёё №5";
        // Each of these would be a marker or start a comment in statement text; inside a bound
        // value none may be taken as one.
        QTest::newRow("markers inside the value")
            << set.arg(QStringLiteral("name")) << text(QStringLiteral("a ? b :id c :v $1 -- d /*"))
            << "select name from t_p"
            << "a ? b :id c :v $1 -- d /*";
        // QString holds 258 UTF-16 units here, yet the server counts 254 characters and the row is
        // taken, so the length rule counts characters as the server does.
        QTest::newRow("254 characters, some outside the basic plane")
            << set.arg(QStringLiteral("name"))
            << text(QString(250, QChar(u'я')) + QStringLiteral("🔩🔩🔩🔩"))
            << "select length(name) || '/' || right(name, 5) from t_p"
            << "254/я🔩🔩🔩🔩";
        // The extra 0 is given for the unbounded text column; all 5000 characters must arrive.
        QTest::newRow("long text in a text column")
            << set.arg(QStringLiteral("note"))
            << Bind([](Params& p) { p.id("id", 1).text("v", QString(5000, u'ж'), caption, 0); })
            << "select length(note) from t_p"
            << "5000";
        QTest::newRow("date") << set.arg(QStringLiteral("d")) << Bind([](Params& p) {
            p.id("id", 1).date("v", QDate(2024, 2, 29));
        }) << "select d::text from t_p"
                              << "2024-02-29";
        // An invalid QDate binds NULL, not some default date.
        QTest::newRow("no date is NULL")
            << set.arg(QStringLiteral("d"))
            << Bind([](Params& p) { p.id("id", 1).date("v", QDate()); })
            << "select coalesce(d::text, 'NULL') from t_p"
            << "NULL";
        // One NULL under one name fills a numeric, a boolean and a text column at once.
        QTest::newRow("NULL into a number, a flag, a text")
            << "update t_p set qty = :v, ok = :v, name = :v where id = :id"
            << Bind([](Params& p) { p.id("id", 1).null("v"); })
            << "select concat(qty is null, ok is null, name is null) from t_p"
            << "ttt";
        QTest::newRow("flag") << set.arg(QStringLiteral("ok"))
                              << Bind([](Params& p) { p.id("id", 1).flag("v", true); })
                              << "select ok::text from t_p"
                              << "true";
        // The row holds ok = false, so a false flag must compare equal and the update hits.
        QTest::newRow("flag in a condition")
            << "update t_p set name = 'hit' where ok = :v and id = :id"
            << Bind([](Params& p) { p.id("id", 1).flag("v", false); }) << "select name from t_p"
            << "hit";
        // The server must show 0.1, so the double may not arrive as a longer approximation of it.
        QTest::newRow("double") << set.arg(QStringLiteral("x"))
                                << Bind([](Params& p) { p.id("id", 1).real("v", 0.1); })
                                << "select x::text from t_p"
                                << "0.1";
        // The lowest 32-bit value, accepted; one more in magnitude would be out of range.
        QTest::newRow("integer at its limit")
            << set.arg(QStringLiteral("n"))
            << Bind([](Params& p) { p.id("id", 1).whole("v", -2147483648LL, caption); })
            << "select n::text from t_p"
            << "-2147483648";
        // Both the key and the amount lie above 32 bits and must not be narrowed; the insert adds
        // one row, so changed is 1 here too.
        QTest::newRow("key above 2^31")
            << "insert into t_p(id, qty) values (:id, :v)"
            << Bind([](Params& p) { p.id("id", 5000000000LL).money("v", Decimal(4294967296LL)); })
            << "select id || '/' || qty from t_p where id > 2147483647"
            << "5000000000/4294967296.0000";
        // Both uses of :v take the same value: "ab" || "ab".
        QTest::newRow("same name twice")
            << "update t_p set name = :v || :v where id = :id"
            << Bind([](Params& p) { p.id("id", 1).text("v", "ab"); }) << "select name from t_p"
            << "abab";
    }
    // Binding and running are checked separately so a throw points at the step that threw;
    // runStatement returns the number of rows changed.
    void valuesArriveExactly() {
        QFETCH(QString, sql);
        QFETCH(Bind, bind);
        QFETCH(QString, check);
        QFETCH(QString, stored);
        Params p;
        qint64 changed = 0;
        QVERIFY_THROWS_NO_EXCEPTION(bind(p));
        QVERIFY_THROWS_NO_EXCEPTION(changed = runStatement(*m_c, sql, p));
        QCOMPARE(changed, 1);
        QCOMPARE(m_db->scalar(check), stored);
    }

    // What a plant action reads back inside its own transaction comes out as it went in.
    void rowsReadBack() {
        // Quote, backslash, guillemets, "?" and ":id" together, all of which must come back
        // unchanged.
        const QString name = QStringLiteral("O'Brien \\ «Ёлка» ? :id");
        // Insert and select run in one transaction, so the select reads the uncommitted row
        // through the same connection.
        Transaction t(*m_c);
        runStatement(*m_c,
                     QStringLiteral("insert into t_p(id, qty, name, d, ok) values "
                                    "(:id, :q, :name, :d, :ok)"),
                     Params()
                         .id("id", 5000000000LL)
                         .money("q", Decimal::typed("-12,345", caption))
                         .text("name", name)
                         .date("d", QDate(1999, 12, 31))
                         .flag("ok", true));
        const Rows r = Rows::select(*m_c, QStringLiteral("select * from t_p where id = :id"),
                                    Params().id("id", 5000000000LL));
        t.commit();
        QCOMPARE(r.count(), 1);
        // The column is asked for as "ID" though created as id, and is still found.
        QCOMPARE(r.id(0, "ID"), 5000000000LL);
        // -12,345 typed reads back with the column's four decimals: -12.3450.
        QCOMPARE(r.decimal(0, "qty").text(), QStringLiteral("-12.3450"));
        QCOMPARE(r.text(0, "name"), name);
        QCOMPARE(r.date(0, "d"), QDate(1999, 12, 31));
        QCOMPARE(r.flag(0, "ok"), true);
        // A NULL column reports isNull, and read as a decimal it gives 0.
        QVERIFY(r.isNull(0, "note"));
        QCOMPARE(r.decimal(0, "note").text(), QStringLiteral("0"));
        // An unknown column and a row past the end (only row 0 exists) both throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, r.text(0, "nosuch"));
        QVERIFY_THROWS_EXCEPTION(DbError, r.text(1, "name"));
    }

    // An action that takes stock with UPDATE ... RETURNING learns from an empty answer that the
    // row did not qualify.
    void nothingFound_data() {
        // Each statement returns rows; with id 99 none qualify.
        QTest::addColumn<QString>("sql");
        QTest::newRow("select") << "select id from t_p where id = :id";
        QTest::newRow("update returning") << "update t_p set n = n + 1 where id = :id returning id";
        QTest::newRow("delete returning") << "delete from t_p where id = :id returning id";
    }
    void nothingFound() {
        QFETCH(QString, sql);
        Transaction t(*m_c);
        Rows r;
        // An empty answer is no error: the caller tests isEmpty.
        QVERIFY_THROWS_NO_EXCEPTION(r = Rows::select(*m_c, sql, Params().id("id", 99)));
        QVERIFY(r.isEmpty());
        QCOMPARE(r.count(), 0);
        // The transaction goes on unharmed.
        QCOMPARE(Rows::select(*m_c, sql, Params().id("id", 1)).id(0, "id"), 1);
        t.commit();
    }

    // Every row binds a value that cannot be stored, all under the caption, so the refusal can be
    // recognised by the box name.
    void refusedBeforeSending_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Bind>("bind");
        const QString name = QStringLiteral("update t_p set name = :v where id = 1");
        const QString qty = QStringLiteral("update t_p set qty = qty - :v where id = 1");
        const QString x = QStringLiteral("update t_p set x = :v where id = 1");
        const auto typed = [](const QString& t) {
            return Bind([t](Params& p) { p.money("v", Decimal::typed(t, caption)); });
        };
        // A code-0 character cannot be held in server text.
        QTest::newRow("NUL in a text") << name << Bind([](Params& p) {
            p.text("v", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), caption);
        });
        // The name column takes 254 characters; 255 is one too many.
        QTest::newRow("255 characters for 254")
            << name << Bind([](Params& p) { p.text("v", QString(255, u'ы'), caption); });
        QTest::newRow("400 digits") << qty << typed(QString(400, u'9'));
        // -100000000000 has 12 integer digits; money is refused at that many.
        QTest::newRow("12 digits") << qty << typed(QStringLiteral("-100000000000"));
        // 99999999999.99995 rounds at four decimals to 100000000000.0000, which has 12 integer
        // digits, so the check must look at the value after rounding.
        QTest::newRow("rounds up to 12 digits")
            << QStringLiteral("update t_p set qty = :v where id = 1")
            << typed(QStringLiteral("99999999999,99995"));
        // The same 400-digit number given as a double is refused too.
        QTest::newRow("400 digits as a double")
            << x
            << Bind([](Params& p) { p.real("v", Decimal::typed(QString(400, u'9'), caption)); });
        // Exponent, inf, nan, a lone minus and two separators: forms Decimal::typed does not take
        // as a typed number.
        QTest::newRow("1e308") << qty << typed(QStringLiteral("1e308"));
        QTest::newRow("inf") << qty << typed(QStringLiteral("inf"));
        QTest::newRow("nan") << qty << typed(QStringLiteral("nan"));
        QTest::newRow("minus alone") << qty << typed(QStringLiteral("-"));
        QTest::newRow("1,2,3") << qty << typed(QStringLiteral("1,2,3"));
        // NonNegative makes any value below zero a refusal.
        QTest::newRow("below zero where it may not be") << qty << Bind([](Params& p) {
            p.money("v", Decimal::typed("-1", caption, Decimal::Sign::NonNegative));
        });
        // 2147483648 is one above the 32-bit maximum; whole refuses it even for a float column.
        QTest::newRow("integer above its column")
            << x << Bind([](Params& p) { p.whole("v", 2147483648LL, caption); });
        QTest::newRow("infinite double")
            << x << Bind([](Params& p) { p.real("v", qInf(), caption); });
        QTest::newRow("computed infinity")
            << qty << Bind([](Params& p) { p.money("v", Decimal::fromDouble(qInf(), caption)); });
    }
    // Refused inside a transaction that then goes on and commits: the refusal neither sent
    // anything nor spoiled the transaction.
    void refusedBeforeSending() {
        QFETCH(QString, sql);
        QFETCH(Bind, bind);
        QString before = m_db->scalar(rowSql);
        Transaction t(*m_c);
        try {
            Params p;
            // Binding sits inside the try because Decimal::typed and the binders may throw before
            // runStatement is reached.
            bind(p);
            runStatement(*m_c, sql, p);
            QFAIL("the value was taken");
        } catch (const InputError& e) {
            // The message names the box and stays under 300 characters, so a 400-digit value is
            // not echoed whole.
            QVERIFY2(e.message().contains(QStringLiteral("«%1»").arg(caption)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().size() < 300, qPrintable(e.message()));
        } catch (const DbError& e) {
            QFAIL(qPrintable(QStringLiteral("sent, and the server refused: ") + e.message()));
        }
        // After the refusal the same transaction must still take a statement and commit.
        runStatement(*m_c, QStringLiteral("update t_p set note = 'after' where id = :id"),
                     Params().id("id", 1));
        t.commit();
        // concat_ws skips NULLs, so the row read before had no note field; the only change
        // expected is "after" appearing just ahead of x's 1.5.
        QCOMPARE(m_db->scalar(rowSql),
                 before.replace(QStringLiteral("|1.5|"), QStringLiteral("|after|1.5|")));
    }

    // A ":name" the text holds where it is no parameter stays as written; were it taken for
    // one, the statement would be refused for want of a value or the server would see a marker.
    void namesOutsideParametersLeftAlone() {
        // Literals, E'' escapes, dollar and tagged dollar quotes, casts, a quoted identifier and
        // line and nested block comments all hold ":nosuch"; only :v and :id are parameters.
        const Rows r = Rows::select(*m_c, QStringLiteral(R"sql(
select ':nosuch ?' as quoted, E'\':nosuch' as escaped, $$ :nosuch ? $$ as dollar,
       $q$:nosuch$q$ as tagged, '5'::int + 1 as cast, :v::text as bound, :v as "col:nosuch" -- :nosuch ?
  /* :nosuch /* nested :nosuch */ :nosuch ? */ from t_p where id = :id)sql"),
                                    Params().text("v", "X").id("id", 1));
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.text(0, "quoted"), QStringLiteral(":nosuch ?"));
        QCOMPARE(r.text(0, "escaped"), QStringLiteral("':nosuch"));
        QCOMPARE(r.text(0, "dollar"), QStringLiteral(" :nosuch ? "));
        QCOMPARE(r.text(0, "tagged"), QStringLiteral(":nosuch"));
        // '5'::int + 1 = 6: the cast after a literal is not a marker.
        QCOMPARE(r.id(0, "cast"), 6);
        QCOMPARE(r.text(0, "bound"), QStringLiteral("X"));
        QCOMPARE(r.text(0, "col:nosuch"), QStringLiteral("X"));
    }

    void unknownNameRefused_data() {
        QTest::addColumn<Params>("params");
        // "nmae" is bound but the statement asks for "name", so :name has no value.
        QTest::newRow("a misspelt name") << Params().text("nmae", "x").id("id", 1);
        QTest::newRow("no values at all") << Params();
    }
    void unknownNameRefused() {
        QFETCH(Params, params);
        const QString before = m_db->scalar(rowSql);
        try {
            runStatement(*m_c, QStringLiteral("update t_p set name = :name where id = 1"), params);
            QFAIL("ran without a value");
        } catch (const DbError& e) {
            // The refusal carries SQLSTATE 07002 and names the parameter left without a value.
            QCOMPARE(e.sqlState(), QStringLiteral("07002"));
            QVERIFY2(e.message().contains(QLatin1String("name")), qPrintable(e.message()));
        }
        // A select with the same missing value is refused as well.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Rows::select(*m_c, QStringLiteral("select :name"), params));
        // Read through libpq: nothing was written.
        QCOMPARE(m_db->scalar(rowSql), before);
    }

    void typedDecimal_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("nonNegative");
        // Expected text, or empty where the input must be refused.
        QTest::addColumn<QString>("value");  // empty: refused
        // Digits before the point, leading zeros not counted: "007,5" gives 1, ",5" gives 0.
        QTest::addColumn<int>("integerDigits");
        // Blanks only read as zero.
        QTest::newRow("empty is zero") << "  " << true << "0" << 0;
        QTest::newRow("comma") << "12,5" << true << "12.5" << 2;
        QTest::newRow("point and blanks") << " 12.50 " << true << "12.50" << 2;
        QTest::newRow("plus") << "+7" << true << "7" << 1;
        QTest::newRow("leading zeros") << "007,5" << true << "007.5" << 1;
        QTest::newRow("fraction only") << ",5" << true << "0.5" << 0;
        QTest::newRow("negative fraction only") << "-.5" << false << "-0.5" << 0;
        // A trailing point is dropped: "5." becomes 5.
        QTest::newRow("trailing point") << "5." << true << "5" << 1;
        // Minus zero with decimals becomes plain "0", which NonNegative accepts; other values keep
        // trailing zeros ("12.50").
        QTest::newRow("minus zero is zero") << "-0,000" << true << "0" << 0;
        QTest::newRow("negative") << "-3,25" << false << "-3.25" << 1;
        QTest::newRow("negative where it may not be") << "-3" << true << "" << 0;
        QTest::newRow("400 digits") << QString(400, u'9') << true << QString(400, u'9') << 400;
        QTest::newRow("minus alone") << "-" << false << "" << 0;
        QTest::newRow("point alone") << "." << false << "" << 0;
        QTest::newRow("two separators") << "1,2,3" << false << "" << 0;
        QTest::newRow("thousands") << "1 000" << false << "" << 0;
        QTest::newRow("exponent") << "1e308" << false << "" << 0;
        QTest::newRow("inf") << "inf" << false << "" << 0;
        QTest::newRow("nan") << "nan" << false << "" << 0;
        QTest::newRow("hex") << "0x10" << false << "" << 0;
        QTest::newRow("two minuses") << "--5" << false << "" << 0;
        QTest::newRow("Arabic-Indic digits") << "٣" << false << "" << 0;
        QTest::newRow("full-width digits") << "１２" << false << "" << 0;
    }
    void typedDecimal() {
        QFETCH(QString, typed);
        QFETCH(bool, nonNegative);
        QFETCH(QString, value);
        QFETCH(int, integerDigits);
        const auto sign = nonNegative ? Decimal::Sign::NonNegative : Decimal::Sign::Any;
        // An empty expected text means a refusal whose message starts with the box name.
        if (value.isEmpty()) {
            try {
                Decimal::typed(typed, caption, sign);
                QFAIL("taken");
            } catch (const InputError& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("«%1»").arg(caption)),
                         qPrintable(e.message()));
            }
            return;
        }
        const Decimal d = Decimal::typed(typed, caption, sign);
        QCOMPARE(d.text(), value);
        QCOMPARE(d.integerDigits(), integerDigits);
        QCOMPARE(d.box(), caption);
        // Zero exactly when the text is "0", so "-0,000" must not count as negative.
        QCOMPARE(d.isZero(), value == QLatin1String("0"));
        QCOMPARE(d.isNegative(), value.startsWith(u'-'));
        // Minus twice is the number again; minus zero is zero.
        QCOMPARE((-(-d)).text(), value);
        // For zero both sides are false; otherwise negation flips the sign.
        QCOMPARE((-d).isNegative(), d.isPositive());
        // The box name survives negation, so a later refusal can still name it.
        QCOMPARE((-d).box(), caption);
    }

    // Texts as they come from the server or a box, read without a box name.
    void storedDecimal_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("value");
        QTest::newRow("server text") << "12.5000"
                                     << "12.5000";
        QTest::newRow("negative") << "-0.0100"
                                  << "-0.0100";
        // Empty stands for NULL and reads as 0.
        QTest::newRow("NULL as empty") << ""
                                       << "0";
        QTest::newRow("a box's comma") << "12,5"
                                       << "12.5";
        QTest::newRow("double: small") << "1e-05"
                                       << "0.00001";
        // Exponent forms from double columns expand to plain digits: 1.5e+16 gives
        // 15000000000000000.
        QTest::newRow("double: large") << "1.5e+16"
                                       << "15000000000000000";
        QTest::newRow("double: negative") << "-2.5E-3"
                                          << "-0.0025";
    }
    void storedDecimal() {
        QFETCH(QString, stored);
        QFETCH(QString, value);
        Decimal d;
        QVERIFY_THROWS_NO_EXCEPTION(d = Decimal::stored(stored));
        QCOMPARE(d.text(), value);
    }

    // Empty expected text: fromDouble must refuse, naming the caption.
    void decimalFromDouble_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");  // empty: refused
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("fraction") << 85.625 << "85.625";
        QTest::newRow("negative") << -2.5 << "-2.5";
        // -1e-9 rounds at the sixth decimal to 0, shown without a sign.
        QTest::newRow("below the sixth decimal") << -1e-9 << "0";
        // 1/3 stops at six decimals: 0.333333.
        QTest::newRow("rounded at the sixth decimal") << 1.0 / 3 << "0.333333";
        QTest::newRow("whole") << 4294967296.0 << "4294967296";
        QTest::newRow("inf") << qInf() << "";
        QTest::newRow("minus inf") << -qInf() << "";
        QTest::newRow("nan") << qQNaN() << "";
    }
    void decimalFromDouble() {
        QFETCH(double, value);
        QFETCH(QString, text);
        if (text.isEmpty()) {
            try {
                Decimal::fromDouble(value, caption);
                QFAIL("taken");
            } catch (const InputError& e) {
                QVERIFY2(e.message().contains(caption), qPrintable(e.message()));
            }
            return;
        }
        // Accepted values are converted without a box name.
        QCOMPARE(Decimal::fromDouble(value).text(), text);
    }

    // Sums of money come out of doubles; a half kopeck goes away from zero as the server's
    // round(numeric, 2) takes it, though the double holds a hair less than the half.
    void moneyRounding_data() {
        // The server rounds the exact decimal; the double only approximates it.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("exact");  // the decimal the double was made from
        QTest::newRow("premium total") << 373.285 << "373.285";
        // Four additions and subtractions move the double off 373.285, yet it must still round as
        // 373.285 does.
        QTest::newRow("sum of three") << 0.1 + 0.2 + 373.0 - 0.015 << "373.285";
        QTest::newRow("small half") << 1.005 << "1.005";
        QTest::newRow("negative half") << -2.675 << "-2.675";
        QTest::newRow("below the half") << 46061.4449 << "46061.4449";
        QTest::newRow("large") << 123456789.125 << "123456789.125";
        QTest::newRow("half kopeck") << 0.005 << "0.005";
        QTest::newRow("negative, to zero") << -0.004 << "-0.004";
        QTest::newRow("whole") << 100000.0 << "100000";
    }
    void moneyRounding() {
        QFETCH(double, value);
        QFETCH(QString, exact);
        // The server's round of the exact text is the reference both helpers must meet.
        const QString server =
            m_db->scalar(QStringLiteral("select round(%1::numeric, 2)::text").arg(exact));
        QCOMPARE(roundedText(value, 2), server);
        // round2 is compared with the server's text read back as a double.
        QCOMPARE(round2(value), server.toDouble());
    }
};

QTEST_GUILESS_MAIN(TestParams)
#include "tst_params.moc"
