// The data module against the demo plant: its shared datasets, the decimal normaliser, the
// statement-text helpers and the two forms of connection string.
#include <QScopeGuard>
#include <QtTest>

#include "common/TestDb.h"
#include "data/ConnectionStrings.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/SqlText.h"
#include "data/Transaction.h"

// Qt Test fixture. Qt runs init and cleanup around every test function and every data row, so each
// case starts with a fresh test database and a fresh data module.
class TestDataModule : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // While a test runs, this module is reachable through the global DataModule6. Cleanup clears
    // that pointer and resets this before m_db, so the module is gone before the database it
    // connected to.
    std::unique_ptr<TDataModule6> m_module;

private slots:
    void init() {
        m_db = std::make_unique<TestDb>();
        m_module = std::make_unique<TDataModule6>();
        // The one-argument NormalizeDecimal calls below are checked against the delim set on this
        // instance.
        DataModule6 = m_module.get();
        m_module->reconnect(m_db->connectionString());
        // Set after reconnect, so each test starts with a point as separator whatever the
        // connection left in delim.
        m_module->delim = QStringLiteral(".");
    }
    void cleanup() {
        // Cleared first, so the global never points at the module once the next line destroys it.
        DataModule6 = nullptr;
        m_module.reset();
        m_db.reset();
    }

    // Rows show that only the first comma or point is swapped for delim and nothing else is
    // touched. With "." the text "1,234.5" gives "1.234.5", with two points, and "1,2,3" gives
    // "1.2,3". An empty text becomes "0", and leading blanks and the sign pass through.
    void normalizeDecimal_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("delim");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "."
                               << "0";
        QTest::newRow("comma to point") << "12,5"
                                        << "."
                                        << "12.5";
        QTest::newRow("point to comma") << "12.5"
                                        << ","
                                        << "12,5";
        QTest::newRow("integer") << "7"
                                 << "."
                                 << "7";
        QTest::newRow("only the comma of 1,234.5") << "1,234.5"
                                                   << "."
                                                   << "1.234.5";
        QTest::newRow("second separator stays") << "1,2,3"
                                                << "."
                                                << "1.2,3";
        QTest::newRow("sign and blanks pass") << " -3,5"
                                              << "."
                                              << " -3.5";
    }
    // Each row is checked in two forms: with the separator passed in, and with it taken from the
    // module's delim. Both must give the same text.
    void normalizeDecimal() {
        QFETCH(QString, typed);
        QFETCH(QString, delim);
        QFETCH(QString, expected);
        QCOMPARE(NormalizeDecimal(typed, delim), expected);
        m_module->delim = delim;
        QCOMPARE(NormalizeDecimal(typed), expected);
    }

    // Before the version check has read the separator, a number must not lose its separator.
    void normalizeDecimalBeforeVersionCheck() {
        // With delim empty, "12,5" still comes back as "12.5", so a point is used while no
        // separator is known.
        m_module->delim.clear();
        QCOMPARE(NormalizeDecimal(QStringLiteral("12,5")), QStringLiteral("12.5"));
    }

    // An empty expected value marks input that sql::number must refuse. Accepted text is trimmed
    // and given a point: "  7 " gives "7", "-3,25" gives "-3.25", and a trailing separator is
    // kept, so "5," gives "5.". Letters, an exponent, a second separator or any further statement
    // text are refused.
    void numberBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("comma") << "12,5"
                               << "12.5";
        QTest::newRow("point") << "12.5"
                               << "12.5";
        QTest::newRow("blanks") << "  7 "
                                << "7";
        QTest::newRow("empty is zero") << ""
                                       << "0";
        QTest::newRow("negative") << "-3,25"
                                  << "-3.25";
        QTest::newRow("trailing separator") << "5,"
                                            << "5.";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("two separators") << "1,234.5"
                                        << "";
        QTest::newRow("exponent") << "1e5"
                                  << "";
        QTest::newRow("statement smuggled in") << "1; delete from ver"
                                               << "";
    }
    void numberBox() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Refused input must raise InputError; a normal return reaches QFAIL.
        if (expected.isEmpty()) {
            try {
                sql::number(typed, QStringLiteral("Кол-во"));
                QFAIL("a text that is not a number was let through");
            } catch (const InputError& e) {
                // The message must name the caption passed as second argument and quote the input
                // without its surrounding blanks.
                QVERIFY(e.message().contains(QStringLiteral("Кол-во")));
                QVERIFY(e.message().contains(typed.trimmed()));
            }
        } else {
            QCOMPARE(sql::number(typed), expected);
        }
    }

    // sql::integer trims blanks as sql::number does but refuses a decimal separator, so "4,2"
    // fails here.
    void integerBox() {
        QCOMPARE(sql::integer(QStringLiteral(" 42 ")), QStringLiteral("42"));
        QVERIFY_THROWS_EXCEPTION(InputError, sql::integer(QStringLiteral("4,2")));
        QVERIFY_THROWS_EXCEPTION(InputError, sql::integer(QStringLiteral("abc")));
    }

    // A name holding quotes, a backslash and a statement of its own is stored exactly as typed
    // and runs nothing else.
    void quotedTextIsStoredExactly() {
        const QString name = QStringLiteral("Сверловка O'Brien \\ \"x\"'; delete from ver; --");
        // The statement is built by concatenation, so only sql::text stands between the typed name
        // and the statement text.
        m_module->cmd_all.setCommandText(
            QStringLiteral(
                "insert into mnf_operation.operation_type (s_caption, s_description) values (") +
            sql::text(name) + QStringLiteral(", '')"));
        m_module->cmd_all.execute();
        // The row is found by a prefix pattern, so the lookup itself does not need the full name
        // quoted. The value read back must equal the name character for character.
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption from mnf_operation.operation_type "
                                             "where s_caption like 'Сверловка O%'")),
                 name);
        // The ver table still holds its one row, so the delete inside the name did not run.
        QCOMPARE(m_db->count(QStringLiteral("from ver")), 1);
    }

    // Day 5 and month 3 differ, so reading the literal from sql::date in the wrong order would
    // give 3 May and fail the comparison.
    void datesAreReadAsDayMonth() {
        m_module->Control.setSql(QStringLiteral("select ") + sql::date(QDate(2024, 3, 5)) +
                                 QStringLiteral("::date as d"));
        m_module->Control.open();
        QCOMPARE(m_module->Control.field(QStringLiteral("d")).asDate(), QDate(2024, 3, 5));
        m_module->Control.close();
    }

    // Each row names a child dataset of the module by object name and lists the fields it must
    // expose once open; f splits a space-separated list. The four shift journals share one field
    // list. The three H_Tabel grids share fixed columns plus d1 to d31, one per day of a month.
    void sharedDatasetsOpenWithTheirFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("fields");
        const auto f = [](const char* list) {
            return QString::fromLatin1(list).split(QLatin1Char(' '));
        };
        QTest::newRow("workers")
            << "workers"
            << f("s_caption s_second_name s_first_name s_third_name b_employee id s_staffpos "
                 "s_department dep_id s_role role_id staff_id");
        QTest::newRow("department")
            << "department" << f("s_caption s_description id_parent type s_type id s_parent");
        QTest::newRow("staffpos")
            << "staffpos" << f("id_department s_caption d_begin d_end s_description id s_dep");
        QTest::newRow("role") << "role" << f("id s_name s_caption d_begin d_end b_active yesno");
        QTest::newRow("jur_person")
            << "jur_person" << f("s_caption s_full_caption s_ogrn s_inn id");
        QTest::newRow("nomenclature")
            << "nomenclature" << f("s_caption id id_department s_department");
        QTest::newRow("inventory_items")
            << "inventory_items"
            << f("s_type marka massa id id_nom s_nom id_type width thick ral s_ral id_msm ral_cons "
                 "s_identification tp_cnt cost_price id_gds s_caption_gds massa_kg");
        QTest::newRow("msm") << "msm" << f("id s_caption s_identification n_round");
        QTest::newRow("operation_type") << "operation_type" << f("s_caption s_description id");
        QTest::newRow("operation") << "operation"
                                   << f("id_type id id_state price id_inventory_items id_proc_tech "
                                        "s_type marka s_state orderby");
        QTest::newRow("proc_tech")
            << "proc_tech" << f("s_ii s_caption full_price id_inventory_items id id_gds s_gds");
        QTest::newRow("stock") << "stock"
                               << f("id id_stock id_ii count price ii_caption d_caption reserve "
                                    "gds_price job_price balance ral_price id_ral");
        QTest::newRow("stock_in") << "stock_in"
                                  << f("id_jur_pers date_in d_datetime jp_caption id_department "
                                       "dep_caption id id_accomp_doc cnt_accept");
        QTest::newRow("app_doc")
            << "app_doc"
            << f("id d_date id_jur_person id_person d_mnf d_out m_id id_app_doc id_app_spec "
                 "s_jp_caption s_person_caption id_jp state s_state");
        QTest::newRow("app_spec")
            << "app_spec"
            << f("id cnt_done cnt id_ii ii_s_caption msm_s_caption yesno accept id_ral "
                 "ral_s_caption ral_need gds_need stk_gds stk_ral ral_cons gds_s_caption id_gds "
                 "job_price gds_price id_app_doc ad_id_app_doc id_type_gds d_mnf d_out "
                 "id_jur_person id_person id_app_spec yesno_stk accept_stock done price massa_1gds "
                 "cost_price id_ad id_ps state s_state");
        QTest::newRow("spec_out")
            << "spec_out"
            << f("marka id_stock_out cnt_gds d_datetime accept id id_app_doc msm_caption yesno "
                 "id_app_spec ral_cons price s_caption ii_id id_nom all_price_gds id_ral id_stock");
        const QStringList smena = f(
            "id data smena i_id o_id w_id cena fio marka vid_oper nmn id_1 kol_vo brak summa prize "
            "time ok vvod id_doc id_doc_item f_gds_qty_use id_gds_use id_cons_use s_caption_color");
        for (const char* s : {"Smena1", "Smena2", "Smena3", "Smena4"})
            QTest::newRow(s) << s << smena;
        QStringList grid = f("fio w_id month year smena id summ");
        for (int d = 1; d <= 31; ++d) grid << QStringLiteral("d%1").arg(d);
        for (const char* h : {"H_Tabel_1", "H_Tabel_2", "H_Tabel_3"}) QTest::newRow(h) << h << grid;
    }
    // Datasets with parameters get values taken from the demo data, so their queries return rows.
    // Fields are then checked by name. All datasets except Smena4 and H_Tabel_3 must return at
    // least one row.
    void sharedDatasetsOpenWithTheirFields() {
        QFETCH(QString, name);
        QFETCH(QStringList, fields);
        Dataset* ds = m_module->findChild<Dataset*>(name);
        QVERIFY2(ds, "the data module has no dataset of that name");
        // The smallest existing process id, so the operation list has a process to show.
        if (name == QLatin1String("operation"))
            ds->setParam(QStringLiteral("id_proc_tech"),
                         m_db->scalar(QStringLiteral("select min(id) from mnf_proc_tech.proc_tech"))
                             .toLongLong());
        if (name == QLatin1String("app_spec")) {
            const qint64 product =
                m_db->scalar(QStringLiteral("select min(id_ii) from mnf_app.app_spec"))
                    .toLongLong();
            // The same product id goes into both parameters.
            ds->setParam(QStringLiteral("ii_id1"), product);
            ds->setParam(QStringLiteral("ii_id2"), product);
        }
        if (name.startsWith(QLatin1String("Smena"))) {
            // The shift is the last character of the name, so "Smena3" gives 3. The day is the
            // latest one recorded for that shift, or today if it has none.
            const int shift = name.right(1).toInt();
            const QString day =
                m_db->scalar(QStringLiteral("select coalesce(max(data), current_date) from "
                                            "accounts_dep.smena where smena=%1")
                                 .arg(shift));
            // The scalar comes back as text and is parsed as an ISO date before it is bound.
            ds->setParam(QStringLiteral("data"), QDate::fromString(day, Qt::ISODate));
            ds->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
        }
        if (name.startsWith(QLatin1String("H_Tabel"))) {
            // The period is packed as year*100+month, so 202403 gives year 2024 and month 3. An
            // empty table falls back to 202401.
            const QString period = m_db->scalar(QStringLiteral(
                "select coalesce(max(year*100+month), 202401) from accounts_dep.h_tabel"));
            ds->setParam(QStringLiteral("yea"), period.toInt() / 100);
            ds->setParam(QStringLiteral("mnth"), period.toInt() % 100);
        }
        ds->open();
        // fieldIndex gives a negative index for a name the result lacks.
        for (const QString& field : fields)
            QVERIFY2(ds->fieldIndex(field) >= 0,
                     qPrintable(name + QStringLiteral(" lacks ") + field));
        // These two datasets are exempt from the row check.
        if (!name.startsWith(QLatin1String("Smena4")) &&
            !name.startsWith(QLatin1String("H_Tabel_3")))
            QVERIFY2(ds->recordCount() > 0, "the demo plant should show rows here");
        ds->close();
    }

    // On every row, b_active must read as exactly 0 or 1, and yesno beside it must show "+" for 1
    // and "-" for 0.
    void flagsReadAsOneOrZero() {
        m_module->role.open();
        for (int row = 0; row < m_module->role.recordCount(); ++row) {
            const qint64 flag =
                m_module->role.integer(row, m_module->role.fieldIndex(QStringLiteral("b_active")));
            QVERIFY(flag == 0 || flag == 1);
            const QString shown =
                m_module->role.text(row, m_module->role.fieldIndex(QStringLiteral("yesno")));
            QCOMPARE(shown, flag ? QStringLiteral("+") : QStringLiteral("-"));
        }
    }

    void placeholderItemNeverListed() {
        m_module->inventory_items.open();
        // No row with id 0 may appear in the list of inventory items.
        QVERIFY(!m_module->inventory_items.locate(QStringLiteral("id"), 0));
    }

    void connectionStrings() {
        // Neither data source is in the test's odbc.ini, so both get the client's keepalives.
        const QString keepalives = QStringLiteral(
            ";KeepaliveTime=30;KeepaliveInterval=10;"
            "pqopt={keepalives_count=3 tcp_user_timeout=60000}");
        // The initial string is in data-source form and converts to DSN, UID and PWD pairs
        // followed by the keepalive options.
        QCOMPARE(connstr::toOdbc(TDataModule6::initialConnectionString),
                 QStringLiteral("DSN=orvel_erp_dev;UID=sys;PWD=plumvex") + keepalives);
        // A password holding ';' or '}' is wrapped in braces with each '}' doubled, so "p;w}d"
        // becomes "{p;w}}d}".
        QCOMPARE(connstr::toOdbc(connstr::dataSource(QStringLiteral("test"), QStringLiteral("ivan"),
                                                     QStringLiteral("p;w}d"))),
                 QStringLiteral("DSN=test;UID=ivan;PWD={p;w}}d}") + keepalives);
        // The driver form names the PostgreSQL Unicode driver, uses port 5432 when none is given
        // and asks for SSLmode=allow.
        const QString driver = connstr::driver(QStringLiteral("host"), QStringLiteral("db"),
                                               QStringLiteral("ivan"), QStringLiteral("pw"));
        QVERIFY(driver.startsWith(QStringLiteral(
            "DRIVER={PostgreSQL "
            "UNICODE};DATABASE=db;SERVER=host;PORT=5432;UID=ivan;PWD=pw;SSLmode=allow;")));
        // The driver form braces such a password in the same way.
        QVERIFY(connstr::driver(QStringLiteral("host"), QStringLiteral("db"),
                                QStringLiteral("ivan"), QStringLiteral("p;w}d"))
                    .contains(QStringLiteral(";PWD={p;w}}d};")));
        // A driver-form string passes through toOdbc unchanged, without the keepalives added to
        // the data-source form.
        QCOMPARE(connstr::toOdbc(driver), driver);
    }

    // A password holding ';', braces and spaces at its ends reaches the server as typed, in
    // the driver form and in the data-source form (login orvel_typed of the test server).
    void passwordAsTyped() {
        const QString login = QStringLiteral("orvel_typed");
        const QString password = QStringLiteral(" pl;um{v}ex ");
        // Restores the test database connection on every exit from the test, including the early
        // return of a failed QVERIFY.
        const auto back = qScopeGuard([&] { m_module->reconnect(m_db->connectionString()); });
        // Driver form, against the local server on the test port.
        m_module->reconnect(connstr::driver(QStringLiteral("127.0.0.1"), m_db->name(), login,
                                            password, TestDb::port()));
        QVERIFY(m_module->ADO_DB.isOpen());
        // The same login and password, in the data-source form.
        m_module->reconnect(connstr::dataSource(m_db->dataSource(), login, password));
        QVERIFY(m_module->ADO_DB.isOpen());
    }

    // The data-source form reaches the server through the user's odbc.ini.
    void dataSourceForm() {
        const QString source = m_db->dataSource();
        m_module->reconnect(
            connstr::dataSource(source, QStringLiteral("sys"), QStringLiteral("plumvex")));
        QVERIFY(m_module->ADO_DB.isOpen());
        // With a wrong password, reconnect throws DbError and the module is left with no open
        // connection, not with the earlier one.
        QVERIFY_THROWS_EXCEPTION(
            DbError, m_module->reconnect(connstr::dataSource(source, QStringLiteral("sys"),
                                                             QStringLiteral("wrong"))));
        QVERIFY(!m_module->ADO_DB.isOpen());
        // An unknown data source name also throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, m_module->reconnect(connstr::dataSource(
                                              QStringLiteral("no_such_source"),
                                              QStringLiteral("sys"), QStringLiteral("plumvex"))));
    }
};

// Builds main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
