/*
 * Reads the current row of a request-line list into a RequestLine value field by field, and holds
 * the query text for an item's processes with the stock price of their blank.
 */
#include "production/request_line.h"

#include <cmath>

#include "data/DataModule.h"
#include "data/Dataset.h"

RequestLine RequestLine::current(const Dataset& lines) {
    RequestLine l;
    // A closed or empty list returns the default line, whose id of 0 tells callers there is
    // nothing to act on.
    if (!lines.isOpen() || lines.isEmpty()) return l;
    auto integer = [&](const char* f) { return lines.field(QLatin1String(f)).asInteger(); };
    auto number = [&](const char* f) { return lines.field(QLatin1String(f)).asFloat(); };
    l.id = integer("id");
    l.idAppDoc = integer("id_app_doc");
    l.idIi = integer("id_ii");
    l.idGds = integer("id_gds");
    l.typeGds = integer("id_type_gds");
    l.idRal = integer("id_ral");
    l.idPerson = integer("id_person");
    l.idJurPerson = integer("id_jur_person");
    l.dMnf = lines.field(QStringLiteral("d_mnf")).asDate();
    l.dOut = lines.field(QStringLiteral("d_out")).asDate();
    l.cntDone = number("cnt_done");
    l.gdsNeed = number("gds_need");
    l.ralNeed = number("ral_need");
    l.stkGds = number("stk_gds");
    l.stkRal = number("stk_ral");
    l.massa1 = number("massa_1gds");
    l.ralCons = number("ral_cons");
    l.price = lines.field(QStringLiteral("price")).asString();
    l.costPrice = lines.field(QStringLiteral("cost_price")).asString();
    // accept is stored as a number; any nonzero value counts as accepted.
    l.accept = integer("accept") != 0;
    return l;
}

// The left joins keep a process whose blank has no stock row, with a null price; a blank with
// several stock rows repeats the process once per row.
const QString processesWithBlankPriceSql = QStringLiteral(
    "SELECT pt.*, s.price, ii.marka, ii.id_type FROM mnf_proc_tech.proc_tech pt left join "
    "stk_stocks.stock s on s.id_ii = pt.id_gds left join cmn_inventory_items.inventory_items ii "
    "on ii.id=pt.id_gds where pt.id_inventory_items =:id_ii");
