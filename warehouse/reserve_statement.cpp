/*
 * Builds the reservation statement as text from the shared SQL helpers.
 */
#include "warehouse/reserve_statement.h"

#include "data/SqlText.h"
#include "production/request_line.h"

QString reserveOnRowStatement(qint64 item, qint64 stock, double quantity) {
    const QString qty = sqlQuantity(quantity);
    // The quantity text is used twice: once added to reserve, once as the free-stock floor.
    return QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve+") + qty +
           QStringLiteral(" WHERE id_ii=") + sql::key(item) + QStringLiteral(" AND id_stock=") +
           sql::key(stock) + QStringLiteral(" AND count-reserve>=") + qty;
}
