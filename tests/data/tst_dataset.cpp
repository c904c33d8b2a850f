// The client-side dataset: typed fetch, parameters, filter and sort texts of the list windows,
// record numbers, and texts of several statements.

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "common/TestDb.h"
#include "data/ColumnStore.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"

namespace {

// A small movement journal: Russian and Latin names that sort differently by collation than by
// code point, ties, nulls in every kind of column, flags, quotes inside values.
const char* const kJournal = R"SQL(
create table t_journal(
    id int primary key, marka text, s_nom varchar(254), cnt numeric(18,6), reserve numeric(18,6),
    qty numeric(18,0), price numeric(15,4), weight float8, d_date date, d_time timestamp,
    accept boolean, note text);
insert into t_journal values
 (1, 'Швеллер 10',    'Металл', 10.5, 0, 3,    100.25, 2.5,  '2024-03-05', '2024-03-05 08:30:00', true,  'O''Brien'),
 (2, 'швеллер малый', 'Металл', 0,    0, 1,    7,      null, '2024-03-06', '2024-03-06 23:59:59', false, 'a''b'),
 (3, 'Болт М8',       'Крепёж', 0,    2, 100,  0.5,    0.125,'2024-03-07', null,                  true,  null),
 (4, 'болт М10',      'Крепёж', 5,    5, 50,   0.75,   1,    '2024-03-07', '2024-03-07 12:00:00', false, 'x%y'),
 (5, 'Zinc',          'Краска', 1.25, 0, null, 12,     3,    null,         '2024-02-01 00:00:00', true,  'Zinc*'),
 (6, 'Ёлка',          null,     0,    0, 0,    null,   null, '2024-02-29', '2024-02-29 10:00:00', false, ''),
 (7, 'Ель',           'Прочее', 0,    0, 7,    1,      7,    '2024-03-05', '2024-03-05 09:00:00', true,  '100%'),
 (8, null,            'Прочее', 2,    1, 2,    2,      2,    '2024-03-05', '2024-03-05 10:00:00', null,  null);
)SQL";

// Collects the id of every visible record in the current filter and sort order. It reads by row
// index, so the cursor does not move.
QList<int> visibleIds(const Dataset& ds) {
    QList<int> ids;
    const int col = ds.fieldIndex(QStringLiteral("id"));
    for (int r = 0; r < ds.recordCount(); ++r) ids << int(ds.integer(r, col));
    return ids;
}

}  // namespace

// Tests of Dataset against one shared journal table. Cases that write make their own TestDb, so
// the shared rows stay as kJournal inserts them.
class TestDataset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typedColumnsAndNulls();
    void longTextRoundTrip_data();
    void longTextRoundTrip();
    void repeatedColumnNamesGetSuffixes();
    void storedTextDecodesAsUtf8_data();
    void storedTextDecodesAsUtf8();

    void parametersExpand_data();
    void parametersExpand();
    void parameterWithoutValueIsAnError();
    void quoteInParameterChangesNothing();
    void severalStatementsOpen();
    void laterStatementFailureFailsOpen();

    void filter_data();
    void filter();
    void badFilterKeepsPrevious_data();
    void badFilterKeepsPrevious();
    void filterOffShowsAllAndSignals();

    void sort_data();
    void sort();
    void sortToggleKeepsCurrentRecordAndTies();
    void filterAndSortSetWhileClosedApplyAtOpen();

    void cursorMovesAndLocate();
    void recNoRestoreAfterDeletingLastRow();

private:
    // Appends the optional where text and always orders by id, so records are fetched as 1 to 8.
    // The tie cases of the sort tests depend on that fetched order.
    std::unique_ptr<Dataset> openJournal(const QString& where = QString()) {
        auto ds = std::make_unique<Dataset>(m_conn.get());
        ds->setSql(QStringLiteral("select * from t_journal ") + where +
                   QStringLiteral(" order by id"));
        ds->open();
        return ds;
    }

    // Shared by the read-only cases; tests that change data make their own database.
    std::unique_ptr<TestDb> m_db;
    // Opened once in initTestCase and reset before m_db in cleanupTestCase, so it closes before
    // its database goes away.
    std::unique_ptr<odbc::Connection> m_conn;
};

void TestDataset::initTestCase() {
    m_db = std::make_unique<TestDb>();
    // The journal table exists before the connection opens.
    m_db->exec(QString::fromUtf8(kJournal));
    m_conn = std::make_unique<odbc::Connection>();
    m_conn->open(m_db->connectionString());
}

void TestDataset::cleanupTestCase() {
    m_conn.reset();
    m_db.reset();
}

void TestDataset::typedColumnsAndNulls() {
    auto ds = openJournal();
    // The eight rows and twelve columns of kJournal.
    QCOMPARE(ds->recordCount(), 8);
    QCOMPARE(ds->fieldCount(), 12);
    auto type = [&](const char* name) {
        return ds->fieldType(ds->fieldIndex(QLatin1String(name)));
    };
    QCOMPARE(type("id"), FieldType::Integer);
    QCOMPARE(type("qty"), FieldType::Integer);  // numeric without fraction: a key or a count
    QCOMPARE(type("cnt"), FieldType::Decimal);
    // The scale comes from the column definition, numeric(15,4).
    QCOMPARE(ds->fieldScale(ds->fieldIndex(QStringLiteral("price"))), 4);
    // A float8 column is read as Decimal as well.
    QCOMPARE(type("weight"), FieldType::Decimal);
    QCOMPARE(type("d_date"), FieldType::Date);
    QCOMPARE(type("d_time"), FieldType::DateTime);
    QCOMPARE(type("accept"), FieldType::Text);  // flags come as characters
    QCOMPARE(type("marka"), FieldType::Text);

    // Row 1: every value present.
    QCOMPARE(ds->field(QStringLiteral("ID")).asInteger(), 1);  // names are case-insensitive
    // Stored as numeric(18,6), the value shows without trailing zeros, so 10.500000 reads as
    // "10.5".
    QCOMPARE(ds->field(QStringLiteral("cnt")).asString(), QStringLiteral("10.5"));
    QCOMPARE(ds->field(QStringLiteral("cnt")).asFloat(), 10.5);
    QCOMPARE(ds->field(QStringLiteral("price")).asString(), QStringLiteral("100.25"));
    QCOMPARE(ds->field(QStringLiteral("weight")).asString(), QStringLiteral("2.5"));
    // Dates show as day.month.year, and timestamps add the time with seconds.
    QCOMPARE(ds->field(QStringLiteral("d_date")).asString(), QStringLiteral("05.03.2024"));
    QCOMPARE(ds->field(QStringLiteral("d_date")).asDate(), QDate(2024, 3, 5));
    QCOMPARE(ds->field(QStringLiteral("d_time")).asString(), QStringLiteral("05.03.2024 08:30:00"));
    QCOMPARE(ds->field(QStringLiteral("d_time")).asDateTime(),
             QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    // A true flag reads as "1" and as integer 1.
    QCOMPARE(ds->field(QStringLiteral("accept")).asString(), QStringLiteral("1"));
    QCOMPARE(ds->field(QStringLiteral("accept")).asInteger(), 1);
    QCOMPARE(ds->field(QStringLiteral("note")).asString(), QStringLiteral("O'Brien"));
    QCOMPARE(ds->field(QStringLiteral("marka")).value(), QVariant(QStringLiteral("Швеллер 10")));

    // Row 2: a whole decimal shows without fraction, a false flag is 0.
    ds->next();
    // 7.0000 in the numeric(15,4) column shows as "7".
    QCOMPARE(ds->field(QStringLiteral("price")).asString(), QStringLiteral("7"));
    QCOMPARE(ds->field(QStringLiteral("cnt")).asString(), QStringLiteral("0"));
    QCOMPARE(ds->field(QStringLiteral("accept")).asString(), QStringLiteral("0"));
    QCOMPARE(ds->field(QStringLiteral("accept")).asInteger(), 0);
    QCOMPARE(ds->field(QStringLiteral("d_time")).asString(), QStringLiteral("06.03.2024 23:59:59"));

    // Row 8: nulls read as 0, empty text, invalid date; an empty text is not null.
    ds->last();
    // Two text columns and a flag, all null in row 8.
    for (const char* name : {"marka", "accept", "note"}) {
        const Field f = ds->field(QLatin1String(name));
        QVERIFY2(f.isNull(), name);
        QCOMPARE(f.asString(), QString());
        QCOMPARE(f.asInteger(), 0);
        QVERIFY(!f.value().isValid());
    }
    // Record numbers count from 1, so record 6 is id 6. Its s_nom and price are null, while its
    // note is an empty string.
    ds->setRecNo(6);
    QVERIFY(ds->field(QStringLiteral("s_nom")).isNull());
    QVERIFY(ds->field(QStringLiteral("price")).isNull());
    QCOMPARE(ds->field(QStringLiteral("price")).asFloat(), 0.0);
    QVERIFY(!ds->field(QStringLiteral("note")).isNull());
    // Record 5 has a null date, which reads as an invalid QDate, and a null integer.
    ds->setRecNo(5);
    QVERIFY(!ds->field(QStringLiteral("d_date")).asDate().isValid());
    QVERIFY(ds->field(QStringLiteral("qty")).isNull());

    // An unknown field name throws instead of giving an empty field.
    QVERIFY_THROWS_EXCEPTION(DbError, ds->field(QStringLiteral("no_such_field")));
}

// Rows mix valid text inside and outside Latin and Cyrillic with malformed UTF-8: a sequence cut
// at the end, an overlong form, a lead byte without its continuation and a stray continuation
// byte.
void TestDataset::storedTextDecodesAsUtf8_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("Latin") << QByteArray("Bolt M8");
    QTest::newRow("Cyrillic") << QByteArray("Уголок 50×50 ёЁ");
    QTest::newRow("Cyrillic then other scripts") << QByteArray("Жук 中文 😀 end");
    QTest::newRow("other script first") << QByteArray("€ Швеллер");
    QTest::newRow("cut in a character") << QByteArray("Лист\xD0");
    QTest::newRow("overlong form") << QByteArray(
        "a\xC0\x80"
        "b");
    QTest::newRow("lead byte without its tail") << QByteArray("\xD0x\xD1");
    QTest::newRow("stray tail byte") << QByteArray("\x80Ж");
    QTest::newRow("empty") << QByteArray("");
}

void TestDataset::storedTextDecodesAsUtf8() {
    // Latin and Cyrillic are decoded by the column itself, anything else by Qt: the stored
    // text must be what Qt makes of the bytes, valid or not, and the next value must start
    // where this one ends.
    QFETCH(QByteArray, utf8);
    StoredColumn c(QStringLiteral("s"), FieldType::Text, 0);
    c.appendUtf8(utf8);
    // A second value after each row's bytes shows whether the first value ended where it should.
    c.appendUtf8("после");
    // QString::fromUtf8 turns malformed sequences into replacement characters, so the column must
    // produce the same text.
    QCOMPARE(c.text(0).toString(), QString::fromUtf8(utf8));
    QCOMPARE(c.text(1).toString(), QStringLiteral("после"));
}

void TestDataset::longTextRoundTrip_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("stored as fetched") << 1200;
    // Large enough that storing runs in its own thread beside the driver's fetch.
    QTest::newRow("stored beside the fetch") << 12000;
}

void TestDataset::longTextRoundTrip() {
    // The driver reports text as up to 8190 characters but the fetch binds far less: longer
    // values, several in one block, must still come back whole and in their rows; characters
    // outside Latin and Cyrillic too, and nulls between them.
    QFETCH(int, rows);
    // Own database, since the test creates and fills a table.
    TestDb db;
    db.exec(QStringLiteral("create table t_long(id int, s text)"));
    // For each g the first matching branch wins. Rows with g % 250 = 3 hold 'Жук-beetle ' (11
    // characters) repeated 450 + g % 1000 times: g = 753 gives 1203 repeats, or 13233 characters,
    // beyond the 8190 the driver reports. g = 1001 holds 5000 characters, g % 100 = 7 mixes
    // scripts and an emoji, g % 17 = 0 is null, and every other row is short.
    db.exec(QStringLiteral(
                "insert into t_long select g, case when g % 250 = 3 then repeat('Жук-beetle ', 450 "
                "+ g % 1000) "
                "when g = 1001 then repeat('я', 5000) when g % 100 = 7 then 'Ёж 中文 😀 ' || g "
                "when g % 17 = 0 then null else 'short ' || g end from generate_series(1, %1) g")
                .arg(rows));
    odbc::Connection c;
    c.open(db.connectionString());
    Dataset ds(&c);
    ds.setSql(QStringLiteral("select id, s from t_long order by id"));
    ds.open();
    QCOMPARE(ds.recordCount(), rows);
    for (int r = 0; r < ds.recordCount(); ++r) {
        const int id = int(ds.integer(r, 0));
        QCOMPARE(id, r + 1);
        // Mirrors the branches of the SQL case, in the same order.
        const QString expected = id % 250 == 3
                                     ? QStringLiteral("Жук-beetle ").repeated(450 + id % 1000)
                                 : id == 1001    ? QString(5000, QChar(0x44F))
                                 : id % 100 == 7 ? QStringLiteral("Ёж 中文 😀 %1").arg(id)
                                 : id % 17 == 0  ? QString()
                                                 : QStringLiteral("short %1").arg(id);
        // A row is null only when the null branch was reached. id 1003 is divisible by 17 but
        // matches the long-text branch first, so it holds text.
        QCOMPARE(ds.isNull(r, 1), id % 17 == 0 && expected.isEmpty());
        QCOMPARE(ds.text(r, 1), expected);
    }
    // The like filter matches case-insensitively, so only the long rows pass: g = 3, 253, 503 and
    // so on. That is (rows - 3) / 250 + 1 rows, giving 5 for 1200 rows and 48 for 12000.
    ds.setFilter(QStringLiteral("s like '%жук%'"));
    ds.setFiltered(true);
    QCOMPARE(ds.recordCount(), (rows - 3) / 250 + 1);
}

void TestDataset::repeatedColumnNamesGetSuffixes() {
    // The shift journals select smena.id and o.id; the second is read as "id_1".
    Dataset ds(m_conn.get());
    // j.id, o.id and j.ID name the same column three times, and names repeat regardless of case.
    // The later ones get _1 and _2 in select order, holding 1, 2 and 1 here.
    ds.setSql(QStringLiteral(
        "select j.id, o.id, j.ID from t_journal j join t_journal o on o.id = j.id + 1 "
        "where j.id = 1"));
    ds.open();
    QCOMPARE(ds.fieldName(1), QStringLiteral("id_1"));
    QCOMPARE(ds.field(QStringLiteral("id")).asInteger(), 1);
    QCOMPARE(ds.field(QStringLiteral("id_1")).asInteger(), 2);
    QCOMPARE(ds.field(QStringLiteral("id_2")).asInteger(), 1);
}

// Each row gives statement text, parameter values and the text after expansion. A name after a
// colon is replaced only outside single-quoted strings, quoted identifiers, line and block
// comments, dollar-quoted bodies and E'' strings. '::' is a cast, not a parameter. Names match
// regardless of case, so :A takes the value of "a".
void TestDataset::parametersExpand_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("expanded");
    auto p = [](std::initializer_list<std::pair<QString, QVariant>> l) {
        QVariantMap m;
        for (const auto& [k, v] : l) m.insert(k, v);
        return m;
    };
    QTest::newRow("next to a cast")
        << "select :id::numeric, x::text from t where y=:id" << p({{"id", 5}})
        << "select 5::numeric, x::text from t where y=5";
    // The colons of the time mask sit inside quotes and stay. The text value is quoted with its
    // own quote doubled.
    QTest::newRow("time mask in quotes")
        << "select to_char(d, 'HH24:MI:SS') where s = :s" << p({{"s", "it's"}})
        << "select to_char(d, 'HH24:MI:SS') where s = 'it''s'";
    QTest::newRow("quotes and names") << "select ':a', \":a\", 'x'':a', :a" << p({{"a", "v"}})
                                      << "select ':a', \":a\", 'x'':a', 'v'";
    QTest::newRow("comments") << "select :b -- :a\n/* :a /* :a */ :a */ , :b" << p({{"b", 1}})
                              << "select 1 -- :a\n/* :a /* :a */ :a */ , 1";
    QTest::newRow("dollar body") << "select $f$ :a $f$, :A" << p({{"a", 1}})
                                 << "select $f$ :a $f$, 1";
    // Inside an E'' string the backslash escapes the quote, so the string runs on past \' and its
    // :a is left alone.
    QTest::newRow("escape string")
        << "select E'\\' :a', :a" << p({{"a", 2}}) << "select E'\\' :a', 2";
    // The negative value is wrapped in parentheses, since "x--5" would start a line comment.
    QTest::newRow("negative after minus") << "select x-:n" << p({{"n", -5}}) << "select x-(-5)";
    QTest::newRow("decimal") << "select :f" << p({{"f", 12.5}}) << "select 12.5";
    QTest::newRow("date and time")
        << "select :d, :t"
        << p({{"d", QDate(2024, 3, 5)}, {"t", QDateTime(QDate(2024, 3, 5), QTime(8, 30, 1))}})
        << "select '2024-03-05', '2024-03-05 08:30:01'";
    // A null QVariant becomes NULL, and an empty QString becomes two quotes.
    QTest::newRow("null and empty text")
        << "select :n, :e" << p({{"n", QVariant()}, {"e", QString()}}) << "select NULL, ''";
    // Backslashes are copied as they are, not doubled.
    QTest::newRow("backslash stays")
        << "select :s" << p({{"s", "C:\\dir\\"}}) << "select 'C:\\dir\\'";
}

void TestDataset::parametersExpand() {
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QString, expanded);
    // No connection is needed, because expandedSql works on a dataset that is never opened.
    Dataset ds;
    ds.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) ds.setParam(it.key(), it.value());
    QCOMPARE(ds.expandedSql(), expanded);
}

// A parameter left without a value makes open throw and leaves the dataset closed.
void TestDataset::parameterWithoutValueIsAnError() {
    Dataset ds(m_conn.get());
    ds.setSql(QStringLiteral("select * from t_journal where id = :id"));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
    QVERIFY(!ds.isOpen());
}

void TestDataset::quoteInParameterChangesNothing() {
    const QString nasty = QStringLiteral("x'); delete from t_journal; select ('\\");
    Dataset ds(m_conn.get());
    ds.setSql(QStringLiteral(
        "select :v as v, count(*) as c, :d::date as d from t_journal where note <> :v"));
    ds.setParam(QStringLiteral("v"), nasty);
    ds.setParam(QStringLiteral("d"), QDate(2024, 2, 29));
    ds.open();
    QCOMPARE(ds.field(QStringLiteral("v")).asString(), nasty);
    // The notes of rows 3 and 8 are null and never compare unequal, so six of the eight rows
    // count.
    QCOMPARE(ds.field(QStringLiteral("c")).asInteger(), 6);
    QCOMPARE(ds.field(QStringLiteral("d")).asDate(), QDate(2024, 2, 29));
    // The table still holds its eight rows.
    QCOMPARE(m_db->count(QStringLiteral("from t_journal")), 8);
}

// Own database, since the statements change rows.
void TestDataset::severalStatementsOpen() {
    TestDb db;
    db.exec(QString::fromUtf8(kJournal));
    odbc::Connection c;
    c.open(db.connectionString());
    Dataset ds(&c);
    ds.setSql(
        QStringLiteral("update t_journal set cnt = 99 where id = 1; "
                       "select count(*) as n, max(cnt) as m from t_journal; "
                       "delete from t_journal where id = 8; select 'second' as s"));
    // Every statement runs, in order, and the dataset shows the first result. Count 8 and max 99
    // are taken after the update but before the delete. The final select adds no fields.
    ds.open();
    QCOMPARE(ds.fieldCount(), 2);
    QCOMPARE(ds.field(QStringLiteral("n")).asInteger(), 8);
    QCOMPARE(ds.field(QStringLiteral("m")).asString(), QStringLiteral("99"));
    QCOMPARE(db.count(QStringLiteral("from t_journal")), 7);
}

// The first select succeeds, but the insert repeats primary key 1 and fails with SQLSTATE 23505,
// unique violation. Open must throw, leave the dataset closed and emit no reset. The delete of id
// 8 must not persist, so the table still has eight rows.
void TestDataset::laterStatementFailureFailsOpen() {
    TestDb db;
    db.exec(QString::fromUtf8(kJournal));
    odbc::Connection c;
    c.open(db.connectionString());
    Dataset ds(&c);
    // Counts reset signals; a failed open must emit none.
    QSignalSpy resets(&ds, &Dataset::reset);
    ds.setSql(
        QStringLiteral("select count(*) from t_journal; delete from t_journal where id = 8; "
                       "insert into t_journal(id) values (1)"));
    try {
        ds.open();
        QFAIL("open hid the failure of a later statement");
    } catch (const DbError& e) {
        QCOMPARE(e.sqlState(), QStringLiteral("23505"));
    }
    QVERIFY(!ds.isOpen());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(db.count(QStringLiteral("from t_journal")), 8);
}

// Rows cover the client-side filter language. like is case-insensitive, '*' works as '%', like
// without a wildcard is whole-value equality, and "and" binds tighter than "or". Ё and Е are
// distinct letters here, so 'Ё%' finds Ёлка (6) but not Ель (7).
void TestDataset::filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("starts with, any case") << "marka like 'шв%'" << QList<int>{1, 2};
    QTest::newRow("contains") << "marka like '%м1%'" << QList<int>{4};
    QTest::newRow("star wildcard") << "marka like 'болт*'" << QList<int>{3, 4};
    QTest::newRow("ends with") << "marka like '%КА'" << QList<int>{6};
    QTest::newRow("inner wildcard") << "marka like 'z%c'" << QList<int>{5};
    QTest::newRow("no wildcard is equality") << "marka like 'ель'" << QList<int>{7};
    // cnt>0 gives 1, 4, 5, 8 and reserve>0 gives 3, 4, 8, so together 1, 3, 4, 5, 8.
    QTest::newRow("or of numbers") << "cnt>0 or reserve>0" << QList<int>{1, 3, 4, 5, 8};
    // Read as (cnt>0 and s_nom like 'К%') or marka like 'Ё%': the first part gives 4 and 5, the
    // second adds 6.
    QTest::newRow("and binds tighter")
        << "cnt>0 and s_nom like 'К%' or marka like 'Ё%'" << QList<int>{4, 5, 6};
    QTest::newRow("parentheses") << "cnt>0 and (s_nom like 'К%' or marka like 'Ё%')"
                                 << QList<int>{4, 5};
    // not (cnt>0) gives 2, 3, 6, 7, and reserve=0 drops 3, whose reserve is 2.
    QTest::newRow("not") << "not (cnt>0) and reserve=0" << QList<int>{2, 6, 7};
    QTest::newRow("quote in value") << "note='O''Brien'" << QList<int>{1};
    QTest::newRow("quote in pattern") << "note like 'o''b%'" << QList<int>{1};
    // A null note neither equals nor differs from a value, so rows 3 and 8 drop out along with 2.
    QTest::newRow("not equal with quote; nulls never match")
        << "note<>'a''b'" << QList<int>{1, 4, 5, 6, 7};
    // What a search box sends for the typed text  x' or '1'='1  once its quotes are doubled.
    QTest::newRow("quoted attempt does not widen")
        << "note like 'x'' or ''1''=''1%'" << QList<int>{};
    QTest::newRow("percent in data") << "note like '100%'" << QList<int>{7};
    QTest::newRow("key") << "id=5" << QList<int>{5};
    QTest::newRow("not equal and less") << "id != 1 and id<3" << QList<int>{2};
    QTest::newRow("literal first") << "3 > id" << QList<int>{1, 2};
    QTest::newRow("negative number") << "cnt > -1 and id <= 2" << QList<int>{1, 2};
    // The quoted '1,2' is read as 1.2, so the 1.25 of row 5 passes.
    QTest::newRow("decimal with comma") << "cnt>'1,2'" << QList<int>{1, 4, 5, 8};
    QTest::newRow("date as typed") << "d_date='05.03.2024'" << QList<int>{1, 7, 8};
    QTest::newRow("date ISO") << "d_date>='2024-03-07'" << QList<int>{3, 4};
    // Row 7, at exactly 09:00, is not less, and the null time of row 3 is left out.
    QTest::newRow("timestamp") << "d_time<'2024-03-05 09:00:00'" << QList<int>{1, 5, 6};
    QTest::newRow("flag set") << "accept=1" << QList<int>{1, 3, 5, 7};
    // The null flag of row 8 is neither set nor clear.
    QTest::newRow("flag clear") << "accept=false" << QList<int>{2, 4, 6};
    QTest::newRow("is null") << "accept is null" << QList<int>{8};
    // Unlike SQL, comparing with null here finds the null row.
    QTest::newRow("equals null") << "marka = null" << QList<int>{8};
    QTest::newRow("is not null") << "marka is not null and id>6" << QList<int>{7};
    QTest::newRow("keywords in capitals") << "MARKA LIKE 'ШВ%' AND ID=1" << QList<int>{1};
    // Two columns are compared on each row: both are 0 in rows 2, 6 and 7, and both are 5 in row
    // 4.
    QTest::newRow("two fields") << "cnt = reserve" << QList<int>{2, 4, 6, 7};
    QTest::newRow("empty filter") << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
}

void TestDataset::filter() {
    QFETCH(QString, filter);
    QFETCH(QList<int>, ids);
    auto ds = openJournal();
    ds->setFilter(filter);
    ds->setFiltered(true);
    QCOMPARE(visibleIds(*ds), ids);
    // After filtering, the cursor is on record 1, or on 0 when nothing is left.
    QCOMPARE(ds->recNo(), ids.isEmpty() ? 0 : 1);
}

// Each text must be refused for broken syntax, an unknown field, or a literal that cannot be
// compared with the field's type. The raw quote row differs from "quote in value" only in that its
// quote is not doubled, so the string ends after O.
void TestDataset::badFilterKeepsPrevious_data() {
    QTest::addColumn<QString>("filter");
    QTest::newRow("unfinished like") << "marka like";
    QTest::newRow("unclosed quote") << "marka like 'ab%";
    QTest::newRow("raw quote typed into a search box") << "marka like 'O'Brien%'";
    QTest::newRow("unknown field") << "nofield = 1";
    QTest::newRow("text against a number") << "cnt > 'abc'";
    QTest::newRow("date against a number") << "d_date > 5";
    QTest::newRow("missing parenthesis") << "(id = 1 or id = 2";
    QTest::newRow("dangling or") << "id = 1 or";
}

void TestDataset::badFilterKeepsPrevious() {
    QFETCH(QString, filter);
    auto ds = openJournal();
    ds->setFilter(QStringLiteral("id=5"));
    ds->setFiltered(true);
    // The bad text is refused at setFilter, because the dataset is open.
    QVERIFY_THROWS_EXCEPTION(DbError, ds->setFilter(filter));
    // The previous filter text and its rows stay in force.
    QCOMPARE(ds->filter(), QStringLiteral("id=5"));
    QCOMPARE(visibleIds(*ds), QList<int>{5});
}

void TestDataset::filterOffShowsAllAndSignals() {
    auto ds = openJournal();
    QSignalSpy before(ds.get(), &Dataset::aboutToReset);
    QSignalSpy after(ds.get(), &Dataset::reset);
    // While filtering is off, setting the text changes nothing visible and emits nothing.
    ds->setFilter(QStringLiteral("s_nom like 'м%'"));
    QCOMPARE(ds->recordCount(), 8);  // the text alone filters nothing
    ds->setFiltered(true);
    QCOMPARE(visibleIds(*ds), (QList<int>{1, 2}));
    ds->setFilter(QStringLiteral("s_nom like 'мет%'"));  // typing on with filtering on
    QCOMPARE(visibleIds(*ds), (QList<int>{1, 2}));
    ds->setFiltered(false);
    QCOMPARE(ds->recordCount(), 8);
    // Three resets, each signalled by both aboutToReset and reset: turning filtering on, changing
    // the text while it is on, and turning it off.
    QCOMPARE(before.count(), 3);
    QCOMPARE(after.count(), 3);
}

void TestDataset::sort_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QList<int>>("ids");
    // By code point "Болт" < "Ёлка" would fail (Ё is U+0401) and "Болт М8" < "болт М10".
    QTest::newRow("Russian collation") << "marka" << QList<int>{8, 4, 3, 6, 7, 1, 2, 5};
    // Descending reverses the order and puts the null last.
    QTest::newRow("descending, nulls last") << "marka DESC" << QList<int>{5, 2, 1, 7, 6, 3, 4, 8};
    // Records with equal keys keep their fetched order by id: 3 before 4, 1 before 2, 7 before 8.
    QTest::newRow("ties keep fetched order") << "s_nom ASC" << QList<int>{6, 5, 3, 4, 1, 2, 7, 8};
    // Ties keep fetched order when descending too. Only the groups are reversed, and the null
    // s_nom of row 6 comes last.
    QTest::newRow("ties descending") << "s_nom desc" << QList<int>{7, 8, 1, 2, 3, 4, 5, 6};
    QTest::newRow("two keys") << "s_nom ASC, marka DESC" << QList<int>{6, 5, 3, 4, 2, 1, 7, 8};
    // Four rows have cnt 0, and d_date descending orders them 3, 2, 7, 6. Then cnt 1.25, 2, 5 and
    // 10.5 give 5, 8, 4, 1.
    QTest::newRow("decimal then date") << "cnt, d_date desc" << QList<int>{3, 2, 7, 6, 5, 8, 4, 1};
    // Latest time first; the null time of row 3 comes last.
    QTest::newRow("timestamp") << "d_time desc" << QList<int>{4, 2, 8, 7, 1, 6, 5, 3};
}

void TestDataset::sort() {
    QFETCH(QString, sort);
    QFETCH(QList<int>, ids);
    auto ds = openJournal();
    ds->setSort(sort);
    // sort() returns the text as it was set.
    QCOMPARE(ds->sort(), sort);
    QCOMPARE(visibleIds(*ds), ids);
}

void TestDataset::sortToggleKeepsCurrentRecordAndTies() {
    auto ds = openJournal();
    // Makes id 4 the current record before sorting.
    QVERIFY(ds->locate(QStringLiteral("id"), 4));
    // What a title click does: DESC when the current text has none, else ASC.
    ds->setSort(QStringLiteral("s_nom DESC, marka ASC"));
    // Прочее comes first, with the null marka of 8 ahead of Ель, then Металл, Крепёж, Краска, and
    // the null s_nom of 6 last. id 4 stays current, and its record number follows it to 5.
    QCOMPARE(visibleIds(*ds), (QList<int>{8, 7, 1, 2, 4, 3, 5, 6}));
    QCOMPARE(ds->field(QStringLiteral("id")).asInteger(), 4);
    QCOMPARE(ds->recNo(), 5);
    ds->setSort(QStringLiteral("s_nom ASC, marka ASC"));
    QCOMPARE(visibleIds(*ds), (QList<int>{6, 5, 4, 3, 1, 2, 8, 7}));
    QCOMPARE(ds->field(QStringLiteral("id")).asInteger(), 4);
    // Filtering a sorted dataset keeps the sort.
    ds->setFilter(QStringLiteral("s_nom like 'К%'"));
    ds->setFiltered(true);
    // The filter keeps only the Краска and Крепёж rows, still in the ascending sort: 5, then 4
    // before 3.
    QCOMPARE(visibleIds(*ds), (QList<int>{5, 4, 3}));
    ds->setSort(QString());
    // An empty sort text returns to fetched order.
    QCOMPARE(visibleIds(*ds), (QList<int>{3, 4, 5}));
    // An unknown field or direction is refused, leaving the earlier empty sort.
    QVERIFY_THROWS_EXCEPTION(DbError, ds->setSort(QStringLiteral("nofield DESC")));
    QVERIFY_THROWS_EXCEPTION(DbError, ds->setSort(QStringLiteral("marka DOWN")));
    QCOMPARE(ds->sort(), QString());
}

void TestDataset::filterAndSortSetWhileClosedApplyAtOpen() {
    Dataset ds(m_conn.get());
    ds.setSql(QStringLiteral("select * from t_journal"));
    ds.setSort(QStringLiteral("id desc"));
    ds.setFilter(QStringLiteral("cnt_done>0"));  // kept while closed, checked when used
    ds.setFilter(QStringLiteral("reserve>0"));
    // Nothing is checked until open.
    ds.setFiltered(true);
    ds.open();
    // reserve>0 keeps 3, 4 and 8, shown in descending id order.
    QCOMPARE(visibleIds(ds), (QList<int>{8, 4, 3}));
    ds.close();
    ds.setFilter(QStringLiteral("cnt_done>0"));
    // The stored filter names no column of the journal, so open fails and the dataset stays
    // closed.
    QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
    QVERIFY(!ds.isOpen());
}

// A freshly opened dataset is on record 1 with bof set. eof turns true once next moves past the
// last record, while recNo stays 8.
void TestDataset::cursorMovesAndLocate() {
    auto ds = openJournal();
    QSignalSpy moved(ds.get(), &Dataset::currentChanged);
    QVERIFY(ds->bof());
    QVERIFY(!ds->eof());
    QList<int> walked;
    for (ds->first(); !ds->eof(); ds->next())
        walked << int(ds->field(QStringLiteral("id")).asInteger());
    QCOMPARE(walked, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(ds->recNo(), 8);
    ds->first();
    // prior on the first record stays there and sets bof.
    ds->prior();
    QVERIFY(ds->bof());
    QCOMPARE(ds->recNo(), 1);
    // locate compares exactly, unlike like in filters. A change of case finds nothing, and the
    // cursor stays on record 4.
    QVERIFY(ds->locate(QStringLiteral("marka"), QStringLiteral("болт М10")));
    QCOMPARE(ds->recNo(), 4);
    QVERIFY(!ds->locate(QStringLiteral("marka"), QStringLiteral("БОЛТ М10")));  // case counts
    QCOMPARE(ds->recNo(), 4);
    // locate also takes dates, decimals and a null QVariant; the null finds the null marka of
    // record 8.
    QVERIFY(ds->locate(QStringLiteral("d_date"), QDate(2024, 2, 29)));
    QCOMPARE(ds->recNo(), 6);
    QVERIFY(ds->locate(QStringLiteral("cnt"), 1.25));
    QCOMPARE(ds->recNo(), 5);
    QVERIFY(ds->locate(QStringLiteral("marka"), QVariant()));
    QCOMPARE(ds->recNo(), 8);
    // setRecNo clamps to the range 1 to recordCount: 100 gives 8 and -3 gives 1.
    ds->setRecNo(100);
    QCOMPARE(ds->recNo(), 8);
    ds->setRecNo(-3);
    QCOMPARE(ds->recNo(), 1);
    // The last currentChanged signal carries the new record number, 1.
    QCOMPARE(moved.last().first().toInt(), 1);
    ds->close();
    // A closed dataset reports record 0, and reading a field from it throws.
    QCOMPARE(ds->recNo(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, ds->field(QStringLiteral("id")));
}

// The dataset is reopened after rows are deleted, and the remembered number 8 clamps to the 7
// records left.
void TestDataset::recNoRestoreAfterDeletingLastRow() {
    TestDb db;
    db.exec(QString::fromUtf8(kJournal));
    odbc::Connection c;
    c.open(db.connectionString());
    Dataset ds(&c);
    ds.setSql(QStringLiteral("select * from t_journal order by id"));
    ds.open();
    ds.last();
    const int rec = ds.recNo();
    QCOMPARE(rec, 8);
    // The delete goes through the other connection, so the dataset sees it only after reopening.
    db.exec(QStringLiteral("delete from t_journal where id = 8"));
    ds.close();
    ds.open();
    ds.setRecNo(rec);
    QCOMPARE(ds.recNo(), 7);
    QCOMPARE(ds.field(QStringLiteral("id")).asInteger(), 7);

    // With every row gone, setRecNo leaves 0, and bof and eof are both true. A field then reads as
    // null instead of throwing as it does on a closed dataset.
    db.exec(QStringLiteral("delete from t_journal"));
    ds.close();
    ds.open();
    ds.setRecNo(rec);
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.bof() && ds.eof());
    QVERIFY(ds.field(QStringLiteral("id")).isNull());
}

// Builds main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
