// A list window over the 200,000-row movement journal, under the offscreen platform: how soon
// the grid has its first screen of rows against the whole read, the longest time the window
// thread goes without handling events meanwhile, and the client's resident memory once the
// window (opened, sorted by two titles, searched) is closed against before it was opened.

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/Startup.h"
#include "bench/BenchServer.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"
#include "ui/DbGrid.h"

namespace {

qint64 residentBytes() {
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const QList<GridColumn> kColumns = {
    {QStringLiteral("marka"), QStringLiteral("МТР")},
    {QStringLiteral("s_caption"), QStringLiteral("Склад")},
    {QStringLiteral("cnt"), QStringLiteral("Кол-во")},
    {QStringLiteral("yesno"), QStringLiteral("Движение")},
    {QStringLiteral("all_cnt"), QStringLiteral("Остаток")},
    {QStringLiteral("d_date"), QStringLiteral("Дата")},
    {QStringLiteral("s_user"), QStringLiteral("Пользователь")},
};

// The journal's window as far as the list goes: a grid over the dataset, shown.
struct ListWindow {
    QWidget window;
    Dataset dataset;
    DbGrid* grid;
    explicit ListWindow(odbc::Connection& db, const QString& sql) : dataset(&db) {
        dataset.setSql(sql);
        grid = new DbGrid(&window);
        grid->setColumns(kColumns);
        grid->setDataset(&dataset);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        window.resize(900, 600);
        window.show();
        QApplication::processEvents();
    }
    // The rows the grid's viewport holds.
    int screenRows() const {
        return grid->viewport()->height() / qMax(1, grid->verticalHeader()->defaultSectionSize());
    }
    void sortSearchAndClose() {
        dataset.setSort(QStringLiteral("s_caption"));
        dataset.setSort(QStringLiteral("marka"));
        dataset.setFilter(QStringLiteral("marka like '%болт%'"));
        dataset.setFiltered(true);
        QApplication::processEvents();
        window.close();
        dataset.close();
    }
};

struct Open {
    double firstScreenMs = 0;
    double wholeMs = 0;
    double longestStallMs = 0;
};

// Opens the list in a shown window and turns the event loop until every row is in.
Open openWhole(ListWindow& w) {
    Open o;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = 0;
    qint64 longest = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
        if (o.firstScreenMs == 0 && w.grid->model()->rowCount() >= w.screenRows())
            o.firstScreenMs = double(now) / 1e6;
    });
    turn.start();
    w.dataset.open();
    {
        // The open itself held the thread until here.
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
        if (w.grid->model()->rowCount() >= w.screenRows()) o.firstScreenMs = double(now) / 1e6;
    }
    while (w.dataset.isLoading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    o.wholeMs = double(clock.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    if (o.firstScreenMs == 0) o.firstScreenMs = o.wholeMs;
    o.longestStallMs = double(longest) / 1e6;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    returnFreedMemory();  // as the client does at start
    QApplication app(argc, argv);
    const BenchServer server;
    const QString query = env("ORVEL_BENCH_QUERY", "select 1");
    try {
        odbc::Connection db;
        db.open(server.odbc());

        // The client after login has shown a list or two: fonts, collation and the reader's
        // link are in place before the measured window opens.
        {
            ListWindow warm(db, QStringLiteral("select * from (%1) q limit 2000").arg(query));
            warm.dataset.open();
            warm.dataset.waitForLoad();
            warm.sortSearchAndClose();
        }
        QApplication::processEvents();

        std::vector<double> ratio, stall, whole, first;
        double memoryRatio = 0;
        const int reps = 3;
        for (int rep = 0; rep < reps; ++rep) {
            const qint64 before = residentBytes();
            {
                ListWindow w(db, query);
                const Open o = openWhole(w);
                if (w.dataset.recordCount() < 1000) {
                    std::fprintf(stderr, "list bench: only %d rows\n", w.dataset.recordCount());
                    return 1;
                }
                ratio.push_back(o.firstScreenMs / o.wholeMs);
                stall.push_back(o.longestStallMs);
                whole.push_back(o.wholeMs);
                first.push_back(o.firstScreenMs);
                w.sortSearchAndClose();
            }
            QApplication::processEvents();
            const qint64 after = residentBytes();
            memoryRatio = std::max(memoryRatio, double(after) / double(before));
            std::fprintf(stderr, "list bench: rss before %.1f MB, after close %.1f MB\n",
                         double(before) / 1048576.0, double(after) / 1048576.0);
        }

        // The same list read at once on the main link, for comparison.
        Dataset plain(&db);
        plain.setSql(query);
        QElapsedTimer t;
        t.start();
        plain.open();
        const double plainMs = double(t.nsecsElapsed()) / 1e6;
        plain.close();

        line("list_first_screen_vs_open", median(ratio));
        line("window_longest_stall_ms", median(stall), 1);
        line("memory_after_close_vs_before", memoryRatio);
        line("list_whole_background_vs_plain_open", median(whole) / plainMs);
        line("list_first_screen_ms", median(first), 1);
        line("list_whole_ms", median(whole), 1);
        line("list_plain_open_ms", plainMs, 1);
    } catch (const DbError& e) {
        std::fprintf(stderr, "list bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
