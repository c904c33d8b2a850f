// The link to the server broken at every point of the windows' actions that write more than one
// statement. Each action of the catalogue below is run once on a fresh database to learn what it
// writes and how many statements it sends. Then, each on a fresh database again:
//   kill points: the server session of the client ended (pg_terminate_backend from a second
//     connection) right before statement k of the action, for every k;
//   lost connection: the session ended right before COMMIT and right after it was answered,
//     COMMIT lost on its way to the server or its answer lost on the way back (through a relay
//     that cuts the link), and the session ended while the user sat in the window;
//   silent link: at the same points the link goes silent instead (the relay stops forwarding
//     and keeps both ends open), with an answer limit of a second or two.
// Each time the database must hold what it held before the action or what the action writes,
// nothing in between; the user must have been told which of the two (a connection-lost message
// when nothing was saved, never one that says so when it was); and the next action must work:
// after a lost action the same action again, on the same connection, writes exactly what it
// writes on a sound link.
//
// Prints "kill_points: S of T", "lost_connection: S of T" and "silent_link: S of T" on stdout
// and a line per failed point on stderr. Needs the test server's environment (ORVEL_TEST_PGPORT,
// ORVEL_TEST_TEMPLATE): see kill_points.sh. An argument runs only the actions whose name contains
// it.

#include <libpq-fe.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <cstdio>
#include <functional>
#include <optional>

#include "app/forms.h"
#include "common/LinkCutter.h"
#include "common/WindowTest.h"
#include "data/ConnectionStrings.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"
#include "production/current_production.h"
#include "production/demand.h"
#include "production/request_line.h"
#include "production/requests.h"
#include "production/reserve.h"
#include "purchasing/purchase_lines.h"
#include "purchasing/purchase_requests.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "reference/persons.h"
#include "shipping/shipment_lines.h"
#include "shipping/shipment_requests.h"
#include "shopfloor/journal.h"
#include "shopfloor/time_sheet.h"
#include "shopfloor/work_record.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "warehouse/finished_goods.h"
#include "warehouse/issue.h"
#include "warehouse/production_receipts.h"
#include "warehouse/raw_stock.h"
#include "warehouse/receipt_lines.h"
#include "warehouse/receipts.h"
#include "warehouse/transfer.h"

namespace {

// A libpq session of the harness itself, beside the client's: the superuser through the test
// server's socket acting as the owner of the plant's objects, as the fixture SQL of the tests
// does (it sets sequences back, which no plant login may).
class Session {
public:
    explicit Session(const QString& database) {
        const QByteArray info = QStringLiteral(
                                    "host=%1 port=%2 dbname=%3 user=postgres "
                                    "options='-c client_min_messages=warning -c role=orvel_owner'")
                                    .arg(qEnvironmentVariable("ORVEL_TEST_PGSOCKET"))
                                    .arg(TestDb::port())
                                    .arg(database)
                                    .toUtf8();
        m_conn = PQconnectdb(info.constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            qFatal("test server not reachable: %s", PQerrorMessage(m_conn));
    }
    ~Session() { PQfinish(m_conn); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The rows of a query, each row's columns joined by '|'; a failure ends the run.
    QStringList rows(const QString& sql) const {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        const auto status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            qFatal("harness SQL failed: %s in %s", PQresultErrorMessage(r), qPrintable(sql));
        QStringList out;
        for (int row = 0; row < PQntuples(r); ++row) {
            QStringList cells;
            for (int col = 0; col < PQnfields(r); ++col)
                cells << QString::fromUtf8(PQgetvalue(r, row, col));
            out << cells.join(QLatin1Char('|'));
        }
        PQclear(r);
        return out;
    }
    void exec(const QString& sql) const { rows(sql); }

private:
    PGconn* m_conn = nullptr;
};

// Every table of the plant's schemas as text, one entry per table: its rows sorted, timestamp
// and transaction-id columns left out (they hold the moment and the transaction of writing,
// which differ between two runs), and so are those columns in the old and new values the
// history of changes keeps of the rows.
QString snapshotQuery(const Session& s) {
    const QStringList tables = s.rows(QStringLiteral(
        "select quote_ident(c.table_schema) || '.' || quote_ident(c.table_name), "
        "coalesce(string_agg(quote_literal(c.column_name), ',') filter (where c.data_type like "
        "'timestamp%' or c.udt_name = 'xid8'), '') from information_schema.columns c join "
        "information_schema.tables t "
        "using (table_schema, table_name) where t.table_type = 'BASE TABLE' and c.table_schema "
        "not in ('pg_catalog', 'information_schema') group by 1 order by 1"));
    const QString stamps =
        s.rows(QStringLiteral("select coalesce(string_agg(distinct "
                              "quote_literal(column_name), ','), '') from "
                              "information_schema.columns where data_type like "
                              "'timestamp%' and table_schema not in ('pg_catalog', "
                              "'information_schema')"))
            .value(0);
    QStringList parts;
    for (const QString& row : tables) {
        const QString table = row.section(QLatin1Char('|'), 0, 0);
        const QString skipped = row.section(QLatin1Char('|'), 1);
        QString text = QStringLiteral("to_jsonb(snap_row) - array[%1]::text[]").arg(skipped);
        if (table == QStringLiteral("adm_history.change_log"))
            text = QStringLiteral(
                       "(%1) || jsonb_build_object('old_values', snap_row.old_values - "
                       "array[%2]::text[], 'new_values', snap_row.new_values - "
                       "array[%2]::text[])")
                       .arg(text, stamps);
        parts << QStringLiteral(
                     "select %1, coalesce((select string_agg(x, chr(10) order by x) from (select "
                     "(%2)::text x from %3 snap_row) s), '')")
                     .arg(QStringLiteral("'") + table + QStringLiteral("'"), text, table);
    }
    return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 1");
}

// Reading and restoring the sequences, so that an action run again after a lost one takes the
// same keys as on a sound link (a rolled-back transaction keeps the values it drew).
QStringList sequenceNames(const Session& s) {
    return s.rows(
        QStringLiteral("select quote_ident(schemaname) || '.' || quote_ident(sequencename) "
                       "from pg_sequences order by 1"));
}

enum class Cut {
    None,
    BeforeStatement,   // session ended before statement k of the action
    BeforeCommit,      // session ended once the transaction is checked, before COMMIT goes out
    CommitLost,        // COMMIT never reaches the server
    CommitAnswerLost,  // the server commits, its answer never comes back
    AfterCommit,       // session ended right after COMMIT was answered
    Idle,              // session ended while the user sat in the window
};

const char* cutName(Cut cut) {
    switch (cut) {
        case Cut::None:
            return "none";
        case Cut::BeforeStatement:
            return "before statement";
        case Cut::BeforeCommit:
            return "before COMMIT";
        case Cut::CommitLost:
            return "during COMMIT, lost on the way";
        case Cut::CommitAnswerLost:
            return "during COMMIT, answer lost";
        case Cut::AfterCommit:
            return "after COMMIT";
        case Cut::Idle:
            return "while idle";
    }
    return "";
}

class Harness;

// The answer limit of the silent points: long enough for any statement of the catalogue on a
// busy test machine, short enough for the whole catalogue.
constexpr int kSilentLimitSeconds = 2;

// One user action: `fixture` is SQL run through libpq on the fresh database; `run` opens the
// windows as the user does and calls h.userActs() right before the click that starts the
// action; `cleanup` lets go of what the windows keep open between showings.
struct Action {
    QString name;
    QString fixture;
    std::function<void(Harness&)> run;
    std::function<void()> cleanup;
};

class Harness : public WindowTest {
public:
    int exec(const QStringList& filters);
    void userActs();

    // Shared by the catalogue.
    using WindowTest::acting;
    using WindowTest::click;
    using WindowTest::control;
    using WindowTest::doubleClickRow;
    using WindowTest::type;
    QHash<const FormBase*, std::function<int(FormBase*)>>& on() { return m_on; }
    void answer(QMessageBox::StandardButton button) { m_answer = button; }

private:
    struct Run {
        QStringList boxes;   // texts of the boxes that were not questions
        QStringList before;  // the database when the user acted
        QStringList sequencesBefore;
        QStringList state;  // and when the action was over
        QStringList sequences;
        int statements = 0;
        bool cutDone = false;
    };

    void createWindows();
    void freshDatabaseFor(const Action& action, bool viaRelay);
    void endDatabase(const Action& action);
    QStringList snapshot() const { return m_session->rows(m_snapshot); }
    QStringList sequences() const;
    void restoreSequences(const QStringList& values) const;
    Run perform(const Action& action, Cut cut, int k);
    void killSession();
    // Ends the session, or silences the link in a silent run.
    void breakLink();
    QStringList plainBoxes() const;

    // A point: true when survived; `why` says what went wrong.
    bool point(const Action& action, const Run& reference, Cut cut, int k, QString* why);

    std::unique_ptr<Session> m_session;
    std::unique_ptr<LinkCutter> m_cutter;
    QString m_snapshot;
    QStringList m_sequenceNames;

    // The cut of the current run, seen by the hook.
    Cut m_cut = Cut::None;
    int m_cutAt = 0;
    bool m_silent = false;  // the link goes silent rather than breaking
    bool m_acting = false;
    int m_statements = 0;
    bool m_cutDone = false;
    QStringList m_before;
    QStringList m_sequencesBefore;
};

void Harness::createWindows() {
    installSeams();
    // Every window, as the start-up creates them.
    createRemainingForms();
    for (Dataset* shift :
         {&DataModule6->Smena1, &DataModule6->Smena2, &DataModule6->Smena3, &DataModule6->Smena4})
        shift->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
}

void Harness::freshDatabaseFor(const Action& action, bool viaRelay) {
    freshDatabase();
    driveByWindow();
    m_session = std::make_unique<Session>(m_db->name());
    if (!action.fixture.isEmpty()) m_session->exec(action.fixture);
    if (m_snapshot.isEmpty()) {
        m_snapshot = snapshotQuery(*m_session);
        m_sequenceNames = sequenceNames(*m_session);
    }
    if (viaRelay) {
        m_cutter = std::make_unique<LinkCutter>(TestDb::port());
        DataModule6->reconnect(connstr::driver(QStringLiteral("127.0.0.1"), m_db->name(),
                                               QStringLiteral("sys"), QStringLiteral("plumvex"),
                                               m_cutter->port()));
    }
}

void Harness::endDatabase(const Action& action) {
    if (action.cleanup) action.cleanup();
    m_session.reset();
    dropDatabase();
    m_cutter.reset();
}

QStringList Harness::sequences() const {
    QStringList values;
    for (const QString& name : m_sequenceNames)
        values << m_session->rows(QStringLiteral("select last_value, is_called from ") + name);
    return values;
}

void Harness::restoreSequences(const QStringList& values) const {
    for (int i = 0; i < m_sequenceNames.size(); ++i) {
        const QStringList v = values[i].split(QLatin1Char('|'));
        m_session->exec(QStringLiteral("select setval('%1', %2, %3)")
                            .arg(m_sequenceNames[i], v[0],
                                 v[1] == QLatin1String("t") ? QStringLiteral("true")
                                                            : QStringLiteral("false")));
    }
}

void Harness::killSession() {
    m_cutDone = true;
    m_session->exec(QStringLiteral(
        "select pg_terminate_backend(pid, 5000) from pg_stat_activity where datname = "
        "current_database() and pid <> pg_backend_pid() and backend_type = 'client backend'"));
}

void Harness::breakLink() {
    if (!m_silent) return killSession();
    m_cutDone = true;
    m_cutter->goSilent();
    m_cutter->settle();
}

void Harness::userActs() {
    // What the windows wrote on their own before (marks set in a list, say) is not the action's.
    m_before = snapshot();
    m_sequencesBefore = sequences();
    m_acting = true;
    m_statements = 0;
    if (m_cut == Cut::Idle) breakLink();
    const auto atCommit = [this](LinkCutter::AtCommit at) {
        m_silent ? m_cutter->silenceAtCommit(at) : m_cutter->cutAtCommit(at);
    };
    if (m_cut == Cut::CommitLost) atCommit(LinkCutter::AtCommit::BeforeServer);
    if (m_cut == Cut::CommitAnswerLost) atCommit(LinkCutter::AtCommit::AfterServer);
}

QStringList Harness::plainBoxes() const {
    QStringList texts;
    for (const MessageRecord& m : m_boxes)
        if (m.buttons != MsgButtons::YesNo) texts << m.text;
    return texts;
}

Harness::Run Harness::perform(const Action& action, Cut cut, int k) {
    m_cut = cut;
    m_cutAt = k;
    m_acting = false;
    m_statements = 0;
    m_cutDone = false;
    m_before.clear();
    m_boxes.clear();
    m_answer = QMessageBox::Yes;
    guarded([&] { action.run(*this); });
    m_acting = false;
    m_cut = Cut::None;
    Run run;
    run.boxes = plainBoxes();
    run.state = snapshot();
    run.before = m_before;
    run.sequencesBefore = m_sequencesBefore;
    run.statements = m_statements;
    run.cutDone = m_cutDone || (m_cutter && m_cutter->commitsCut() > 0);
    return run;
}

namespace lost {

// What the user may be told when the action is not saved, and when it is.
bool saysNotSaved(const QString& text) {
    return text == lostlink::notSaved() || text == lostlink::unreachable();
}
bool isLostLink(const QString& text) {
    return saysNotSaved(text) || text == lostlink::unknown() || text == lostlink::saved() ||
           text == lostlink::notRead() || text == lostlink::commandUnknown() ||
           text == lostlink::interrupted();
}

}  // namespace lost

bool Harness::point(const Action& action, const Run& reference, Cut cut, int k, QString* why) {
    const bool relay = cut == Cut::CommitLost || cut == Cut::CommitAnswerLost || m_silent;
    freshDatabaseFor(action, relay);
    const auto ending = qScopeGuard([&] { endDatabase(action); });
    const Run run = perform(action, cut, k);
    const QStringList& before = run.before;
    if (!run.cutDone) {
        *why = QStringLiteral("the cut never happened");
        return false;
    }
    const bool unchanged = run.state == before;
    const bool saved = run.state == reference.state;
    QStringList strange;  // boxes that are neither the action's own nor a lost-link message
    for (const QString& box : run.boxes)
        if (!reference.boxes.contains(box) && !lost::isLostLink(box)) strange << box;
    if (!strange.isEmpty()) {
        *why = QStringLiteral("unclear message: ") + strange.join(QStringLiteral(" | "));
        return false;
    }
    const bool toldNotSaved = std::any_of(run.boxes.cbegin(), run.boxes.cend(), lost::saysNotSaved);
    const bool toldLost = std::any_of(run.boxes.cbegin(), run.boxes.cend(), [](const QString& b) {
        return lost::isLostLink(b) && b != lostlink::saved();
    });
    if (saved && !unchanged) {
        if (toldNotSaved) {
            *why = QStringLiteral("saved, but the user was told it was not: ") +
                   run.boxes.join(QStringLiteral(" | "));
            return false;
        }
        if (cut == Cut::Idle && run.boxes != reference.boxes) {
            *why = QStringLiteral("a reconnect after an idle cut was not silent: ") +
                   run.boxes.join(QStringLiteral(" | "));
            return false;
        }
        if (cut == Cut::CommitAnswerLost && !run.boxes.contains(lostlink::saved())) {
            *why = QStringLiteral("the commit went through, the user was not told so");
            return false;
        }
    } else if (unchanged) {
        if (!toldLost) {
            *why = QStringLiteral("nothing saved, and the user was not told: ") +
                   run.boxes.join(QStringLiteral(" | "));
            return false;
        }
        if (run.boxes.contains(lostlink::saved())) {
            *why = QStringLiteral("nothing saved, but the user was told it was");
            return false;
        }
    } else {
        QStringList differs;
        for (int i = 0; i < run.state.size() && i < before.size(); ++i)
            if (run.state[i] != before[i] && run.state[i] != reference.state.value(i))
                differs << run.state[i].section(QLatin1Char('|'), 0, 0);
        *why = QStringLiteral("half done in ") + differs.join(QLatin1Char(' '));
        return false;
    }

    // The next action, on the connection the cut left behind.
    if (unchanged) {
        restoreSequences(run.sequencesBefore);
        const Run again = perform(action, Cut::None, 0);
        if (again.before != reference.before || again.state != reference.state ||
            again.boxes != reference.boxes) {
            *why = QStringLiteral("the action again did not work: ") +
                   again.boxes.join(QStringLiteral(" | "));
            return false;
        }
    } else {
        // Saved: the action again may be refused in its own words, never for the link.
        Run again = perform(action, Cut::None, 0);
        const auto toldOfLink = [](const Run& r) {
            return std::any_of(r.boxes.cbegin(), r.boxes.cend(), lost::isLostLink);
        };
        if (m_silent && !toldOfLink(run) && toldOfLink(again)) {
            // The link went silent after the action's last answer, and the action had nothing
            // more to ask: the next thing the user does meets the silence, waits out the limit
            // and is told so. That must hold, and the one after must work.
            const bool wrote = !again.before.isEmpty() && again.state != again.before;
            if (wrote &&
                std::any_of(again.boxes.cbegin(), again.boxes.cend(), lost::saysNotSaved)) {
                *why =
                    QStringLiteral("the next action was saved, but the user was told it was not");
                return false;
            }
            again = perform(action, Cut::None, 0);
        }
        for (const QString& box : again.boxes)
            if (lost::isLostLink(box)) {
                *why = QStringLiteral("the next action lost the link: ") + box;
                return false;
            }
    }
    if (DataModule6->ADO_DB.isDead()) {
        *why = QStringLiteral("the connection stayed dead");
        return false;
    }
    return true;
}

std::vector<Action> catalogue();

int Harness::exec(const QStringList& filters) {
    createWindows();
    odbc::testing::setHook([this](odbc::Connection& c, odbc::testing::Point p) {
        if (!m_acting || &c != &DataModule6->ADO_DB) return;
        using odbc::testing::Point;
        if (p == Point::Statement) {
            ++m_statements;
            if (m_cut == Cut::BeforeStatement && !m_cutDone && m_statements == m_cutAt)
                killSession();
        } else if (!m_cutDone && ((p == Point::BeforeCommit && m_cut == Cut::BeforeCommit) ||
                                  (p == Point::AfterCommit && m_cut == Cut::AfterCommit))) {
            breakLink();
        }
    });
    int killTried = 0, killSurvived = 0, lostTried = 0, lostSurvived = 0, silentTried = 0,
        silentSurvived = 0;
    for (const Action& action : catalogue()) {
        if (!filters.isEmpty() &&
            std::none_of(filters.cbegin(), filters.cend(),
                         [&](const QString& f) { return action.name.contains(f); }))
            continue;
        // The action on a sound link: what it writes, what it says, how many statements.
        freshDatabaseFor(action, false);
        const Run reference = perform(action, Cut::None, 0);
        endDatabase(action);
        if (reference.before.isEmpty() || reference.state == reference.before) {
            std::fprintf(stderr, "FAILED %s: the action wrote nothing on a sound link (%s)\n",
                         qPrintable(action.name), qPrintable(reference.boxes.join(" | ")));
            ++killTried;
            ++lostTried;
            ++silentTried;
            continue;
        }
        for (int k = 1; k <= reference.statements; ++k) {
            QString why;
            ++killTried;
            if (point(action, reference, Cut::BeforeStatement, k, &why))
                ++killSurvived;
            else
                std::fprintf(stderr, "FAILED %s, before statement %d: %s\n",
                             qPrintable(action.name), k, qPrintable(why));
        }
        for (Cut cut : {Cut::BeforeCommit, Cut::CommitLost, Cut::CommitAnswerLost, Cut::AfterCommit,
                        Cut::Idle}) {
            QString why;
            ++lostTried;
            if (point(action, reference, cut, 0, &why))
                ++lostSurvived;
            else
                std::fprintf(stderr, "FAILED %s, %s: %s\n", qPrintable(action.name), cutName(cut),
                             qPrintable(why));
        }
        // The same points with the link gone silent. The limit is short to keep the run short,
        // and is read when the link opens: set before the database is made, gone after.
        m_silent = true;
        qputenv("ORVEL_ANSWER_TIMEOUT", QByteArray::number(kSilentLimitSeconds));
        for (Cut cut : {Cut::BeforeCommit, Cut::CommitLost, Cut::CommitAnswerLost, Cut::AfterCommit,
                        Cut::Idle}) {
            QString why;
            ++silentTried;
            if (point(action, reference, cut, 0, &why))
                ++silentSurvived;
            else
                std::fprintf(stderr, "FAILED %s, silent %s: %s\n", qPrintable(action.name),
                             cutName(cut), qPrintable(why));
        }
        qunsetenv("ORVEL_ANSWER_TIMEOUT");
        m_silent = false;
    }
    odbc::testing::setHook({});
    std::printf("kill_points: %d of %d\nlost_connection: %d of %d\nsilent_link: %d of %d\n",
                killSurvived, killTried, lostSurvived, lostTried, silentSurvived, silentTried);
    std::fflush(stdout);
    return killSurvived == killTried && lostSurvived == lostTried && silentSurvived == silentTried
               ? 0
               : 1;
}

// ---- The catalogue: one entry per action; windows that land later add theirs here. ----

Dataset& childData(const QObject* window, const char* name) {
    return *Harness::control<Dataset>(window, name);
}

std::vector<Action> catalogue() {
    using H = Harness;
    std::vector<Action> actions;

    // Перемещение (73): the painted bracket from warehouse 13 to 14.
    actions.push_back({QStringLiteral("transfer"),
                       QString(),
                       [](H& h) {
                           h.on()[Form50] = H::acting([] {
                               childData(Form50, "stock").locate(QStringLiteral("id"), 18);
                               H::click(Form50, "Button2");
                           });
                           h.on()[Form73] = [&h](FormBase* w) {
                               H::control<DbLookupCombo>(w, "cb_stock")->setKeyValue(14);
                               H::type(w, "Edit1", QStringLiteral("20"));
                               h.userActs();
                               H::click(w, "Button1");
                               return w->result();
                           };
                           Form50->showFromMenu();
                       },
                       {}});

    // Приёмка строки приходного ордера (38): 50 of material 101 at 90 into warehouse 10, or
    // 1000 at 84 taken from purchase line 2, whose request is then bought in full.
    struct Acceptance {
        const char* name;
        const char* line;
    };
    for (const Acceptance& acceptance :
         {Acceptance{"receipt line acceptance",
                     "insert into stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, "
                     "price) select 900, 90, id, id_msm, 50, 90 from "
                     "cmn_inventory_items.inventory_items where id=101"},
          Acceptance{"receipt line acceptance from a purchase line",
                     "update stk_purchase.purchase_spec set state=2 where id=2;"
                     "insert into stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, "
                     "price, id_purchase_spec) select 900, 90, id, id_msm, 1000, 84, 2 from "
                     "cmn_inventory_items.inventory_items where id=101"}}) {
        actions.push_back(
            {QString::fromUtf8(acceptance.name),
             QStringLiteral("insert into stk_stocks.stock_in (id, date_in, id_department, "
                            "id_jur_pers, id_accomp_doc) values (90, current_date, 10, 4, '5');") +
                 QString::fromUtf8(acceptance.line),
             [](H& h) {
                 Dataset& orders = DataModule6->stock_in;
                 orders.open();
                 orders.locate(QStringLiteral("id"), 90);
                 h.on()[Form38] = H::acting([&h] {
                     childData(Form38, "spec_in").locate(QStringLiteral("id"), 900);
                     h.userActs();
                     H::doubleClickRow(Form38, "DBGridEh1");
                 });
                 Form38->showLinesOf(orders);
                 orders.close();
             },
             [] {
                 DataModule6->stock.setFiltered(false);
                 DataModule6->stock.close();
                 DataModule6->stock_in.close();
             }});
    }

    // Удаление приходного ордера (37) with its lines, one of them taken from purchase line 2.
    actions.push_back(
        {QStringLiteral("receipt order delete"),
         QStringLiteral("insert into stk_stocks.stock_in (id, date_in, id_department, id_jur_pers, "
                        "id_accomp_doc) values (90, current_date, 10, 4, '5');"
                        "update stk_purchase.purchase_spec set state=2 where id=2;"
                        "insert into stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, "
                        "price, id_purchase_spec) select 900, 90, id, id_msm, 1000, 84, 2 from "
                        "cmn_inventory_items.inventory_items where id=101;"
                        "insert into stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, "
                        "price) select 901, 90, id, id_msm, 10, 4 from "
                        "cmn_inventory_items.inventory_items where id=105"),
         [](H& h) {
             h.on()[Form37] = H::acting([&h] {
                 DataModule6->stock_in.locate(QStringLiteral("id"), 90);
                 h.userActs();
                 H::click(Form37, "Button3");
             });
             Form37->showJournal();
         },
         [] { DataModule6->stock_in.close(); }});

    // Строки заявок на закупку в приходный ордер (65): both open purchase lines taken.
    actions.push_back(
        {QStringLiteral("purchase lines into a receipt order"),
         QStringLiteral("insert into stk_stocks.stock_in (id, date_in, id_department, id_jur_pers, "
                        "id_accomp_doc) values (90, current_date, 10, 4, '5')"),
         [](H& h) {
             Dataset& orders = DataModule6->stock_in;
             orders.open();
             orders.locate(QStringLiteral("id"), 90);
             int showings = 0;
             h.on()[Form65] = [&h, &showings](FormBase* w) {
                 if (showings++) return int(QDialog::Rejected);
                 Dataset& ds = childData(w, "purchase_spec");
                 auto* grid = H::control<DbGrid>(w, "DBGridEh1");
                 for (int r = 0; r < ds.recordCount(); ++r)
                     grid->selectionModel()->select(
                         grid->model()->index(r, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
                 w->setResult(QDialog::Rejected);
                 h.userActs();
                 H::click(w, "Button2");
                 return w->result();
             };
             h.on()[Form38] = H::acting([] { H::click(Form38, "Button6"); });
             Form38->showLinesOf(orders);
             orders.close();
         },
         [] { DataModule6->stock_in.close(); }});

    // Резерв (48) with the issue window (72): blank and paint for all of bracket line 1, or for
    // 50 of its 200 pieces, which splits the line.
    for (const char* quantity : {"", "50"}) {
        actions.push_back(
            {*quantity ? QStringLiteral("reserve part of a line")
                       : QStringLiteral("reserve and issue"),
             QStringLiteral("update stk_stocks.stock set count=310, reserve=0 where id=14;"
                            "update stk_stocks.stock set count=99, reserve=0 where id=11"),
             [quantity](H& h) {
                 h.on()[Form72] = [quantity](FormBase* w) {
                     if (*quantity) H::type(w, "Edit1", QString::fromUtf8(quantity));
                     H::control<DbLookupCombo>(w, "cb_stock")->setKeyValue(12);
                     H::control<DbLookupCombo>(w, "cb_ral_stock")->setKeyValue(11);
                     H::click(w, "Button1");
                     if (w->result() != QDialog::Accepted) H::click(w, "Button2");
                     return w->result();
                 };
                 h.on()[Form48] = [&h](FormBase*) {
                     if (DataModule6->app_spec.locate(QStringLiteral("id"), 1)) {
                         h.userActs();
                         Form48->Reserve(0);
                     }
                     return int(QDialog::Rejected);
                 };
                 Form48->showForProduct(401, 0);
             },
             [] {
                 DataModule6->app_spec.setFiltered(false);
                 DataModule6->app_spec.close();
             }});
    }

    // Заказ недостающего (48): made blanks for line 1, bought blanks for a support line, paint.
    struct Shortage {
        const char* name;
        const char* fixture;
        int product, line, kind;
    };
    for (const Shortage& order :
         {Shortage{"order made blanks",
                   "update stk_stocks.stock set count=150, reserve=0 where id=14", 401, 1, 0},
          Shortage{"order bought blanks",
                   "update stk_stocks.stock set count=0 where id=4;"
                   "insert into mnf_app.app_spec(id, id_app_doc, id_ii, id_ral, id_gds, cnt, "
                   "price) values (50, 1, 405, 0, 104, 10, 100)",
                   405, 50, 0},
          Shortage{"order paint", "update stk_stocks.stock set count=10, reserve=0 where id=11",
                   401, 1, 1}}) {
        actions.push_back({QString::fromUtf8(order.name), QString::fromUtf8(order.fixture),
                           [order](H& h) {
                               Dataset& lines = DataModule6->app_spec;
                               lines.close();
                               lines.setParam(QStringLiteral("ii_id1"), order.product);
                               lines.setParam(QStringLiteral("ii_id2"), order.product);
                               lines.setFilter(QStringLiteral("cnt_done>0 and state=0"));
                               lines.setFiltered(true);
                               lines.open();
                               if (!lines.locate(QStringLiteral("id"), order.line)) return;
                               h.userActs();
                               Form48->OrderShortage(order.kind);
                           },
                           [] {
                               DataModule6->app_spec.setFiltered(false);
                               DataModule6->app_spec.close();
                           }});
    }

    // Приход ГП (53): two finished lines marked and received into order 5.
    actions.push_back(
        {QStringLiteral("finished goods receipt"),
         QStringLiteral("insert into stk_stocks.stock_in(date_in, id_department, id_jur_pers, "
                        "id_accomp_doc) values (current_date, 14, 7, '0');"
                        "update mnf_app.app_spec set state=3, done=80, gds_price=23200 where id=4"),
         [](H& h) {
             h.on()[Form53] = [&h](FormBase* w) {
                 // Marked as the user left them: after a lost link the marks stay.
                 Dataset& candidates = childData(Form53, "app_spec_in");
                 for (int line : {11, 4}) {
                     candidates.locate(QStringLiteral("id"), line);
                     if (candidates.field(QStringLiteral("accept_stock")).asInteger() == 0)
                         H::click(Form53, "Button1");
                 }
                 h.userActs();
                 H::click(w, "Button3");
                 return w->result();
             };
             h.on()[Form50] = H::acting([] { H::click(Form50, "Button1"); });
             h.on()[Form51] = H::acting([] {
                 childData(Form51, "stock_in").locate(QStringLiteral("id"), 5);
                 H::doubleClickRow(Form51, "DBGridEh1");
             });
             Form50->showFromMenu();
         },
         {}});

    // Отгрузка в производство (47): the blank of line 3 with its paint released.
    actions.push_back({QStringLiteral("release to production"),
                       QString(),
                       [](H& h) {
                           h.on()[Form36] = H::acting([] { H::click(Form36, "Button3"); });
                           h.on()[Form47] = H::acting([&h] {
                               DataModule6->spec_out.locate(QStringLiteral("id"), 1);
                               h.userActs();
                               H::click(Form47, "Button1");
                           });
                           Form36->showFromMenu();
                       },
                       {}});

    // Наряд (11): brackets painted on line 5 by a worker without records; 65 of them are more
    // than the line needs, and the issue window (72) books the excess on a line of its own.
    struct Record {
        const char* name;
        const char* fixture;
        const char* pieces;
    };
    for (const Record& record :
         {Record{"work record", "", "10"},
          Record{"work record with excess issue",
                 "update stk_stocks.stock set count=78.5, reserve=4.8 where id=12", "65"}}) {
        actions.push_back(
            {QString::fromUtf8(record.name),
             QString::fromUtf8(record.fixture),
             [record](H& h) {
                 h.on()[Form45] = H::acting([] { H::click(Form45, "Button1"); });
                 h.on()[Form5] = H::acting([] {
                     DataModule6->workers.locate(QStringLiteral("id"), 2);
                     H::click(Form5, "Button2");
                 });
                 h.on()[Form72] = H::acting([] {
                     H::control<DbLookupCombo>(Form72, "cb_stock")->setKeyValue(12);
                     H::control<DbLookupCombo>(Form72, "cb_ral_stock")->setKeyValue(11);
                     H::click(Form72, "Button1");
                     if (Form72->result() != QDialog::Accepted) H::click(Form72, "Button2");
                 });
                 h.on()[Form11] = H::acting([&h, record] {
                     H::control<DbLookupCombo>(Form11, "LCB_id_doc")->setKeyValue(401);
                     H::control<DbLookupCombo>(Form11, "LCB_id_doc_item")->setKeyValue(5);
                     H::click(Form11, "Button3");
                     H::type(Form11, "Edit3", QString::fromUtf8(record.pieces));
                     H::type(Form11, "Edit6", QStringLiteral("3"));
                     h.userActs();
                     H::click(Form11, "Button1");
                     if (Form11->recordId() != 0 && Form11->result() == 0)
                         H::click(Form11, "Button2");
                 });
                 H::control<QRadioButton>(Form45, "RadioButton1")->setChecked(true);
                 Form45->showFromMenu();
             },
             {}});
    }

    // Удаление заявки (41) with its lines and shipments.
    actions.push_back({QStringLiteral("request delete"), QString(),
                       [](H& h) {
                           Dataset& docs = DataModule6->app_doc;
                           docs.close();
                           docs.open();
                           if (!docs.locate(QStringLiteral("id"), 1)) return;
                           h.userActs();
                           H::click(Form41, "Button3");
                       },
                       [] { DataModule6->app_doc.close(); }});

    // Удаление группы строк заявки (42): the brackets of request 1 in RAL 7035.
    actions.push_back(
        {QStringLiteral("request line group delete"),
         QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, id_ral, id_gds, cnt, "
                        "price, cost_price) values (1, 401, 304, 201, 10, 305, 177.85)"),
         [](H& h) {
             Dataset& docs = DataModule6->app_doc;
             docs.close();
             docs.open();
             if (!docs.locate(QStringLiteral("id"), 1)) return;
             h.on()[Form42] = [&h](FormBase* w) {
                 if (childData(w, "app_spec").locate(QStringLiteral("price"), 310)) {
                     h.userActs();
                     H::click(w, "Button3");
                 }
                 return int(QDialog::Rejected);
             };
             H::doubleClickRow(Form41, "DBGridEh1");
         },
         [] {
             childData(Form42, "app_spec").close();
             DataModule6->app_doc.close();
         }});

    // Строка заявки (44): a new painted line of request 1 with its shipment quantity.
    actions.push_back({QStringLiteral("request line add"), QString(),
                       [](H& h) {
                           Dataset& docs = DataModule6->app_doc;
                           docs.close();
                           docs.open();
                           if (!docs.locate(QStringLiteral("id"), 1)) return;
                           h.on()[Form3] = [](FormBase* w) {
                               if (!DataModule6->inventory_items.locate(QStringLiteral("id"), 401))
                                   return int(QDialog::Rejected);
                               H::click(w, "Button2");
                               return w->result();
                           };
                           h.on()[Form44] = [&h](FormBase* w) {
                               H::click(w, "Button5");
                               H::control<DbLookupCombo>(w, "LCB_ral")->setKeyValue(306);
                               H::control<QLineEdit>(w, "Edit3")->setText(QStringLiteral("5"));
                               H::control<QLineEdit>(w, "Edit1")->setText(QStringLiteral("400"));
                               w->setResult(QDialog::Rejected);
                               h.userActs();
                               H::click(w, "Button1");
                               if (w->result() != QDialog::Accepted) H::click(w, "Button2");
                               return w->result();
                           };
                           h.on()[Form42] = [](FormBase* w) {
                               H::click(w, "Button1");
                               return int(QDialog::Rejected);
                           };
                           H::doubleClickRow(Form41, "DBGridEh1");
                       },
                       [] {
                           childData(Form42, "app_spec").close();
                           childData(Form44, "ral").close();
                           childData(Form44, "cost_price").close();
                           DataModule6->app_doc.close();
                       }});

    // Удаление строки приходного ордера (38): the line taken from purchase line 2 goes, the
    // purchase line is to be bought again.
    actions.push_back(
        {QStringLiteral("receipt line delete"),
         QStringLiteral("insert into stk_stocks.stock_in (id, date_in, id_department, id_jur_pers, "
                        "id_accomp_doc) values (90, current_date, 10, 4, '5');"
                        "update stk_purchase.purchase_spec set state=2 where id=2;"
                        "insert into stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, "
                        "price, id_purchase_spec) select 900, 90, id, id_msm, 1000, 84, 2 from "
                        "cmn_inventory_items.inventory_items where id=101"),
         [](H& h) {
             Dataset& orders = DataModule6->stock_in;
             orders.open();
             orders.locate(QStringLiteral("id"), 90);
             h.on()[Form38] = H::acting([&h] {
                 if (!childData(Form38, "spec_in").locate(QStringLiteral("id"), 900)) return;
                 h.userActs();
                 H::click(Form38, "Button3");
             });
             Form38->showLinesOf(orders);
             orders.close();
         },
         [] { DataModule6->stock_in.close(); }});

    // Спецификация (69) of shipment request 2: marketing adds a line through the ready-to-ship
    // list (70) and the quantity window (71), or deletes line 15; the warehouse ships line 15 by
    // "Отгрузить" or by the double click that also marks it.
    struct ShipmentLine {
        const char* name;
        bool warehouse;
        const char* button;  // nullptr: the double click
    };
    for (const ShipmentLine& a : {ShipmentLine{"shipment line add", false, "Button1"},
                                  ShipmentLine{"shipment line delete", false, "Button3"},
                                  ShipmentLine{"shipment line ship", true, "Button5"},
                                  ShipmentLine{"shipment line double click", true, nullptr}}) {
        actions.push_back(
            {QString::fromUtf8(a.name),
             QStringLiteral("update stk_stocks.stock set reserve=5 where id=21"),
             [a](H& h) {
                 h.on()[Form67] = H::acting([] {
                     if (childData(Form67, "stock_out").locate(QStringLiteral("id"), 2))
                         H::doubleClickRow(Form67, "DBGridEh1");
                 });
                 h.on()[Form70] = H::acting([] {
                     if (childData(Form70, "app_spec").locate(QStringLiteral("id_ii"), 403))
                         H::click(Form70, "Button1");
                 });
                 h.on()[Form71] = [&h](FormBase* w) {
                     H::type(w, "Edit1", QStringLiteral("60"));
                     H::control<DbLookupCombo>(w, "cb_stock")->setKeyValue(13);
                     w->setResult(QDialog::Rejected);
                     h.userActs();
                     H::click(w, "Button1");
                     if (w->result() != QDialog::Accepted) H::click(w, "Button2");
                     return w->result();
                 };
                 h.on()[Form69] = H::acting([&h, a] {
                     if (a.button == QByteArrayView("Button1")) {
                         H::click(Form69, "Button1");
                         return;
                     }
                     if (!childData(Form69, "app_spec").locate(QStringLiteral("id"), 15)) return;
                     h.userActs();
                     if (a.button)
                         H::click(Form69, a.button);
                     else
                         H::doubleClickRow(Form69, "DBGridEh1");
                 });
                 a.warehouse ? Form67->showForWarehouse() : Form67->showFromMenu();
             },
             {}});
    }

    // Перестроить (19): the piece-work rows of March 2024 built again from the work records.
    actions.push_back(
        {QStringLiteral("time sheet rebuild"),
         QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, time) values "
                        "('2024-03-04', 1, 2, 8), ('2024-03-05', 2, 3, 5);"
                        "insert into accounts_dep.h_tabel(w_id, smena, month, year, i_type, d1) "
                        "values (2, 1, 3, 2024, 0, 4)"),
         [](H& h) {
             h.on()[Form19] = [&h](FormBase* w) {
                 h.userActs();
                 H::click(w, "Button1");
                 return int(QDialog::Rejected);
             };
             Form19->showForMonth(QDate(2024, 3, 5));
         },
         {}});

    // Строки заявки на закупку (62) of request 4: line 5 released by a double click, or the
    // request released on closing once all its lines are.
    struct PurchaseAction {
        const char* name;
        const char* fixture;
        bool closing;
    };
    for (const PurchaseAction& a :
         {PurchaseAction{"purchase line switch", "", false},
          PurchaseAction{"purchase request release on closing",
                         "update stk_purchase.purchase_spec set state=1 where id_purchase_doc=4",
                         true}}) {
        actions.push_back(
            {QString::fromUtf8(a.name),
             QString::fromUtf8(a.fixture),
             [a](H& h) {
                 h.on()[Form60] = H::acting([] {
                     if (Form60->requests().locate(QStringLiteral("id"), 4))
                         H::doubleClickRow(Form60, "DBGridEh1");
                 });
                 h.on()[Form62] = [&h, a](FormBase* w) {
                     if (a.closing) {
                         h.userActs();
                     } else {
                         if (!childData(w, "purchase_spec").locate(QStringLiteral("id"), 5))
                             return int(QDialog::Rejected);
                         h.userActs();
                         H::doubleClickRow(w, "DBGridEh1");
                     }
                     // "Выход": released on closing only where that is the action.
                     h.answer(a.closing ? QMessageBox::Yes : QMessageBox::No);
                     H::click(w, "Button4");
                     return int(QDialog::Rejected);
                 };
                 Form60->showFromMenu();
             },
             {}});
    }

    return actions;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The data layer's own warnings about each lost link would bury the failed points.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QStringList filters = app.arguments().mid(1);
    Harness harness;
    return harness.exec(filters);
}
