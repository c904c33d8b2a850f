/*
 * Runs one read and keeps its whole result in memory. select expands the parameters, executes the
 * statement, binds every column as text and fetches block after block into flat row-major cell and
 * null vectors, with the column names lower-cased. Each typed getter goes through cell, which
 * finds the column by its lower-cased name, checks the row, returns null for a NULL value and
 * otherwise points at the text, which the getter then converts.
 */
#include "data/Rows.h"

#include "data/DbError.h"
#include "data/Feedback.h"
#include "data/odbc/Connection.h"
#include "data/odbc/Statement.h"

Rows Rows::select(odbc::Connection& connection, const QString& sql, const Params& params) {
    QString text;
    const std::vector<odbc::Parameter> parameters = params.bind(sql, &text);
    feedback::BusyScope wait;
    // A lost connection is reopened only outside a transaction; inside one, the statement runs on
    // the connection as it is.
    if (!connection.inTransaction()) connection.reopenIfLost();
    odbc::Statement statement(connection);
    statement.execDirect(text, parameters);
    Rows rows;
    const int columns = statement.columnCount();
    for (int c = 0; c < columns; ++c) {
        rows.m_names << statement.column(c).name.toLower();
        statement.bind(c, odbc::BindAs::Text);
    }
    if (columns > 0) {
        // fetchBlock gives the number of rows in the block, and 0 when none are left. Cells go in
        // row by row, so three columns of two rows make six cells.
        while (const int fetched = statement.fetchBlock()) {
            for (int r = 0; r < fetched; ++r)
                for (int c = 0; c < columns; ++c) {
                    const bool null = statement.isNull(c, r);
                    rows.m_nulls.push_back(null);
                    rows.m_cells.push_back(null ? QString() : statement.text(c, r));
                }
        }
    }
    statement.drain();
    return rows;
}

const QString* Rows::cell(int row, const QString& name) const {
    const qsizetype column = m_names.indexOf(name.toLower());
    if (column < 0)
        throw DbError(QStringLiteral("Поле «%1» не найдено").arg(name), QStringLiteral("42703"));
    if (row < 0 || row >= count())
        throw DbError(QStringLiteral("Нет строки %1 в выборке").arg(row + 1),
                      QStringLiteral("02000"));
    // With three columns, row 2 column 1 is cell 2 × 3 + 1 = 7.
    const size_t at = size_t(row) * size_t(m_names.size()) + size_t(column);
    return m_nulls[at] ? nullptr : &m_cells[at];
}

bool Rows::isNull(int row, const QString& name) const { return cell(row, name) == nullptr; }

QString Rows::text(int row, const QString& name) const {
    const QString* v = cell(row, name);
    return v ? *v : QString();
}

qint64 Rows::id(int row, const QString& name) const {
    const QString* v = cell(row, name);
    if (!v) return 0;
    // numeric(15,0) keys may come as "12" or "12.0000" depending on the expression.
    const qsizetype point = v->indexOf(QLatin1Char('.'));
    // "12.0000" is cut to "12" and gives 12. A text that is not a number converts to 0.
    return (point < 0 ? *v : v->left(point)).toLongLong();
}

Decimal Rows::decimal(int row, const QString& name) const {
    const QString* v = cell(row, name);
    return v ? Decimal::stored(*v) : Decimal();
}

double Rows::real(int row, const QString& name) const {
    const QString* v = cell(row, name);
    return v ? v->toDouble() : 0.0;
}

bool Rows::flag(int row, const QString& name) const {
    const QString* v = cell(row, name);
    if (!v) return false;
    // Only "1", "t" and "true" in any case count as true; "0", "f" and any other text are false.
    return *v == QLatin1String("1") ||
           v->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || *v == QLatin1String("t");
}

QDate Rows::date(int row, const QString& name) const {
    const QString* v = cell(row, name);
    return v ? QDate::fromString(v->left(10), Qt::ISODate) : QDate();
}
