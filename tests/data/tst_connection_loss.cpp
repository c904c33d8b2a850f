// A lost link to the server, cut at the moments that matter: before COMMIT, during COMMIT with
// the server committing or not, while the program sits idle, and with the server gone. The
// client must tell the truth about each action and work again at the next one.

#include <QApplication>
#include <QtTest>

#include "app/Endpoint.h"
#include "app/Termination.h"
#include "app/VersionCheck.h"
#include "app/forms.h"
#include "common/LinkCutter.h"
#include "common/TestDb.h"
#include "data/Command.h"
#include "data/ConnectionStrings.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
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

    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<LinkCutter> m_cutter;
    odbc::Connection m_conn;
    std::unique_ptr<Dataset> m_list;
    QList<MessageRecord> m_boxes;
};

void TestConnectionLoss::init() {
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
    if (!DataModule6) {
        termination::setHandler([] {});
        FormBase::setModalHook([](FormBase*) { return int(QDialog::Rejected); });
        setArgumentsForTests({m_db->dataSource()});
        createForms();
    }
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

QTEST_MAIN(TestConnectionLoss)
#include "tst_connection_loss.moc"
