// The period's output as the reports window gives it, 10,000 rows: exported to an .xlsx
// workbook and printed to a PDF, each measured against opening the same rows as a dataset, in
// one run. bench/run starts the server; this fills a month of work records and prints one
// "name: value" line per figure.

#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

#include "bench/BenchServer.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"
#include "shopfloor/report_layout.h"
#include "shopfloor/reports.h"
#include "shopfloor/spreadsheet.h"
#include "ui/Messages.h"
#include "ui/XlsxBook.h"

namespace {

// January 2024: `groups` distinct report rows (50 kinds of item x 100 colours x 2 kinds of
// work), each from two work records of different days and workers.
bool fill(PGconn* pg, int groups) {
    const QByteArray sql = QStringLiteral(R"sql(
delete from accounts_dep.smena;
insert into cmn_contractor.person (id, s_caption) select 700000 + g, 'Работник ' || g
  from generate_series(0, 199) g on conflict do nothing;
insert into cmn_inventory_items.nomenclature (id, s_caption)
  select 700000 + g, 'Вид изделий ' || g from generate_series(0, 49) g on conflict do nothing;
insert into cmn_inventory_items.inventory_items (id, marka, id_type, id_nom, massa)
  select 700000 + g, 'Изделие ' || g, 1, 700000 + g, 1.25 from generate_series(0, 49) g
  on conflict do nothing;
insert into mnf_operation.operation_type (id, s_caption) values (700000, 'Сборка'), (700001, 'Покраска')
  on conflict do nothing;
insert into mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items, id_gds)
  values (700000, 'ТП', 700000, 700000) on conflict do nothing;
insert into mnf_operation.operation (id, id_proc_tech, id_type, id_state, id_inventory_items, price)
  values (700000, 700000, 700000, 1, 700000, 5.5), (700001, 700000, 700001, 0, 700000, 7.25)
  on conflict do nothing;
insert into accounts_dep.smena (data, smena, w_id, o_id, i_id, color, kol_vo, brak, cena)
  select date '2024-01-01' + (g % 31), 1, 700000 + g % 200, 700000 + (g % %1) / (%1 / 2),
         700000 + (g % %1) % 50, ((g % %1) / 50) % 100, 10 + g % 7, g % 2, 5.5
    from generate_series(0, 2 * %1 - 1) g;
analyze accounts_dep.smena; analyze cmn_inventory_items.inventory_items; analyze cmn_contractor.person;
)sql")
                               .arg(groups)
                               .toUtf8();
    PGresult* r = PQexec(pg, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "report bench: %s", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchServer server;
    const int groups = env("ORVEL_BENCH_REPORT_ROWS", "10000").toInt();
    const int reps = env("ORVEL_BENCH_REPS", "7").toInt();

    const QByteArray conninfo = server.libpq();
    PGconn* pg = PQconnectdb(conninfo.constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        std::fprintf(stderr, "report bench: libpq: %s", PQerrorMessage(pg));
        return 1;
    }
    const bool filled = fill(pg, groups);
    PQfinish(pg);
    if (!filled) return 1;

    // The workbook is written for real, into a folder of its own; nothing is shown.
    QTemporaryDir documents;
    workbooks::setDocumentsFolder(documents.path());
    workbooks::setOpener([](const QString&) {});
    Messages::setResponder([](const MessageRecord&) { return QMessageBox::Ok; });

    const QDate from(2024, 1, 1), to(2024, 2, 1);
    try {
        odbc::Connection connection;
        connection.open(server.odbc());
        auto query = [&](const QString& sql) {
            auto ds = std::make_unique<Dataset>(&connection);
            ds->setSql(sql);
            ds->setParam(QStringLiteral("data1"), from);
            ds->setParam(QStringLiteral("data2"), to);
            return ds;
        };
        const QString exportSql = period_reports::exportSql();
        const QString reportSql = period_reports::querySql(period_reports::Report::Products);
        {
            // Warm the server's cache, the driver and the fonts once.
            query(exportSql)->open();
            auto warm = query(reportSql);
            warm->open();
        }

        // Each figure is the best of `reps` runs, and the runs of the figures take turns, so
        // that a busy moment of the machine falls on all of them alike.
        int rows = 0, reportRows = 0, pages = 0;
        const QString pdf = documents.filePath(QStringLiteral("report.pdf"));
        const ReportLayout products =
            period_reports::layout(period_reports::Report::Products, from, to);
        double openMs = 1e300, xlsxMs = 1e300, fillMs = 1e300, reportOpenMs = 1e300, pdfMs = 1e300,
               layoutMs = 1e300;
        auto time = [](double& best, const std::function<void()>& run) {
            QElapsedTimer t;
            t.start();
            run();
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        };
        for (int i = 0; i < reps; ++i) {
            time(openMs, [&] {
                auto ds = query(exportSql);
                ds->open();
                rows = ds->recordCount();
            });
            // The whole button: open, fill the workbook, save the file.
            time(xlsxMs, [&] {
                auto ds = query(exportSql);
                ds->open();
                Spreadsheet book(Spreadsheet::Variant::Reports);
                book.openWorkbook(QString(), QStringLiteral("Отчеты"));
                period_reports::writeExport(book, *ds);
                book.setVisible(true);
            });
            // The same without saving: what filling the cells takes.
            time(fillMs, [&] {
                auto ds = query(exportSql);
                ds->open();
                Spreadsheet book(Spreadsheet::Variant::Reports);
                book.openWorkbook(QString(), QStringLiteral("Отчеты"));
                period_reports::writeExport(book, *ds);
            });
            time(reportOpenMs, [&] {
                auto ds = query(reportSql);
                ds->open();
                reportRows = ds->recordCount();
            });
            time(pdfMs, [&] {
                auto ds = query(reportSql);
                ds->open();
                pages = renderReportPdf(products, *ds, pdf);
            });
            auto ds = query(reportSql);
            ds->open();
            time(layoutMs, [&] { layOutReport(products, *ds); });
        }
        if (rows != groups || reportRows != groups || pages <= 0) {
            std::fprintf(stderr, "report bench: %d and %d rows, %d pages\n", rows, reportRows,
                         pages);
            return 1;
        }

        line("xlsx_export_vs_open", xlsxMs / openMs);
        line("report_pdf_vs_open", pdfMs / reportOpenMs);
        line("report_rows", rows, 0);
        line("report_pdf_pages", pages, 0);
        line("report_open_ms", openMs, 1);
        line("xlsx_export_ms", xlsxMs, 1);
        line("xlsx_fill_ms", fillMs, 1);
        line("report_pdf_open_ms", reportOpenMs, 1);
        line("report_pdf_ms", pdfMs, 1);
        line("report_layout_ms", layoutMs, 1);
    } catch (const DbError& e) {
        std::fprintf(stderr, "report bench: %s (%s)\n", e.what(), qPrintable(e.sqlState()));
        return 1;
    }
    return 0;
}
