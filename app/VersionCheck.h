#pragma once

#include <QString>

// Keeps every running client in step with the database: the newest client that connects stamps
// table ver with its build; an older one is told to start again later and ends. Runs when the
// login window is activated and every 30 seconds. A lost link is reported (thrown) once; the
// checks after it stay silent until one reaches the server again.
void VersionCheck();

inline const QString versionMismatchText =
    QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин.");
