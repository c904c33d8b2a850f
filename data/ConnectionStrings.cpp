#include "data/ConnectionStrings.h"

#include <QStringList>

#include "data/odbc/LinkSettings.h"

namespace connstr {

namespace {

// TCP keepalives, so that a server or a link that died while the client waits or sits idle is
// noticed in about a minute rather than the system's two hours: the first probe after 30 s of
// silence, then one every 10 s, given up after 3; data left unacknowledged for 60 s ends the
// link too. A link that goes silent behind a relay that still acknowledges everything is left to
// the answer limit (data/odbc/AnswerWatch.h).
const QLatin1String keepaliveTimes("KeepaliveTime=30;KeepaliveInterval=10");
const QLatin1String keepaliveLimits("pqopt={keepalives_count=3 tcp_user_timeout=60000}");

// A value as ODBC takes it: braced, with '}' doubled, where it holds ';', '{' or '}' or begins
// or ends with a space, so that any password or name arrives as typed.
QString odbcValue(const QString& value) {
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

}  // namespace

QString dataSource(const QString& dsn, const QString& login, const QString& password) {
    return QStringLiteral("Provider=MSDASQL.1;Password=") + password +
           QStringLiteral(";Persist Security Info=True;User ID=") + login +
           QStringLiteral(";Data Source=") + dsn;
}

QString driver(const QString& server, const QString& database, const QString& login,
               const QString& password, int port) {
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + odbcValue(database) +
           QStringLiteral(";SERVER=") + odbcValue(server) + QStringLiteral(";PORT=") +
           QString::number(port) + QStringLiteral(";UID=") + odbcValue(login) +
           QStringLiteral(";PWD=") + odbcValue(password) +
           QStringLiteral(
               ";SSLmode=allow;"
               "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;"
               "ShowSystemTables=0;Fetch=100;UnknownSizes=0;MaxVarcharSize=255;"
               "MaxLongVarcharSize=8190;"
               "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;"
               "BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
               "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;"
               "LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1;") +
           keepaliveTimes + QLatin1Char(';') + keepaliveLimits;
}

namespace {

// Reads "key=value" out of the data-source form. The password is written there as typed and
// may itself hold ';', so it runs up to ";Persist Security Info=" rather than the next ';'.
QString adoValue(const QString& text, const QString& key, const QString& next) {
    const QString head = key + QLatin1Char('=');
    int start = text.indexOf(head, 0, Qt::CaseInsensitive);
    if (start < 0) return QString();
    start += head.size();
    int end = next.isEmpty() ? -1
                             : text.indexOf(QLatin1Char(';') + next + QLatin1Char('='), start,
                                            Qt::CaseInsensitive);
    if (end < 0) end = next.isEmpty() ? text.size() : text.indexOf(QLatin1Char(';'), start);
    if (end < 0) end = text.size();
    return text.mid(start, end - start);
}

}  // namespace

QString toOdbc(const QString& connectionString) {
    if (!connectionString.startsWith(QLatin1String("Provider=MSDASQL"), Qt::CaseInsensitive))
        return connectionString;
    const QString password = adoValue(connectionString, QStringLiteral("Password"),
                                      QStringLiteral("Persist Security Info"));
    const QString login =
        adoValue(connectionString, QStringLiteral("User ID"), QStringLiteral("Data Source"));
    const QString dsn = adoValue(connectionString, QStringLiteral("Data Source"), QString());
    QString odbc = QStringLiteral("DSN=") + odbcValue(dsn) + QStringLiteral(";UID=") +
                   odbcValue(login) + QStringLiteral(";PWD=") + odbcValue(password);
    // The keepalives of the driver form, where the data source does not set its own: a key of
    // the string would win over IT's settings in odbc.ini (libpq options such as certificates
    // for TLS among them).
    const auto dataSourceSets = [&dsn](const char* key) {
        return !odbc::dataSourceValue(dsn, QLatin1String(key)).isEmpty();
    };
    if (!dataSourceSets("KeepaliveTime") && !dataSourceSets("KeepaliveInterval"))
        odbc += QLatin1Char(';') + keepaliveTimes;
    if (!dataSourceSets("pqopt")) odbc += QLatin1Char(';') + keepaliveLimits;
    return odbc;
}

}  // namespace connstr
