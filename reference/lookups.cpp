/*
 * Holds the small helpers the reference windows share: the departments query, the key of a lookup
 * box, the start-of-name search filter, and trimmed text fields.
 */
#include "reference/lookups.h"

#include "data/Dataset.h"
#include "ui/DbLookupCombo.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"

const QString departmentsByNameSql =
    QStringLiteral("select * from cmn_department.department order by s_caption");

qint64 lookupKey(const DbLookupCombo* box) {
    const QVariant key = box->keyValue();
    bool ok = false;
    const qint64 id = key.isValid() ? key.toLongLong(&ok) : 0;
    // Examples: an unset box gives 0; a key of -1 gives 0; a key of 7 gives 7.
    return ok && id > 0 ? id : 0;
}

QString captionStartsWith(const QString& typed) {
    // Example: "abc" gives s_caption like 'abc%'.
    return QStringLiteral("s_caption like '") + typed + QStringLiteral("%'");
}

QString trimmedField(const Dataset& record, const char* name) {
    return record.field(QString::fromLatin1(name)).asString().trimmed();
}
