#include "common/TestDb.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <memory>

#include "data/ConnectionStrings.h"

namespace {

QString templateName() {
    const QByteArray t = qgetenv("ORVEL_TEST_TEMPLATE");
    return t.isEmpty() ? QStringLiteral("orvel_template") : QString::fromUtf8(t);
}

// The server's own administration: the superuser through the unix socket of the test server
// (trusted there), never one of the plant's logins. The fixture's SQL acts as the owner of the
// plant's objects, so that it may change the schema as a test needs and what it creates
// belongs to the owner like everything else.
enum class As { Superuser, Owner };

QByteArray socketFolder() {
    const QByteArray s = qgetenv("ORVEL_TEST_PGSOCKET");
    if (s.isEmpty())
        qFatal("ORVEL_TEST_PGSOCKET is not set: run the tests through scripts/test.sh");
    return s;
}

struct PgConn {
    PGconn* conn = nullptr;
    PgConn(const QString& db, As as) {
        const QByteArray info =
            QStringLiteral("host=%1 port=%2 dbname=%3 user=postgres options='%4'")
                .arg(QString::fromLocal8Bit(socketFolder()))
                .arg(TestDb::port())
                .arg(db, as == As::Owner
                             ? QStringLiteral("-c client_min_messages=warning -c role=orvel_owner")
                             : QStringLiteral("-c client_min_messages=warning"))
                .toUtf8();
        conn = PQconnectdb(info.constData());
        if (PQstatus(conn) != CONNECTION_OK)
            qFatal("test database server not reachable: %s", PQerrorMessage(conn));
    }
    ~PgConn() { PQfinish(conn); }

    // Returns the result; a failure throws with the server's message (exec and scalar turn it
    // into a failure of the running test).
    std::unique_ptr<PGresult, void (*)(PGresult*)> run(const QString& sql) const {
        PGresult* r = PQexec(conn, sql.toUtf8().constData());
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            QString msg = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            throw std::runtime_error(("SQL failed: " + msg + " in: " + sql).toStdString());
        }
        return {r, PQclear};
    }
};

}  // namespace

int TestDb::port() {
    bool ok = false;
    const int p = qEnvironmentVariableIntValue("ORVEL_TEST_PGPORT", &ok);
    if (!ok) qFatal("ORVEL_TEST_PGPORT is not set: run the tests through scripts/test.sh");
    return p;
}

TestDb::TestDb() {
    static int counter = 0;
    m_name = QStringLiteral("t_%1_%2").arg(::getpid()).arg(++counter);
    PgConn admin(QStringLiteral("postgres"), As::Superuser);
    // Cloning is refused while another session sits in the template for a moment; try again.
    for (int attempt = 1;; ++attempt) {
        try {
            admin.run(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 OWNER orvel_owner")
                          .arg(m_name, templateName()));
            break;
        } catch (const std::exception& e) {
            if (attempt == 20 || !QByteArray(e.what()).contains("being accessed by other users"))
                throw;
            QThread::msleep(250);
        }
    }
    // Settings of a database are not copied with it.
    admin.run(QStringLiteral("ALTER DATABASE %1 SET DateStyle = 'ISO, DMY'").arg(m_name));
}

TestDb::~TestDb() {
    try {
        PgConn admin(QStringLiteral("postgres"), As::Superuser);
        admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

QString TestDb::connectionString(const QString& login, const QString& password) const {
    return connstr::driver(QStringLiteral("127.0.0.1"), m_name, login, password, port());
}

namespace {

// The odbc.ini of this test process; removed when the process ends.
struct OdbcIni {
    QString path = QDir::temp().filePath(QStringLiteral("orvel-odbc-%1.ini").arg(::getpid()));
    ~OdbcIni() { QFile::remove(path); }
};

}  // namespace

QString TestDb::withoutStockCheck(const QString& sql) {
    return QStringLiteral(
               "alter table stk_stocks.stock drop constraint stock_reserve_within_count;") +
           sql;
}

QString TestDb::dataSource() const {
    static const OdbcIni processIni;
    const QString& file = processIni.path;
    qputenv("ODBCINI", file.toLocal8Bit());
    QFile ini(file);
    if (!ini.open(QIODevice::Append | QIODevice::Text)) qFatal("cannot write %s", qPrintable(file));
    QTextStream out(&ini);
    out << '[' << m_name
        << "]\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1\nPort = " << port()
        << "\nDatabase = " << m_name
        << "\nBoolsAsChar = 1\nMaxVarcharSize = 255\nMaxLongVarcharSize = 8190\n"
           "TextAsLongVarchar = 1\nUseDeclareFetch = 0\nUseServerSidePrepare = 1\n\n";
    return m_name;
}

void TestDb::exec(const QString& sql) const {
    try {
        PgConn(m_name, As::Owner).run(sql);
    } catch (const std::exception& e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
        throw;
    }
}

QString TestDb::scalar(const QString& sql) const {
    try {
        auto r = PgConn(m_name, As::Owner).run(sql);
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return QString();
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    } catch (const std::exception& e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
        throw;
    }
}

int TestDb::count(const QString& sqlFromWhere) const {
    return scalar(QStringLiteral("select count(*) ") + sqlFromWhere).toInt();
}
