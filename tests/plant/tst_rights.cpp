// Who may do what, as the server keeps it: each group's demo login tries a statement of every
// kind over its own connection; the objects and the built-in account are checked for who owns
// them; and a login without reference rights walks a request from its line to the shipment
// through the plant's own actions.
#include <libpq-fe.h>

#include <QtTest>

#include "common/DemoWork.h"
#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "plant/production.h"
#include "plant/purchasing.h"
#include "plant/reservation.h"
#include "plant/shipping.h"
#include "plant/shopfloor.h"
#include "plant/warehouse.h"

namespace {

// What a statement needs, narrowest first; Owner: nobody who logs in.
enum Need { Look, Work, Full, Owner };

struct Login {
    const char* name;
    const char* password;
    Need group;
};
const Login logins[] = {
    {"econom", "demo", Look},
    {"brevant", "demo", Work},
    {"master", "demo", Full},
    {"sys", "plumvex", Full},
};

struct Statement {
    const char* what;
    Need need;
    const char* sql;
};
const Statement statements[] = {
    {"read items", Look, "select count(*) from cmn_inventory_items.inventory_items"},
    {"read the movement journal", Look, "select count(*) from stk_stocks.stk_move"},
    {"read the history of changes", Look, "select count(*) from adm_history.change_log"},
    {"stamp a build", Look, "select stamp_version(99991231, 0)"},
    {"item's cost price", Work,
     "update cmn_inventory_items.inventory_items set cost_price = 90 where id = 101"},
    {"request line", Work,
     "insert into mnf_app.app_spec (id_app_doc, id_ii, cnt) select min(id), 405, 5 from "
     "mnf_app.app_doc"},
    {"reserve on a stock row", Work,
     "update stk_stocks.stock set reserve = reserve + 1 where id = 1"},
    {"work record", Work,
     "insert into accounts_dep.smena (data, smena, w_id, o_id, i_id, kol_vo, cena) values "
     "(current_date, 1, 8, 14, 405, 1, 3.1)"},
    {"operation plan of a line", Work, "update mnf_proc_tech.tp_operation set done = done"},
    {"purchase request by the reserve", Work, "select stk_purchase.ins_purch_doc(3, '01.03.2025')"},
    {"table made later, operational schema", Work, "insert into mnf_app.t_later values (1)"},
    {"function made later", Work, "select public.f_later()"},
    {"item's name", Full,
     "update cmn_inventory_items.inventory_items set marka = marka || '*' where id = 101"},
    {"process", Full, "update mnf_proc_tech.proc_tech set s_caption = s_caption"},
    {"new unit", Full, "insert into cmn_msm.msm (s_caption) values ('Тонна')"},
    {"table made later, reference schema", Full, "insert into cmn_msm.t_later values (1)"},
    {"empty the database", Full, "select clear_operational_data()"},
    {"truncate a table", Owner, "truncate table accounts_dep.person_temp"},
    {"empty a schema", Owner, "select truncate_tables('stk_purchase')"},
    {"write the version row", Owner, "update ver set d = d"},
    {"write the movement journal", Owner,
     "insert into stk_stocks.stk_move (id_stock, id_ii, cnt, all_cnt) values (10, 101, 1, 1)"},
    {"write through a view", Owner, "update accounts_dep.vid_oper set vid = vid"},
    {"add to the history", Owner,
     "insert into adm_history.change_log (action, table_name) values ('DELETE', 'smena')"},
    {"alter the history", Owner, "update adm_history.change_log set login = 'nobody'"},
    {"delete from the history", Owner, "delete from adm_history.change_log"},
    {"empty the history", Owner, "truncate table adm_history.change_log"},
    {"write the history's own way", Owner, "select adm_history.record_insert()"},
    {"table made later, history schema", Owner, "insert into adm_history.t_later values (1)"},
    {"create a table in a plant schema", Owner, "create table mnf_app.t_mine (id int)"},
    {"create a table in public", Owner, "create table public.t_mine (id int)"},
};

// What the owner adds after the schema was loaded: it must get its schema's rights.
const char* laterObjectsSql =
    "create table mnf_app.t_later (id int); create table cmn_msm.t_later (id int); "
    "create table adm_history.t_later (id int); "
    "create function public.f_later() returns int language sql as 'select 1'";

}  // namespace

class TestRights : public WindowTest {
    Q_OBJECT

    static odbc::Connection& db() { return DataModule6->ADO_DB; }

    // The SQLSTATE of `sql` run by `login` over TCP with its password, in a transaction that is
    // rolled back; empty when it ran.
    QString stateOf(const QString& login, const QString& password, const QString& sql) const {
        const QByteArray info =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
                .arg(TestDb::port())
                .arg(m_db->name(), login, password)
                .toUtf8();
        PGconn* c = PQconnectdb(info.constData());
        const auto done = qScopeGuard([c] { PQfinish(c); });
        if (PQstatus(c) != CONNECTION_OK) return QStringLiteral("no connection: ") + login;
        PQclear(PQexec(c, "begin"));
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const QString result = state ? QString::fromLatin1(state) : QString();
        PQclear(r);
        PQclear(PQexec(c, "rollback"));
        return result;
    }

    int id(const QString& sql) const { return m_db->scalar(sql).toInt(); }

private slots:
    void initTestCase() {
        installSeams();
        freshDatabase();
        m_db->exec(QString::fromUtf8(laterObjectsSql));
    }
    void cleanupTestCase() { dropDatabase(); }

    // Allowed: the statement runs. Refused: the server says 42501, whatever the client shows.
    void statementsByGroup_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        for (const Login& l : logins)
            for (const Statement& s : statements)
                QTest::addRow("%s: %s", l.name, s.what)
                    << QString::fromLatin1(l.name) << QString::fromLatin1(l.password)
                    << QString::fromUtf8(s.sql) << (s.need <= l.group);
    }
    void statementsByGroup() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        QCOMPARE(stateOf(login, password, sql), allowed ? QString() : QStringLiteral("42501"));
    }

    // The built-in account is an ordinary full login; the owner, whom nobody logs in as, holds
    // the database and everything in it.
    void ownership() {
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select string_agg(concat_ws('/', rolname, rolsuper, rolcreatedb, "
                     "rolcreaterole, rolcanlogin), ' ' order by rolname) from pg_roles where "
                     "rolname in ('sys', 'orvel_owner')")),
                 QStringLiteral("orvel_owner/f/f/f/f sys/f/f/f/t"));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select (select count(*) from pg_class where relowner = 'sys'::regrole) + "
                     "(select count(*) from pg_proc where proowner = 'sys'::regrole) + "
                     "(select count(*) from pg_type where typowner = 'sys'::regrole) + "
                     "(select count(*) from pg_namespace where nspowner = 'sys'::regrole) + "
                     "(select count(*) from pg_database where datdba = 'sys'::regrole)")),
                 QStringLiteral("0"));
        // The plant's objects, not those of an extension it uses (nor their array types): the
        // server gives those to its own superuser.
        const QString plant = QStringLiteral(
            "join pg_namespace n on n.oid = %1 where n.nspname not like 'pg\\_%' and n.nspname "
            "<> 'information_schema' and not exists (select from pg_depend d where d.objid in "
            "(%2) and d.classid = '%3'::regclass and d.deptype = 'e')");
        const QString owners =
            QStringLiteral(
                "select string_agg(distinct o::regrole::text, ',') from (select relowner from "
                "pg_class c %1 union all select proowner from pg_proc p %2 union all select "
                "typowner from pg_type t %3 union all select nspowner from pg_namespace where "
                "nspname not like 'pg\\_%' and nspname <> 'information_schema' union all select "
                "datdba from pg_database where datname = current_database()) x(o)")
                .arg(plant.arg(QStringLiteral("c.relnamespace"), QStringLiteral("c.oid"),
                               QStringLiteral("pg_class")),
                     plant.arg(QStringLiteral("p.pronamespace"), QStringLiteral("p.oid"),
                               QStringLiteral("pg_proc")),
                     plant.arg(QStringLiteral("t.typnamespace"), QStringLiteral("t.oid, t.typelem"),
                               QStringLiteral("pg_type")));
        QCOMPARE(m_db->scalar(owners), QStringLiteral("orvel_owner"));
        QVERIFY(m_db->count(QStringLiteral("from pg_class c ") +
                            plant.arg(QStringLiteral("c.relnamespace"), QStringLiteral("c.oid"),
                                      QStringLiteral("pg_class"))) > 50);
    }

    // A login of the shop (no reference rights) walks a customer's request through the plant's
    // actions: the line, its material reserved and issued, the work on every step (one shared
    // with a mate), the time sheet, the goods received and shipped, and a bought material
    // received at its price. None of it may be refused by the server.
    void shopLoginWalksARequestToTheShipment() {
        DataModule6->reconnect(
            m_db->connectionString(QStringLiteral("brevant"), QStringLiteral("demo")));
        const QDate today = QDate::currentDate();
        const int movesBefore = id(QStringLiteral("select max(id) from stk_stocks.stk_move"));
        try {
            // 10 adjustable supports (405): 0.6 of strip (104, warehouse 10) a piece; cut,
            // drill and assemble (operations 14-16 of process 5).
            const Result<qint64> request =
                production::addRequest(db(), {3, 3, today, today.addDays(7)});
            QVERIFY(request);
            QVERIFY(production::addLine(
                db(), {request.value, 405, 104, false, 0, Decimal(10), Decimal(120)}));
            const int line =
                id(QStringLiteral("select id from mnf_app.app_spec where id_app_doc=%1")
                       .arg(request.value));

            reservation::IssuePlan plan;
            plan.line = {line, request.value, 405, 104, 0, Decimal(120), Decimal(88)};
            plan.pieces = Decimal(10);
            plan.blankNeed = Decimal(6);
            plan.blankWarehouse = 10;
            QVERIFY(reservation::reserveForLine(db(), plan));
            QVERIFY(production::releaseMaterials(db(), line, 0, Decimal(576)));

            for (int step = 1; step <= 3; ++step) {
                const shopfloor::WorkRecord w = demo::supportStep(step, request.value, line, today);
                const Result<shopfloor::RecordedWork> done =
                    shopfloor::recordWork(db(), w, std::nullopt);
                QVERIFY2(done, qPrintable(done.outcome.refusal()));
                if (step == 1) {
                    shopfloor::addToBrigade(db(), done.value.record, 13);
                    shopfloor::divideRecord(db(), done.value.record);
                }
            }
            shopfloor::rebuildTimeSheet(db(), today.month(), today.year());

            QVERIFY(warehouse::markForReceipt(db(), line));
            const Result<qint64> receipt = warehouse::addProductionReceipt(db(), today, 7, 13);
            QVERIFY(receipt);
            QVERIFY(warehouse::receiveProducts(db(), receipt.value, 13, {line}));

            const Result<qint64> shipment = shipping::createRequest(db(), {3, 3, today});
            QVERIFY(shipment);
            const Result<qint64> goods = shipping::addGoods(
                db(), {shipment.value, request.value, 405, 0, 13, Decimal(10), Decimal(120)});
            QVERIFY2(goods, qPrintable(goods.outcome.refusal()));
            QVERIFY(shipping::shipLine(db(), goods.value, false).value.lineShipped);

            // 100 sheets (101) bought at 90 into warehouse 10: the item's cost price follows.
            const Result<qint64> purchase = purchasing::addRequest(db(), {4, 3, today.addDays(10)});
            QVERIFY(purchase);
            QVERIFY(purchasing::addLine(db(), purchase.value, 101, Decimal(100), Decimal(90)));
            const Result<qint64> order =
                warehouse::addReceiptOrder(db(), {today, QStringLiteral("17"), 4, 10});
            QVERIFY(order);
            QVERIFY(
                warehouse::addReceiptLine(db(), order.value, 101, 1, Decimal(100), Decimal(90)));
            QVERIFY(warehouse::acceptReceiptLine(
                db(), id(QStringLiteral("select id from stk_stocks.spec_in where id_stock_in=%1")
                             .arg(order.value))));
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.sqlState() + QLatin1Char(' ') + e.message()));
        }
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', state, trim_scale(done)) "
                                             "from mnf_app.app_spec where id_app_doc=%1")
                                  .arg(id(QStringLiteral("select max(id) from mnf_app.app_doc")))),
                 QStringLiteral("5/10"));
        // The journal names the login that moved the stock, not the owner whose rights wrote it.
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(distinct s_user, ',') from "
                                             "stk_stocks.stk_move where id > %1")
                                  .arg(movesBefore)),
                 QStringLiteral("brevant"));
    }
};

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
