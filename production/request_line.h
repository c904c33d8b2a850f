#pragma once

#include <QDate>
#include <QString>

#include "data/Decimal.h"

class Dataset;

// One request line as the line view of the reserve lists it (the data module's app_spec, and
// the reserve window's own query over the same text for the work record): what the reserve,
// the ordering of shortages and the issue to production read of it. Read once, so an action
// stays on its line even when a refresh moves the list's cursor to another one.
struct RequestLine {
    qint64 id = 0;
    qint64 idAppDoc = 0;
    qint64 idIi = 0;      // the product
    qint64 idGds = 0;     // its blank
    qint64 typeGds = 0;   // item type of the blank: 0 bought, otherwise made here
    qint64 idRal = 0;     // the colour, 0 none
    qint64 idPerson = 0;  // executor and customer of the line's request
    qint64 idJurPerson = 0;
    QDate dMnf, dOut;
    double cntDone = 0;        // still to make
    double gdsNeed = 0;        // blank for the whole line
    double ralNeed = 0;        // paint for the whole line
    double stkGds = 0;         // free blank over all warehouses
    double stkRal = 0;         // free paint over all warehouses
    double massa1 = 0;         // blank per piece
    double ralCons = 0;        // paint per piece
    QString price, costPrice;  // as stored, for statements
    bool accept = false;

    // The current row; an empty or closed list gives a line with id 0.
    static RequestLine current(const Dataset& lines);
};

// The technological processes of an item (parameter id_ii) with the blank they start from
// (id_gds) and a stock price of that blank (price).
extern const QString processesWithBlankPriceSql;
