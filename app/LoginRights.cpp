/*
 * Gives every login full rights except the listed accounts; econom also gets a frozen journal, and
 * any other login, empty included, keeps the defaults.
 */
#include "app/LoginRights.h"

LoginRights rightsFor(const QString& login) {
    LoginRights rights;
    if (login == QLatin1String("brevant") || login == QLatin1String("kostel") ||
        login == QLatin1String("miravel")) {
        rights.referenceData = false;
        rights.addWorkRecords = false;
    }
    if (login == QLatin1String("econom")) {
        rights.referenceData = false;
        rights.addWorkRecords = false;
        rights.journalFrozen = true;
    }
    return rights;
}
