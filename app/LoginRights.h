#pragma once

#include <QString>

// What a login may do beyond looking: the plant gives a few fixed accounts narrower rights.
// Names compare exactly as typed (after trimming), case and all.
struct LoginRights {
    bool referenceData = true;   // the "Справочники" menu
    bool addWorkRecords = true;  // "Добавить" in the production journal
    bool journalFrozen =
        false;  // the journal only shows: no shift switches, day off, refresh, grid, date
};

LoginRights rightsFor(const QString& login);
