#pragma once

#include <QString>

// The reservation of material on one warehouse row, as one conditional statement: the reserve
// goes up only as far as the row's own free stock, so two workstations reserving the same row at
// once cannot push it past its count. A statement that changes no row means there was not enough
// free stock. Run inside the caller's transaction.
QString reserveOnRowStatement(qint64 item, qint64 stock, double quantity);
