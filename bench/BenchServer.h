#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

#include "data/ConnectionStrings.h"

// What the benchmark programs share: their settings from the environment bench/run sets, the
// server they measure on, and the "name: value" lines they print.

inline QString env(const char* name, const char* fallback) {
    const QByteArray v = qgetenv(name);
    return QString::fromUtf8(v.isEmpty() ? QByteArray(fallback) : v);
}

inline void line(const char* name, double value, int decimals = 3) {
    std::printf("%s: %.*f\n", name, decimals, value);
}

struct BenchServer {
    QString port = env("ORVEL_BENCH_PGPORT", "5432");
    QString database = env("ORVEL_BENCH_DB", "orvel_bench");
    QString user = env("ORVEL_BENCH_USER", "sys");
    QString password = env("ORVEL_BENCH_PASSWORD", "plumvex");

    QByteArray libpq() const {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
            .arg(port, database, user, password)
            .toUtf8();
    }
    QString odbc() const {
        return connstr::driver(QStringLiteral("127.0.0.1"), database, user, password, port.toInt());
    }
};
