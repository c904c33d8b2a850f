// A lost link to the server, cut at the moments that matter: before COMMIT, during COMMIT with
// the server committing or not, while the program sits idle, and with the server gone; or gone
// silent, so that no answer ever comes. The client must tell the truth about each action, in
// bounded time, and work again at the next one.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include "app/Endpoint.h"
#include "app/Termination.h"
#include "app/VersionCheck.h"
#include "app/forms.h"
#include "common/LinkCutter.h"
#include "common/TestDb.h"
#include "data/BackgroundLoad.h"
#include "data/Command.h"
#include "data/ConnectionStrings.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
#include "reference/departments.h"
#include "ui/FormBase.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

class TestConnectionLoss : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commitWithLinkCut_data();
    void commitWithLinkCut();
    void lostBeforeCommitIsNotSaved();
    void lostWhileIdleNextActionWorks();
    void readThatWritesIsNotRunAgain();
    void serverStoppedThenBack();
    void versionCheckSpeaksOnceWhileDown();

    void silentLink_data();
    void silentLink();
    void listWindowReadGoesSilent();
    void answerLimitSetting_data();
    void answerLimitSetting();
    void keepalives_data();
    void keepalives();

private:
    // The login's option set, through the link cutter.
    QString viaCutter() const {
        return connstr::driver(QStringLiteral("127.0.0.1"), m_db->name(), QStringLiteral("sys"),
                               QStringLiteral("plumvex"), m_cutter->port());
    }
    int requests() const { return m_db->count(QStringLiteral("from t_request")); }
    // One user action as the windows write it: a request line in one transaction, then the
    // list read again as after every successful write.
    void addRequest(int id) {
        Transaction t(m_conn);
        Command insert(&m_conn);
        insert.setCommandText(QStringLiteral("insert into t_request values (%1)").arg(id));
        insert.execute();
        t.commit();
        m_list->close();
        m_list->open();
    }

    // The data layer as the program has it, through the link cutter: the windows' tests.
    void createWindows() {
        if (DataModule6) return;
        termination::setHandler([] {});
        FormBase::setModalHook([](FormBase*) { return int(QDialog::Rejected); });
        setArgumentsForTests({m_db->dataSource()});
        createForms();
    }
    // A data source for this test's database with more keys, beside the one TestDb writes.
    QString dataSourceWith(const QString& name, const QString& keys) const {
        m_db->dataSource();  // points ODBCINI at the test's own file
        QFile ini(qEnvironmentVariable("ODBCINI"));
        if (!ini.open(QIODevice::Append | QIODevice::Text)) qFatal("cannot write odbc.ini");
        QTextStream(&ini) << '[' << name
                          << "]\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1\nPort = "
                          << TestDb::port() << "\nDatabase = " << m_db->name() << '\n'
                          << keys << "\n\n";
        return name;
    }
    // A short answer limit, set as IT would in the environment, for a link opened after it.
    static constexpr int kLimitSeconds = 2;
    void setShortLimit() { qputenv("ORVEL_ANSWER_TIMEOUT", QByteArray::number(kLimitSeconds)); }

    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<LinkCutter> m_cutter;
    odbc::Connection m_conn;
    std::unique_ptr<Dataset> m_list;
    QList<MessageRecord> m_boxes;
};

void TestConnectionLoss::init() {
    qunsetenv("ORVEL_ANSWER_TIMEOUT");
    m_db = std::make_unique<TestDb>();
    m_db->exec(QStringLiteral("create table t_request(id int primary key)"));
    m_cutter = std::make_unique<LinkCutter>(TestDb::port());
    m_conn.open(viaCutter());
    m_list = std::make_unique<Dataset>(&m_conn);
    m_list->setSql(QStringLiteral("select id from t_request order by id"));
    m_list->open();
    m_boxes.clear();
    Messages::setResponder([this](const MessageRecord& r) {
        m_boxes << r;
        return QMessageBox::Ok;
    });
}

void TestConnectionLoss::cleanup() {
    qunsetenv("ORVEL_ANSWER_TIMEOUT");
    Messages::setResponder({});
    m_list.reset();
    m_conn.close();
    m_cutter.reset();
    m_db.reset();
}

void TestConnectionLoss::commitWithLinkCut_data() {
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("serverBack");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("boxCaption");

    // The server committed, its answer never came: the change is there, once, and the list shows
    // it as after any successful write.
    QTest::newRow("server committed, answer lost")
        << int(LinkCutter::AtCommit::AfterServer) << true << 1 << lostlink::saved()
        << QStringLiteral("Сообщение");
    // COMMIT never reached the server.
    QTest::newRow("COMMIT lost on the way") << int(LinkCutter::AtCommit::BeforeServer) << true << 0
                                            << lostlink::notSaved() << QStringLiteral("Ошибка");
    // Nobody can be asked: the user is told to check.
    QTest::newRow("answer lost, server gone")
        << int(LinkCutter::AtCommit::AfterServer) << false << 1 << lostlink::unknown()
        << QStringLiteral("Ошибка");
}

void TestConnectionLoss::commitWithLinkCut() {
    QFETCH(int, cut);
    QFETCH(bool, serverBack);
    QFETCH(int, rowsAfter);
    QFETCH(QString, box);
    QFETCH(QString, boxCaption);

    m_cutter->cutAtCommit(LinkCutter::AtCommit(cut));
    bool reopened = false;
    guarded([&] {
        if (!serverBack) {
            // The link stays down for the reconnect that would ask about the commit.
            Transaction t(m_conn);
            Command insert(&m_conn);
            insert.setCommandText(QStringLiteral("insert into t_request values (1)"));
            insert.execute();
            m_cutter->setRefusing(true);
            t.commit();
        } else {
            addRequest(1);
        }
        reopened = true;
    });
    QCOMPARE(m_cutter->commitsCut(), 1);
    QCOMPARE(requests(), rowsAfter);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].caption, boxCaption);
    QCOMPARE(m_boxes[0].text, box);
    QCOMPARE(reopened, boxCaption == QStringLiteral("Сообщение"));
    if (reopened) QCOMPARE(m_list->recordCount(), 1);
    QCOMPARE(m_conn.lastCommitRecovered(), reopened);

    // Nothing was sent again behind the user's back, and the next action works.
    m_cutter->setRefusing(false);
    m_cutter->settle();
    m_boxes.clear();
    guarded([&] { addRequest(2); });
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(requests(), rowsAfter + 1);
    QCOMPARE(m_list->recordCount(), rowsAfter + 1);
}

void TestConnectionLoss::lostBeforeCommitIsNotSaved() {
    guarded([&] {
        Transaction t(m_conn);
        Command insert(&m_conn);
        insert.setCommandText(QStringLiteral("insert into t_request values (1)"));
        insert.execute();
        // An administrator ends the session before the action commits.
        m_db->exec(
            QStringLiteral("select pg_terminate_backend(pid, 5000) from pg_stat_activity "
                           "where datname = current_database() and pid <> pg_backend_pid()"));
        insert.setCommandText(QStringLiteral("insert into t_request values (2)"));
        insert.execute();
        t.commit();
    });
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, lostlink::notSaved());
    QCOMPARE(requests(), 0);
    m_boxes.clear();
    guarded([&] { addRequest(3); });
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(requests(), 1);
}

void TestConnectionLoss::lostWhileIdleNextActionWorks() {
    // The network drops while the program sits idle: a read and then a write, each the first
    // thing of an action, reconnect and work without a word to the user.
    m_cutter->cutNow();
    m_cutter->settle();
    guarded([&] {
        m_list->close();
        m_list->open();
    });
    m_cutter->cutNow();
    m_cutter->settle();
    guarded([&] { addRequest(1); });
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(requests(), 1);
    QCOMPARE(m_list->recordCount(), 1);
}

// A read is run again after reconnecting, but never one that writes: a function called
// through a select could otherwise add its line twice.
void TestConnectionLoss::readThatWritesIsNotRunAgain() {
    m_db->exec(QStringLiteral(
        "create function add_request() returns int language sql as "
        "'insert into t_request select coalesce(max(id), 0) + 1 from t_request returning id'"));
    Dataset adding(&m_conn);
    adding.setSql(QStringLiteral("select add_request() as id"));
    m_cutter->cutNow();
    m_cutter->settle();
    guarded([&] { adding.open(); });
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].text, lostlink::commandUnknown());
    QCOMPARE(requests(), 0);
    // Acting again is the user's choice, and it works.
    m_boxes.clear();
    guarded([&] { adding.open(); });
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(requests(), 1);
}

void TestConnectionLoss::serverStoppedThenBack() {
    m_cutter->cutNow();
    m_cutter->setRefusing(true);
    m_cutter->settle();
    // Two tries while the server is down: each gets the one message, nothing is written.
    for (int attempt = 0; attempt < 2; ++attempt) guarded([&] { addRequest(1); });
    QCOMPARE(m_boxes.size(), 2);
    for (const MessageRecord& box : m_boxes) {
        QCOMPARE(box.caption, QStringLiteral("Ошибка"));
        QCOMPARE(box.text, lostlink::unreachable());
    }
    QCOMPARE(requests(), 0);

    m_cutter->setRefusing(false);
    m_cutter->settle();
    m_boxes.clear();
    guarded([&] { addRequest(1); });
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QCOMPARE(requests(), 1);
    QCOMPARE(m_list->recordCount(), 1);
}

// The 30-second check must not pile up boxes while the server is away: one, then silence until
// a check gets through again.
void TestConnectionLoss::versionCheckSpeaksOnceWhileDown() {
    createWindows();
    DataModule6->reconnect(viaCutter());
    m_db->exec(QStringLiteral("update ver set d=0, t=0"));
    const auto tick = [] { guarded([] { VersionCheck(); }); };
    tick();
    QVERIFY(m_boxes.isEmpty());

    for (int down = 0; down < 2; ++down) {
        m_cutter->cutNow();
        m_cutter->setRefusing(true);
        m_cutter->settle();
        for (int i = 0; i < 3; ++i) tick();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, lostlink::unreachable());
        m_cutter->setRefusing(false);
        m_cutter->settle();
        m_boxes.clear();
        tick();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    }
    QVERIFY(!termination::requested());
    DataModule6->ADO_DB.close();
}

namespace {
enum class Silence { None, Read, InTransaction, CommitOnTheWay, CommitAnswer };
}

void TestConnectionLoss::silentLink_data() {
    QTest::addColumn<int>("silence");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("box");

    QTest::newRow("read outside a transaction") << int(Silence::Read) << 0 << lostlink::notRead();
    // The server session left behind holds the action's row; the same action again must not
    // wait on it.
    QTest::newRow("statement inside a transaction")
        << int(Silence::InTransaction) << 0 << lostlink::notSaved();
    QTest::newRow("COMMIT never reaches the server")
        << int(Silence::CommitOnTheWay) << 0 << lostlink::notSaved();
    QTest::newRow("server committed, answer never comes")
        << int(Silence::CommitAnswer) << 1 << lostlink::saved();
    // A slow answer within the limit is an answer.
    QTest::newRow("slow answer within the limit") << int(Silence::None) << 1 << QString();
}

void TestConnectionLoss::silentLink() {
    QFETCH(int, silence);
    QFETCH(int, rowsAfter);
    QFETCH(QString, box);

    setShortLimit();
    m_conn.open(viaCutter());
    QCOMPARE(m_conn.answerLimitSeconds(), kLimitSeconds);
    const auto insert = [this](int id) {
        Command command(&m_conn);
        command.setCommandText(QStringLiteral("insert into t_request values (%1)").arg(id));
        command.execute();
    };
    const auto fallSilent = [this] {
        m_cutter->goSilent();
        m_cutter->settle();
    };

    QElapsedTimer took;
    took.start();
    guarded([&] {
        switch (Silence(silence)) {
            case Silence::None: {
                Dataset slow(&m_conn);
                slow.setSql(
                    QStringLiteral("select pg_sleep(%1) as slept").arg(kLimitSeconds / 2.0));
                slow.open();
                addRequest(1);
                break;
            }
            case Silence::Read:
                fallSilent();
                m_list->close();
                m_list->open();
                break;
            case Silence::InTransaction: {
                Transaction t(m_conn);
                insert(1);
                fallSilent();
                insert(2);
                t.commit();
                break;
            }
            case Silence::CommitOnTheWay:
                m_cutter->silenceAtCommit(LinkCutter::AtCommit::BeforeServer);
                addRequest(1);
                break;
            case Silence::CommitAnswer:
                m_cutter->silenceAtCommit(LinkCutter::AtCommit::AfterServer);
                addRequest(1);
                break;
        }
    });
    const qint64 elapsed = took.elapsed();
    QCOMPARE(m_cutter->linksSilenced(), silence == int(Silence::None) ? 0 : 1);
    // The limit, then a reconnect and a question or two to the server.
    QVERIFY2(elapsed < (kLimitSeconds + 4) * 1000, qPrintable(QString::number(elapsed)));
    QCOMPARE(requests(), rowsAfter);
    QCOMPARE(m_boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) QCOMPARE(m_boxes[0].text, box);

    // The next action works over a new link; after a lost action it is that action again.
    m_boxes.clear();
    took.restart();
    guarded([&] { addRequest(rowsAfter + 1); });
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY2(took.elapsed() < kLimitSeconds * 1000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(requests(), rowsAfter + 1);
    QCOMPARE(m_list->recordCount(), rowsAfter + 1);
}

// A list opened from the menu over a silent link: the window is there at once, its list comes
// to nothing with the lost-link box once the answer limit is out, and the window opens the next
// time.
void TestConnectionLoss::listWindowReadGoesSilent() {
    createWindows();
    setShortLimit();
    DataModule6->reconnect(viaCutter());
    // The reader of long lists has its own link through the relay, silent as well.
    QTRY_VERIFY(BackgroundReader::of(DataModule6->ADO_DB).isConnected());
    int shownRows = -1;
    FormBase::setModalHook([&](FormBase* window) {
        if (window == Form30) shownRows = DataModule6->department.recordCount();
        return int(QDialog::Rejected);
    });
    const auto back = qScopeGuard([] {
        FormBase::setModalHook([](FormBase*) { return int(QDialog::Rejected); });
        DataModule6->ADO_DB.close();
    });
    m_cutter->goSilent();
    m_cutter->settle();
    QElapsedTimer took;
    took.start();
    guarded([] { Form30->showFromMenu(); });
    QVERIFY(took.elapsed() < (kLimitSeconds + 4) * 1000);
    QCOMPARE(shownRows, 0);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(m_boxes[0].text, lostlink::notRead());
    QVERIFY(!DataModule6->department.isOpen());

    m_boxes.clear();
    guarded([] { Form30->showFromMenu(); });
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    QVERIFY(shownRows > 0);
}

void TestConnectionLoss::answerLimitSetting_data() {
    QTest::addColumn<QString>("environment");    // ORVEL_ANSWER_TIMEOUT; empty: not set
    QTest::addColumn<QString>("dataSourceKey");  // AnswerTimeout; empty: the driver form
    QTest::addColumn<int>("seconds");

    QTest::newRow("nothing set") << QString() << QString() << 30;
    QTest::newRow("data source") << QString() << QStringLiteral("7") << 7;
    QTest::newRow("environment wins") << QStringLiteral("3") << QStringLiteral("7") << 3;
    QTest::newRow("environment, driver form") << QStringLiteral("5") << QString() << 5;
    QTest::newRow("not seconds, passed over") << QStringLiteral("soon") << QStringLiteral("7") << 7;
    QTest::newRow("switched off") << QStringLiteral("0") << QStringLiteral("7") << 0;
}

void TestConnectionLoss::answerLimitSetting() {
    QFETCH(QString, environment);
    QFETCH(QString, dataSourceKey);
    QFETCH(int, seconds);

    if (!environment.isEmpty()) qputenv("ORVEL_ANSWER_TIMEOUT", environment.toUtf8());
    QString text = m_db->connectionString();
    if (!dataSourceKey.isEmpty())
        text = connstr::toOdbc(
            connstr::dataSource(dataSourceWith(m_db->name() + QStringLiteral("_limit"),
                                               QStringLiteral("AnswerTimeout = ") + dataSourceKey),
                                QStringLiteral("sys"), QStringLiteral("plumvex")));
    odbc::Connection connection;
    connection.open(text);
    QCOMPARE(connection.answerLimitSeconds(), seconds);
}

// Keepalives on the driver's socket in both connection forms; a data source's own keep.
void TestConnectionLoss::keepalives_data() {
    QTest::addColumn<QString>("dataSourceKeys");  // null: the driver form
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("interval");

    QTest::newRow("driver form") << QString() << 30 << 10;
    QTest::newRow("data source") << QStringLiteral("") << 30 << 10;
    QTest::newRow("data source with its own")
        << QStringLiteral("KeepaliveTime = 45\nKeepaliveInterval = 5") << 45 << 5;
}

void TestConnectionLoss::keepalives() {
    QFETCH(QString, dataSourceKeys);
    QFETCH(int, idle);
    QFETCH(int, interval);

    const QString text =
        dataSourceKeys.isNull()
            ? m_db->connectionString()
            : connstr::dataSource(
                  dataSourceWith(m_db->name() + QStringLiteral("_ka"), dataSourceKeys),
                  QStringLiteral("sys"), QStringLiteral("plumvex"));
    odbc::Connection connection;
    connection.open(connstr::toOdbc(text));
    const int fd = connection.linkSocket();
    QVERIFY(fd >= 0);
    const auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        return ::getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPIDLE), idle);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPINTVL), interval);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
    QCOMPARE(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
}

QTEST_MAIN(TestConnectionLoss)
#include "tst_connection_loss.moc"
