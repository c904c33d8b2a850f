// Login, the main window, the version check and the emptying of the database, driven through
// the real windows on a fresh database for each test.
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "app/BuildStamp.h"
#include "app/Endpoint.h"
#include "app/LoginSession.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/Termination.h"
#include "app/VersionCheck.h"
#include "app/forms.h"
#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/items.h"
#include "ui/DbGrid.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

// The main window creates the data module and the login window itself, so this test puts its
// seams in place before creating the windows rather than through installSeams().
class TestLogin : public WindowTest {
    Q_OBJECT

    void useBuild(int yyyymmdd, int seconds) {
        // The table is indexed by month − 1, so the month taken from yyyymmdd must be 1 to 12; a
        // month number of 7 picks "Jul".
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Dividing by 100 drops the day and % 100 keeps the next two digits as the month; % 100
        // alone keeps the last two digits as the day.
        const int month = yyyymmdd / 100 % 100, day = yyyymmdd % 100;
        // The stamp is built in the layout of the standard __DATE__ and __TIME__ macros: "Mmm dd
        // yyyy" with the day padded by a space (9 becomes " 9"), and "hh:mm:ss" padded with zeros.
        // For seconds = 59362: 59362 / 3600 = 16, 59362 / 60 % 60 = 29, 59362 % 60 = 22, giving
        // "16:29:22".
        setBuildStamp({QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(months[month - 1]))
                           .arg(day, 2, 10, QLatin1Char(' '))
                           .arg(yyyymmdd / 10000),
                       QStringLiteral("%1:%2:%3")
                           .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0'))});
    }

    // Every message box is recorded in m_boxes instead of being shown. Yes/No questions get
    // whatever m_answer holds, and any other box gets Ok. Tests set m_answer before they trigger
    // an action that asks.
    void answerBoxes() {
        Messages::setResponder([this](const MessageRecord& m) {
            m_boxes << m;
            return m.buttons == MsgButtons::YesNo ? m_answer : QMessageBox::Ok;
        });
    }

    // The login is typed into the two edits of Form23 and confirmed with Button1. Callers check
    // m_boxes, m_shown and loginSession right after this returns.
    void login(const QString& name, const QString& password) {
        type(Form23, "Edit1", name);
        type(Form23, "Edit2", password);
        click(Form23, "Button1");
    }

private slots:
    // The termination handler, the box responder and the modal hook are installed before any
    // window exists. The QVERIFY calls below check that creating the forms neither asked for
    // termination nor left the data module's link closed.
    void initTestCase() {
        termination::setHandler([] {});
        m_answer = QMessageBox::No;
        answerBoxes();
        // Each modal FormBase is recorded in m_shown and answered by m_drive when a test sets one,
        // otherwise with Rejected.
        FormBase::setModalHook([this](FormBase* w) {
            m_shown << w;
            return m_drive ? m_drive(w) : int(QDialog::Rejected);
        });
        // The database, the program arguments and the build stamp are all set before createForms,
        // because the windows and the data module are created from them. The build numbers are
        // what the version checks below expect to find stamped into ver as 20240709/59362.
        m_db = std::make_unique<TestDb>();
        setArgumentsForTests({m_db->dataSource()});
        useBuild(20240709, 59362);
        createForms();
        QVERIFY(!termination::requested());
        QVERIFY(DataModule6->ADO_DB.isOpen());
    }

    // cleanup releases m_db, so every test after the first gets a fresh database here. The first
    // test reuses the one made in initTestCase.
    void init() {
        if (!m_db) m_db = std::make_unique<TestDb>();
        setArgumentsForTests({m_db->dataSource()});
        DataModule6->reconnect(m_db->connectionString());
        termination::reset();
        m_boxes.clear();
        m_shown.clear();
        m_answer = QMessageBox::No;
        // Timer1 of the login window is stopped, so no countdown left over from an earlier test
        // can end the program during this one. newerDatabaseEndsTheProgramEvenUnanswered shows
        // that this timer ends the program.
        control<QTimer>(Form23, "Timer1")->stop();
    }
    // The data module's link is closed before the TestDb is released.
    void cleanup() {
        DataModule6->ADO_DB.close();
        m_db.reset();
    }

    void endpointFromArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("serverLine");
        QTest::addColumn<QString>("connection");
        // With no arguments a fixed data source is used. Expected connection texts are compared as
        // prefixes by the test body, so anything the endpoint appends after them is not checked.
        QTest::newRow("none") << QStringList{} << "ORVEL.ERP (Data Source: orvel_erp_dev)"
                              << ""
                              << "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User "
                                 "ID=ivan;Data Source=orvel_erp_dev";
        QTest::newRow("data source") << QStringList{"test"} << "ORVEL.ERP (Data Source: test)"
                                     << ""
                                     << "Provider=MSDASQL.1;Password=pw;Persist Security "
                                        "Info=True;User ID=ivan;Data Source=test";
        // Two arguments select the server-and-database form: an ODBC driver string on port 5432, a
        // caption naming both, and the only non-empty server line among these rows.
        QTest::newRow("server and database")
            << QStringList{"host", "db"} << "ORVEL.ERP (сервер: host, БД: db)"
            << "Сервер: host, БД: db"
            << "DRIVER={PostgreSQL "
               "UNICODE};DATABASE=db;SERVER=host;PORT=5432;UID=ivan;PWD=pw;SSLmode=allow;";
        // Two empty arguments fall back to the data-source form with an empty name, not to the
        // server form.
        QTest::newRow("empty server and database")
            << QStringList{"", ""} << "ORVEL.ERP (Data Source: )"
            << ""
            << "Provider=MSDASQL.1;Password=pw;Persist Security Info=True;User ID=ivan;Data "
               "Source=";
    }
    void endpointFromArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, caption);
        QFETCH(QString, serverLine);
        QFETCH(QString, connection);
        const Endpoint e = endpointFrom(args);
        QCOMPARE(e.mainCaption(), caption);
        QCOMPARE(e.serverLine(), serverLine);
        // On a mismatch the full connection string is printed, because only its start is compared.
        QVERIFY2(
            e.connectionString(QStringLiteral("ivan"), QStringLiteral("pw")).startsWith(connection),
            qPrintable(e.connectionString(QStringLiteral("ivan"), QStringLiteral("pw"))));
    }

    void activationShowsBuildAndServer() {
        setArgumentsForTests({QStringLiteral("host"), QStringLiteral("db")});
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(Form23, &activation);
        // The title carries the two numbers passed to useBuild in initTestCase, yyyymmdd and
        // seconds, joined by a point.
        QCOMPARE(Form23->windowTitle(), QStringLiteral("Авторизация (build: 20240709.59362)"));
        QCOMPARE(control<QLabel>(Form23, "Label3")->text(), QStringLiteral("Сервер: host, БД: db"));
    }

    // At start-up the data module is still opening the built-in account's connection when the
    // login window is created: the window is built without waiting for it, and its first
    // activation, once it is painted, finds out whether the opening worked.
    void firstActivationConfirmsTheOpening_data() {
        QTest::addColumn<bool>("sourceExists");
        QTest::newRow("data source exists") << true;
        QTest::newRow("no such data source") << false;
    }
    void firstActivationConfirmsTheOpening() {
        QFETCH(bool, sourceExists);
        const QString source = sourceExists ? m_db->dataSource() : QStringLiteral("no_such_source");
        setArgumentsForTests({source});
        // The opening is only started here. TForm23 is constructed right after and must find the
        // link still opening with no box raised, so its construction does not wait for the
        // connection.
        DataModule6->reconnectInBackground(
            currentEndpoint().connectionString(TForm23::builtInLogin, TForm23::builtInPassword));
        TForm23 login;
        QVERIFY(DataModule6->ADO_DB.isOpening());
        QVERIFY(m_boxes.isEmpty());
        login.show();
        // Either outcome ends the wait: a changed title means the activation found the link open,
        // and a box means it found the opening had failed.
        QTRY_VERIFY(login.windowTitle() != QStringLiteral("Авторизация") || !m_boxes.isEmpty());
        if (sourceExists) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(login.windowTitle(), QStringLiteral("Авторизация (build: 20240709.59362)"));
            QVERIFY(DataModule6->ADO_DB.isOpen());
            QVERIFY(!termination::requested());
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].text,
                     QStringLiteral("Подключение к БД отсутсвует (Data Source: no_such_source)"));
            QVERIFY(termination::requested());
        }
    }

    void presetCodeLogsInWithTheBuiltInAccount() {
        // With the preset code the typed name is ignored and the built-in account "sys" logs in on
        // shift 1. Only the main window is then shown modally.
        login(QStringLiteral("whoever"), TestLogin::presetCode());
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(loginSession.user_login, QByteArray("sys"));
        QCOMPARE(loginSession.cur_smena, 1);
        QCOMPARE(m_shown, QList<FormBase*>{Form1});
        QCOMPARE(Form1->windowTitle(),
                 QStringLiteral("ORVEL.ERP (Data Source: %1)").arg(m_db->name()));
        QCOMPARE(DataModule6->Smena1.param(QStringLiteral("OK")).toString(), QStringLiteral("ta"));
        QCOMPARE(DataModule6->Smena4.param(QStringLiteral("OK")).toString(), QStringLiteral("ta"));
        // The modal hook answers the main window with Rejected at once. Its closing is what sets
        // the termination flag checked here.
        QVERIFY2(termination::requested(), "closing the main window ends the program");
    }

    void fixedLoginNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("referenceData");
        QTest::addColumn<bool>("frozen");
        // Blanks around the typed name are dropped before it is stored. The password row below is
        // typed with blanks around it as well.
        QTest::newRow("master with blanks") << "  master " << QByteArray("master") << true << false;
        QTest::newRow("brevant") << "brevant" << QByteArray("brevant") << false << false;
        QTest::newRow("econom") << "econom" << QByteArray("econom") << false << true;
    }
    void fixedLoginNames() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(bool, referenceData);
        QFETCH(bool, frozen);
        login(typed, QStringLiteral(" demo "));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(loginSession.user_login, stored);
        QCOMPARE(control<QMenu>(Form1, "N2")->isEnabled(), referenceData);
        QCOMPARE(loginSession.rights.journalFrozen, frozen);
        // The item picker of a receipt line leads into the processes only where the
        // reference menu does.
        bool processButton = !referenceData;
        // The lambda captures processButton by reference. It runs when pickItem opens Form3
        // modally, reads whether the grid's last column has a cell button, and then closes the
        // form. m_drive is cleared afterwards so later modal forms are simply rejected.
        m_drive = [&](FormBase*) {
            const QList<GridColumn> columns = control<DbGrid>(Form3, "DBGridEh1")->columns();
            processButton = columns.last().cellButton;
            return int(QDialog::Rejected);
        };
        Form3->pickItem(40, DataModule6->inventory_items.sql());
        m_drive = nullptr;
        QCOMPARE(processButton, referenceData);
        // Exactly one server session of the logged-in user may remain in this database. The list
        // reader's own link is excluded by its application_name.
        QCOMPARE(
            m_db->scalar(
                QStringLiteral(
                    "select count(*) from pg_stat_activity where usename='%1' and datname='%2' "
                    "and application_name <> 'orvel list reader'")
                    .arg(QString::fromLatin1(stored), m_db->name())),
            QStringLiteral("1"));
    }

    // A login the server refuses is told so and the window stays for another try, on a link
    // that still works; a server that cannot be reached ends the program. No message repeats
    // the password.
    void wrongPasswordKeepsTheLoginWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        // A refused password and an unknown login get the same text, so the message does not
        // reveal which of the two was wrong.
        QTest::newRow("wrong password") << "master" << true << TForm23::wrongLoginText;
        QTest::newRow("unknown login") << "mastre" << true << TForm23::wrongLoginText;
        QTest::newRow("unreachable server")
            << "master" << false
            << QStringLiteral("Подключение к БД отсутсвует (Data Source: %1)").arg(unreachable());
    }
    void wrongPasswordKeepsTheLoginWindow() {
        QFETCH(QString, name);
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        // The unreachable case switches to a data source whose server takes no connections, which
        // makes the login end the program instead of keeping the window.
        if (!reachable) setArgumentsForTests({unreachableSource()});
        login(name, QStringLiteral("s3cret-typo"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_boxes[0].icon, MsgIcon::Error);
        QCOMPARE(m_boxes[0].text, message);
        // The wrong password typed above must not appear anywhere in the message.
        QVERIFY(!m_boxes[0].text.contains(QStringLiteral("s3cret")));
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(termination::requested(), !reachable);
        if (!reachable) return;

        // The window's next activation checks the version on the built-in account's link.
        m_db->exec(QStringLiteral("update ver set d=20240101, t=5"));
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(Form23, &activation);
        // The version on the built-in account's link is older than the build, so the check stamps
        // ver with the build numbers silently: the box count stays at one.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("select d||'/'||t from ver")),
                 QStringLiteral("20240709/59362"));
        // The second try, typed right, logs in.
        login(QStringLiteral("master"), QStringLiteral("demo"));
        // The successful second try adds no box to the one from the refusal.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(loginSession.user_login, QByteArray("master"));
        QCOMPARE(m_shown, QList<FormBase*>{Form1});
    }

    void unknownDataSourceEndsTheProgram() {
        setArgumentsForTests({QStringLiteral("no_such_source")});
        login(QString(), TestLogin::presetCode());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text,
                 QStringLiteral("Подключение к БД отсутсвует (Data Source: no_such_source)"));
        QVERIFY(termination::requested());
    }

    void olderDatabaseIsStamped() {
        // An older ver row is overwritten with the build numbers, and its delim of "." becomes the
        // client's decimal separator.
        m_db->exec(QStringLiteral("update ver set d=20240101, t=5, delim='.'"));
        VersionCheck();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_db->scalar(QStringLiteral("select d||'/'||t from ver")),
                 QStringLiteral("20240709/59362"));
        QCOMPARE(DataModule6->delim, QStringLiteral("."));
        QVERIFY(!termination::requested());
    }

    // The separator every typed number gets comes from ver.delim only when it is one: any
    // other text there keeps the one the client has.
    void decimalSeparatorFromTheDatabase_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("kept");
        QTest::newRow("comma") << ","
                               << ",";
        QTest::newRow("point") << "."
                               << ".";
        QTest::newRow("a formula") << ".5+1000+0."
                                   << ",";
        QTest::newRow("empty") << ""
                               << ",";
        QTest::newRow("a point with a space") << ". "
                                              << ",";
    }
    void decimalSeparatorFromTheDatabase() {
        QFETCH(QString, stored);
        QFETCH(QString, kept);
        // The separator is reset to a comma for each row, so kept shows whether ver.delim replaced
        // it. Only "," or "." is taken over; "." with a trailing space, a formula or an empty text
        // leave the comma.
        DataModule6->delim = QStringLiteral(",");
        m_db->exec(QStringLiteral("update ver set d=20240709, t=59362, delim='%1'").arg(stored));
        VersionCheck();
        QCOMPARE(DataModule6->delim, kept);
        // NormalizeDecimal turns the typed comma into the current separator, so "12,5" becomes
        // "12.5" when "." was taken over and stays "12,5" otherwise.
        QCOMPARE(NormalizeDecimal(QStringLiteral("12,5")), QStringLiteral("12") + kept + "5");
    }

    void equalVersionWritesNothing() {
        m_db->exec(QStringLiteral("update ver set d=20240709, t=59362"));
        // xmin changes on any update of the row, even one that writes the same values, so an
        // unchanged xmin proves the check wrote nothing.
        const QString before = m_db->scalar(QStringLiteral("select xmin::text from ver"));
        VersionCheck();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_db->scalar(QStringLiteral("select xmin::text from ver")), before);
        QVERIFY(!termination::requested());
    }

    // The newer database's message may sit unanswered: the login's timer still ends the program.
    void newerDatabaseEndsTheProgramEvenUnanswered() {
        // The database is one second newer than the build's 59362 seconds.
        m_db->exec(QStringLiteral("update ver set d=20240709, t=59363"));
        QElapsedTimer waited;
        // The responder holds the box open, polling for up to 8 s, to stand in for a user who does
        // not answer. The program must ask for termination meanwhile, and the elapsed time,
        // expected between 5 and 7 seconds, is how long the timer took to do so.
        Messages::setResponder([&](const MessageRecord& m) {
            m_boxes << m;
            waited.start();
            while (!termination::requested() && waited.elapsed() < 8000) QTest::qWait(50);
            return QMessageBox::Ok;
        });
        VersionCheck();
        // The usual responder is restored before the assertions, so a failure below cannot leave
        // the holding responder in place.
        answerBoxes();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, versionMismatchText);
        QVERIFY(termination::requested());
        QVERIFY2(waited.elapsed() >= 5000 && waited.elapsed() < 7000,
                 qPrintable(QString::number(waited.elapsed())));
        // A newer version is left as it is, never lowered to the build's numbers.
        QCOMPARE(m_db->scalar(QStringLiteral("select d||'/'||t from ver")),
                 QStringLiteral("20240709/59363"));
    }

    void clearingAnsweredNoChangesNothing() {
        const int requests = m_db->count(QStringLiteral("from mnf_app.app_doc"));
        QVERIFY(requests > 0);
        m_answer = QMessageBox::No;
        // N28 asks "Очистить базу?" as a Yes/No question with No as its default, and the No answer
        // leaves the requests untouched.
        control<QAction>(Form1, "N28")->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Очистить базу?"));
        QCOMPARE(m_boxes[0].buttons, MsgButtons::YesNo);
        QVERIFY(m_boxes[0].defaultNo);
        QCOMPARE(m_db->count(QStringLiteral("from mnf_app.app_doc")), requests);
        QVERIFY(!termination::requested());
    }

    void clearingEmptiesOperationalDataOnly() {
        const int persons = m_db->count(QStringLiteral("from cmn_contractor.person"));
        const int items = m_db->count(QStringLiteral("from cmn_inventory_items.inventory_items"));
        m_answer = QMessageBox::Yes;
        // The Yes answer empties every listed operational table and zeroes each cost price.
        // Persons, inventory items and process technologies stay, and the program then asks for
        // termination.
        control<QAction>(Form1, "N28")->trigger();
        QCOMPARE(m_boxes.size(), 1);
        for (const char* table :
             {"mnf_app.app_doc", "mnf_app.app_spec", "mnf_app.app_spec_ship",
              "mnf_proc_tech.tp_operation", "accounts_dep.smena", "accounts_dep.h_tabel",
              "accounts_dep.person_temp", "stk_stocks.stock", "stk_stocks.stock_in",
              "stk_stocks.spec_out", "stk_purchase.purchase_doc", "stk_purchase.purchase_spec"})
            QVERIFY2(m_db->count(QStringLiteral("from ") + QLatin1String(table)) == 0, table);
        QCOMPARE(m_db->count(QStringLiteral(
                     "from cmn_inventory_items.inventory_items where cost_price<>0")),
                 0);
        QCOMPARE(m_db->count(QStringLiteral("from cmn_contractor.person")), persons);
        QCOMPARE(m_db->count(QStringLiteral("from cmn_inventory_items.inventory_items")), items);
        QVERIFY(m_db->count(QStringLiteral("from mnf_proc_tech.proc_tech")) > 0);
        QVERIFY(termination::requested());
    }

    // The server keeps the right to empty the database for the full group: a narrower login is
    // refused by the server itself, told so, and keeps working; nothing is emptied.
    void clearingRefusedToANarrowerLogin_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("no reference data") << "brevant";
        QTest::newRow("look only") << "econom";
    }
    void clearingRefusedToANarrowerLogin() {
        QFETCH(QString, name);
        login(name, QStringLiteral("demo"));
        QVERIFY(m_boxes.isEmpty());
        // Logging in ran the modal main window, whose closing set the termination flag. It is
        // cleared so the refusal can be shown not to set it.
        termination::reset();  // closing the main window asked for it
        const int requests = m_db->count(QStringLiteral("from mnf_app.app_doc"));
        m_answer = QMessageBox::Yes;
        control<QAction>(Form1, "N28")->trigger();
        // The first box is the confirmation and the second is the refusal. The refusal starts with
        // the program's own line and carries the server's "permission denied" text.
        QCOMPARE(m_boxes.size(), 2);
        QVERIFY2(
            m_boxes[1].text.startsWith(QStringLiteral("Недостаточно прав для этого действия.\n")),
            qPrintable(m_boxes[1].text));
        QVERIFY2(m_boxes[1].text.contains(QLatin1String("permission denied")),
                 qPrintable(m_boxes[1].text));
        QCOMPARE(m_db->count(QStringLiteral("from mnf_app.app_doc")), requests);
        QVERIFY(m_db->count(QStringLiteral(
                    "from cmn_inventory_items.inventory_items where cost_price<>0")) > 0);
        QVERIFY(!termination::requested());
        // The link is still good for the next action.
        DataModule6->ver.open();
        QVERIFY(!DataModule6->ver.isEmpty());
        DataModule6->ver.close();
    }

private:
    static QString presetCode() { return TForm23::presetCode; }
    static QString unreachable() { return QStringLiteral("orvel_unreachable"); }
    // A data source of this process whose server answers no connection (nothing listens on
    // port 1).
    QString unreachableSource() const {
        // The call is made only for its side effect of putting the odbc.ini in place. The file
        // named by ODBCINI is then appended to, and the run stops if it cannot be written.
        m_db->dataSource();  // puts the process's odbc.ini in place
        QFile ini(QString::fromLocal8Bit(qgetenv("ODBCINI")));
        if (!ini.open(QIODevice::Append | QIODevice::Text)) qFatal("cannot write the odbc.ini");
        ini.write("[" + unreachable().toLatin1() +
                  "]\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1\nPort = 1\n"
                  "Database = orvel\n\n");
        // The returned name matches the section just written, which points at port 1 of the local
        // host.
        return unreachable();
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
