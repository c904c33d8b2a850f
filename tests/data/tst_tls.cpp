// Encrypted connections: a server of its own that takes TLS only (tls_server.sh), reached by the
// login through data sources written the way IT writes them into odbc.ini, and through the
// driver form the plants start the client with.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "app/Endpoint.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/Termination.h"
#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/ConnectionStrings.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/Rows.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

class TestTls : public WindowTest {
    Q_OBJECT

    QTemporaryDir m_dir;  // the server, its certificates, the home folder and odbc.ini
    QString m_script;
    int m_port = 0;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString cert(const QString& name) const {
        return name.isEmpty() ? QString() : path(QStringLiteral("tls/certs/%1.crt").arg(name));
    }
    QString homeRoot() const { return path(QStringLiteral("home/.postgresql/root.crt")); }

    // `rootCert` is the CA certificate (by its name in tls/certs, or none) that libpq finds in
    // the home folder, where it looks when the data source names none.
    void putHomeRoot(const QString& rootCert) {
        QFile::remove(homeRoot());
        if (!rootCert.isEmpty()) QVERIFY(QFile::copy(cert(rootCert), homeRoot()));
    }

    // A data source on the TLS server with the given odbc.ini lines ($CERTS standing for the
    // folder of the certificates; the server is 127.0.0.1 unless they name one); returns its
    // name.
    QString dataSource(QString settings) {
        static int counter = 0;
        const QString name = QStringLiteral("tls_%1").arg(++counter);
        settings.replace(QLatin1String("$CERTS"), path(QStringLiteral("tls/certs")));
        if (!settings.contains(QLatin1String("Servername")))
            settings += QStringLiteral("\nServername = 127.0.0.1");
        QFile ini(path(QStringLiteral("odbc.ini")));
        if (!ini.open(QIODevice::Append | QIODevice::Text)) qFatal("cannot write odbc.ini");
        QTextStream(&ini) << '[' << name << "]\nDriver = PostgreSQL Unicode\nPort = " << m_port
                          << "\nDatabase = postgres\nBoolsAsChar = 1\n"
                          << settings << "\n\n";
        return name;
    }

    // Whether the data module's connection is encrypted, as the server sees it.
    static bool encrypted() {
        return Rows::select(DataModule6->ADO_DB,
                            QStringLiteral("select ssl from pg_stat_ssl where pid = "
                                           "pg_backend_pid()"))
            .flag(0, QStringLiteral("ssl"));
    }

    // Opens the data module's connection as the login does. Passes when it connects and
    // `refusal` is empty, or when it is refused and the driver's message holds `refusal` (in
    // which $HOME stands for the home folder).
    void connectsOrRefuses(const QString& connectionString, QString refusal) const {
        refusal.replace(QLatin1String("$HOME"), path(QStringLiteral("home")));
        try {
            DataModule6->reconnect(connectionString);
            QVERIFY2(refusal.isEmpty(), "connected");
        } catch (const DbError& e) {
            QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
        }
    }

    void logInWithPresetCode() {
        type(Form23, "Edit1", QString());
        type(Form23, "Edit2", TForm23::presetCode);
        click(Form23, "Button1");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The server's own system user walks through this folder to its cluster.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadGroup |
                                                        QFile::ExeGroup | QFile::ReadOther |
                                                        QFile::ExeOther));
        // libpq reads ~/.postgresql: the developer's own home is neither read nor written.
        QVERIFY(QDir().mkpath(path(QStringLiteral("home/.postgresql"))));
        qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
        qunsetenv("PGSSLROOTCERT");
        qputenv("ODBCINI", path(QStringLiteral("odbc.ini")).toLocal8Bit());

        const QString root = qEnvironmentVariable("ORVEL_ROOT");
        QVERIFY2(!root.isEmpty(), "ORVEL_ROOT is not set: run the tests through scripts/test.sh");
        m_script = root + QStringLiteral("/tests/data/tls_server.sh");
        QProcess server;
        server.start(QStringLiteral("bash"),
                     {m_script, QStringLiteral("start"), path(QStringLiteral("tls")),
                      QString::number(::getpid())});
        QVERIFY(server.waitForFinished(120000));
        QVERIFY2(server.exitCode() == 0, server.readAllStandardError().constData());
        m_port = server.readAllStandardOutput().trimmed().toInt();
        QVERIFY(m_port > 0);

        termination::setHandler([] {});
        Messages::setResponder([this](const MessageRecord& m) {
            m_boxes << m;
            return QMessageBox::Ok;
        });
        FormBase::setModalHook([this](FormBase* w) {
            m_shown << w;
            return int(QDialog::Rejected);
        });
        // The windows are built on a verified connection, as the login builds them at a plant.
        setArgumentsForTests({dataSource(
            QStringLiteral("SSLmode = verify-full\npqopt = sslrootcert=$CERTS/ca.crt"))});
        createForms();
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(DataModule6->ADO_DB.isOpen());
    }

    void cleanupTestCase() {
        if (DataModule6) DataModule6->ADO_DB.close();
        if (!m_script.isEmpty())
            QProcess::execute(QStringLiteral("bash"),
                              {m_script, QStringLiteral("stop"), path(QStringLiteral("tls"))});
    }

    void init() {
        termination::reset();
        m_boxes.clear();
        m_shown.clear();
    }

    // What the login makes of each data source; `refusal` holds the words the driver gives
    // for a refused connection (the user is told only where it failed), empty where it
    // connects.
    void loginThroughDataSource_data() {
        QTest::addColumn<QString>("settings");  // the data source's lines in odbc.ini
        QTest::addColumn<QString>("homeRoot");  // the CA in ~/.postgresql/root.crt
        QTest::addColumn<QString>("refusal");
        const QString verified = QStringLiteral("SSLmode = verify-full\n");
        QTest::newRow("verified, root named by the data source")
            << verified + "pqopt = sslrootcert=$CERTS/ca.crt"
            << ""
            << "";
        QTest::newRow("verified, root in the home folder") << verified << "ca"
                                                           << "";
        QTest::newRow("verified, the named root wins over the home folder's")
            << verified + "pqopt = sslrootcert=$CERTS/other-ca.crt"
            << "ca"
            << "certificate verify failed";
        QTest::newRow("verified, no root certificate")
            << verified << ""
            << "root certificate file \"$HOME/.postgresql/root.crt\" does not exist";
        QTest::newRow("verified, root of another CA")
            << verified + "pqopt = sslrootcert=$CERTS/other-ca.crt"
            << ""
            << "certificate verify failed";
        // The certificate is good for 127.0.0.1 and localhost, reached here under another name.
        QTest::newRow("verified, certificate issued for another name")
            << verified +
                   "Servername = plant-db.invalid\n"
                   "pqopt = sslrootcert=$CERTS/ca.crt hostaddr=127.0.0.1"
            << ""
            << "does not match host name \"plant-db.invalid\"";
        QTest::newRow("unencrypted, refused by the server") << "SSLmode = disable"
                                                            << "ca"
                                                            << "no encryption";
    }
    void loginThroughDataSource() {
        QFETCH(QString, settings);
        QFETCH(QString, homeRoot);
        QFETCH(QString, refusal);
        putHomeRoot(homeRoot);
        const QString source = dataSource(settings);
        setArgumentsForTests({source});

        logInWithPresetCode();
        if (refusal.isEmpty()) {
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
            QCOMPARE(m_shown, QList<FormBase*>{Form1});
            QVERIFY(encrypted());
            return;
        }
        // The login's own message, as for any connection that fails; the main window never
        // opens and the program ends.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_boxes[0].text,
                 QStringLiteral("Подключение к БД отсутсвует (Data Source: %1)").arg(source));
        QVERIFY(m_shown.isEmpty());
        QVERIFY(termination::requested());
        QVERIFY(!DataModule6->ADO_DB.isOpen());
        // The driver's words (what isql prints for the data source) say what is wrong.
        connectsOrRefuses(
            connstr::dataSource(source, TForm23::builtInLogin, TForm23::builtInPassword), refusal);
    }

    // The driver form asks for `allow`: TLS only where the server insists on it, and a root
    // certificate in the home folder is checked only then. A server that also serves in clear
    // (as one put in between would) gets the session in clear, whatever the certificate.
    void driverForm_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("homeRoot");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("server insists on TLS") << "postgres"
                                               << "" << true << "";
        QTest::newRow("server offers both") << "either"
                                            << "ca" << false << "";
        QTest::newRow("server insists, root of another CA")
            << "postgres"
            << "other-ca" << false << "certificate verify failed";
        QTest::newRow("server offers both, root of another CA") << "either"
                                                                << "other-ca" << false << "";
    }
    void driverForm() {
        QFETCH(QString, database);
        QFETCH(QString, homeRoot);
        QFETCH(bool, encrypted);
        QFETCH(QString, refusal);
        putHomeRoot(homeRoot);
        const QString connection =
            connstr::driver(QStringLiteral("127.0.0.1"), database, TForm23::builtInLogin,
                            TForm23::builtInPassword, m_port);
        connectsOrRefuses(connection, refusal);
        if (!QTest::currentTestFailed() && refusal.isEmpty())
            QCOMPARE(this->encrypted(), encrypted);
    }
};

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
