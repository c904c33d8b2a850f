#pragma once

#include <QString>

// A fresh database for one test, cloned from the template that the test script loaded with the
// schema and the demo plant; dropped again when the object goes. Its helpers talk to the server
// through libpq, not through the client's data layer, so checks do not trust the code under test.
class TestDb {
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const QString& name() const { return m_name; }
    static int port();

    // The login's driver-string form for this database (the client's own option set).
    QString connectionString(const QString& login = QStringLiteral("sys"),
                             const QString& password = QStringLiteral("plumvex")) const;

    // An ODBC data source of the same name as this database, in an odbc.ini of this test
    // process (ODBCINI points there; the file goes when the process ends), so the login's
    // data-source form reaches this database.
    QString dataSource() const;

    // Runs SQL as the owner of the plant's objects (orvel_owner), the way the schema itself is
    // loaded; a failure ends the test with the server's message.
    void exec(const QString& sql) const;
    // First column of the first row as text; empty for NULL or no row.
    QString scalar(const QString& sql) const;
    int count(const QString& sqlFromWhere) const;  // select count(*) <sqlFromWhere>

    // `sql` run with the stock table's 0 <= reserve <= count check dropped first, for this test's
    // database alone: books kept before the check could hold such rows, and the code that
    // still guards against them is tested on them.
    static QString withoutStockCheck(const QString& sql);

private:
    QString m_name;
};
