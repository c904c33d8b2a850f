#include "plant/shopfloor.h"

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "plant/states.h"
#include "plant/stock.h"

namespace shopfloor {

namespace {

// Pieces on a line, and on the line's plan row of the operation. The limited forms add them
// only as far as the line and the operation still need them.
const QString lineProgressSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET done = done + :qty WHERE id = :line)sql");
const QString operationProgressSql = QStringLiteral(R"sql(
UPDATE mnf_proc_tech.tp_operation SET done = done + :qty
 WHERE app_spec_id = :line AND tp_id = :process AND operation_id = :operation)sql");
const QString withinNeed = QStringLiteral(" AND cnt - done >= :qty");

const QString stepLeftSql = QStringLiteral(R"sql(
SELECT coalesce(sum(as1.cnt - as1.done), 0) > 0 AS left_to_do
  FROM mnf_app.app_spec as1 WHERE id = :line)sql");
const QString openOperationsSql = QStringLiteral(R"sql(
SELECT count(*) AS open FROM mnf_proc_tech.tp_operation to2
 WHERE to2.app_spec_id = :line AND to2.cnt > to2.done)sql");
const QString lineMadeSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET state = :state WHERE id = :line)sql");
const QString nextStepSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET done = 0 WHERE id = :line)sql");

// The operation's material for the pieces: the product's blank per piece and paint per piece
// times the pieces, and the route's raw material.
const QString materialSql = QStringLiteral(R"sql(
select o.*, ii.marka, ii.id as id_gds,
       (select ii1.massa*:pieces1 from cmn_inventory_items.inventory_items ii1
         where ii1.id = pt.id_inventory_items)::t_money as massa,
       (select ral_cons*:pieces2 from cmn_inventory_items.inventory_items ii1
         where ii1.id = pt.id_inventory_items)::t_money as ral_cons
  from mnf_operation.operation o, mnf_proc_tech.proc_tech pt,
       cmn_inventory_items.inventory_items ii
 where o.id_proc_tech = pt.id and o.id = :operation and ii.id = pt.id_gds)sql");

// The warehouse the line's issue row of an item took it from, and how much it reserved there.
const QString issuedFromSql = QStringLiteral(R"sql(
select id_stock, cnt_gds from stk_stocks.spec_out so
 where id_gds = :item and id_app_spec = :line and id_stock_out = 0
 order by id)sql");

// The kinds of the line's operations after a step (after 0: all of them).
const QString kindsAheadSql = QStringLiteral(R"sql(
select t.orderby, ot.s_caption from mnf_proc_tech.tp_operation t
  join mnf_operation.operation o on o.id = t.operation_id
  join mnf_operation.operation_type ot on ot.id = o.id_type
 where t.app_spec_id = :line and t.orderby > :step)sql");

const QString recordSql = QStringLiteral(R"sql(
insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time,
                                vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use,
                                id_gds_use, id_cons_use)
values (:worker, :product, :operation, :rate, :pieces, :rejects, :day, :shift, 0, :hours, now(),
        :mark, 0, :request, :line, 0, :material, 0)
returning id)sql");

// The shift's own row of the worker's time sheet for the month; the time-paid rows kept beside
// it are other kinds.
const QString sheetRow = QStringLiteral(R"sql(
 where w_id = :worker and smena = :shift and month = :month and year = :year and i_type = 0)sql");
const QString sheetRowsSql =
    QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel") + sheetRow;
const QString hoursOfDaySql = QStringLiteral(R"sql(
select coalesce(sum(time), 0) as tim from accounts_dep.smena
 where w_id = :worker and smena = :shift and data = :day)sql");

const QString addMemberSql = QStringLiteral(R"sql(
insert into accounts_dep.person_temp (id_smena, id_person) values (:record, :person))sql");
const QString removeMemberSql = QStringLiteral(R"sql(
delete from accounts_dep.person_temp where id = :row)sql");
const QString divideSql = QStringLiteral(R"sql(
select accounts_dep.divide_between_person(:record))sql");
const QString dropBrigadeSql = QStringLiteral(R"sql(
delete from accounts_dep.person_temp where id_smena = :record)sql");

const QString clearMonthSql = QStringLiteral(R"sql(
delete from accounts_dep.h_tabel where month = :month and year = :year and i_type = 0)sql");
// The month's rows, %1 the day columns and %2 the sum of each day's hours.
const QString buildMonthSql = QStringLiteral(R"sql(
insert into accounts_dep.h_tabel (smena, w_id, month, year%1)
select s.smena, s.w_id, :month, :year%2 from accounts_dep.smena s
 where s.data >= :first and s.data < :next group by s.smena, s.w_id)sql");

const QString lineOutrun = QStringLiteral(
    "Строку заявки изменили с другого рабочего места: осталось сделать меньше указанного. "
    "Выберите строку заново.");

// Adds pieces to a line and its operation; with `limited`, false (the caller gives up) when
// either no longer needs that many.
bool bookProgress(odbc::Connection& db, qint64 line, const Decimal& pieces, const WorkRecord& work,
                  bool limited) {
    Params p;
    p.id(QStringLiteral("line"), line)
        .money(QStringLiteral("qty"), pieces)
        .id(QStringLiteral("process"), work.process)
        .id(QStringLiteral("operation"), work.operation);
    const QString limit = limited ? withinNeed : QString();
    if (runStatement(db, lineProgressSql + limit, p) < 1 && limited) return false;
    if (runStatement(db, operationProgressSql + limit, p) < 1 && limited) return false;
    return true;
}

// A finished step: the line counts its next operation from 0, or is made when none is left;
// the excess line follows the line it came from.
void finishStep(odbc::Connection& db, qint64 line, qint64 excessLine) {
    Params p;
    p.id(QStringLiteral("line"), line);
    if (Rows::select(db, stepLeftSql, p).flag(0, QStringLiteral("left_to_do"))) return;
    const bool lastStep = Rows::select(db, openOperationsSql, p).id(0, QStringLiteral("open")) == 0;
    for (const qint64 l : {line, excessLine}) {
        if (l == 0) continue;
        Params change;
        change.id(QStringLiteral("line"), l);
        if (lastStep) change.whole(QStringLiteral("state"), lineState::Made);
        runStatement(db, lastStep ? lineMadeSql : nextStepSql, change);
    }
}

// Material taken from the warehouse the line's issue row of it names: `used` leaves the
// count; the reserve falls by the row's whole reservation where `wholeIssueRow` (the excess's
// rows, placed for this record alone), else by `used` (the line's own need, placed for all its
// pieces). Without such a row nothing is written off; a row that no longer holds what it
// reserved refuses.
Outcome writeOff(odbc::Connection& db, qint64 item, qint64 line, const Decimal& used,
                 bool wholeIssueRow) {
    Params p;
    p.id(QStringLiteral("item"), item).id(QStringLiteral("line"), line);
    const Rows issued = Rows::select(db, issuedFromSql, p);
    if (issued.isEmpty()) return Outcome::done();
    const stock::Place place{issued.id(0, QStringLiteral("id_stock")), item, {}};
    const Decimal reserved = wholeIssueRow ? issued.decimal(0, QStringLiteral("cnt_gds")) : used;
    if (stock::consume(db, place, used, reserved)) return Outcome::done();
    return Outcome::refused(stock::shortage(db, place, reserved));
}

bool painting(const QString& operationKind) {
    return operationKind.trimmed().toUpper() == QStringLiteral("ПОКРАСКА");
}

// Whether a painting operation comes after `step` on the line.
bool paintingAhead(odbc::Connection& db, qint64 line, int step) {
    Params p;
    p.id(QStringLiteral("line"), line).whole(QStringLiteral("step"), step);
    const Rows kinds = Rows::select(db, kindsAheadSql, p);
    for (int r = 0; r < kinds.count(); ++r)
        if (painting(kinds.text(r, QStringLiteral("s_caption")))) return true;
    return false;
}

// Where the line's paint comes off: at its painting step; on a route without one (a painted
// product given an unpainted route), at the last step, so that the paint reserved for the line
// clears with it all the same.
bool paintUsedAt(odbc::Connection& db, const WorkRecord& work) {
    if (painting(work.operationKind)) return true;
    if (work.paint <= 0) return false;
    Params p;
    p.id(QStringLiteral("line"), work.line).whole(QStringLiteral("step"), 0);
    const Rows route = Rows::select(db, kindsAheadSql, p);
    for (int r = 0; r < route.count(); ++r)
        if (painting(route.text(r, QStringLiteral("s_caption"))) ||
            route.id(r, QStringLiteral("orderby")) > work.step)
            return false;
    return true;
}

struct Material {
    qint64 blank = 0;
    Decimal blankUsed, paintUsed;
};

// The blank and paint the operation's product takes for `pieces`; none when the operation
// names no route.
std::optional<Material> materialFor(odbc::Connection& db, qint64 operation, const Decimal& pieces) {
    Params p;
    p.id(QStringLiteral("operation"), operation)
        .money(QStringLiteral("pieces1"), pieces)
        .money(QStringLiteral("pieces2"), pieces);
    const Rows material = Rows::select(db, materialSql, p);
    if (material.isEmpty()) return std::nullopt;
    return Material{material.id(0, QStringLiteral("id_gds")),
                    material.decimal(0, QStringLiteral("massa")),
                    material.decimal(0, QStringLiteral("ral_cons"))};
}

// Writes off what the step consumed, each part from the warehouse row that reserved it: the
// line's own pieces from the line's issue rows (the blank at the first step, the paint at a
// painting step, or the last one of a route without painting). The excess line starts with the
// steps before this one done, so its blank is used now whatever the step, and its paint unless a
// painting step still lies ahead of it; both come off the rows the excess's issue reserved. Returns
// the route's raw material (0 when the operation names none).
Result<qint64> writeOffMaterial(odbc::Connection& db, const WorkRecord& work,
                                const Decimal& linePieces, const Decimal& excessPieces,
                                qint64 excessLine) {
    const std::optional<Material> own = materialFor(db, work.operation, linePieces);
    if (!own) return {Outcome::done(), 0};
    const bool paints = paintUsedAt(db, work);
    Outcome o = Outcome::done();
    if (o && work.step == 1) o = writeOff(db, own->blank, work.line, own->blankUsed, false);
    if (o && paints) o = writeOff(db, work.paint, work.line, own->paintUsed, false);
    if (o && excessLine != 0) {
        const Material extra = materialFor(db, work.operation, excessPieces).value_or(Material{});
        o = writeOff(db, extra.blank, excessLine, extra.blankUsed, true);
        if (o && work.paint > 0 && (paints || !paintingAhead(db, excessLine, work.step)))
            o = writeOff(db, work.paint, excessLine, extra.paintUsed, true);
    }
    if (!o) return {o};
    return {Outcome::done(), own->blank};
}

qint64 insertRecord(odbc::Connection& db, const WorkRecord& work, qint64 material) {
    Params p;
    p.id(QStringLiteral("worker"), work.worker)
        .id(QStringLiteral("product"), work.product)
        .id(QStringLiteral("operation"), work.operation)
        .money(QStringLiteral("rate"), work.rate)
        .money(QStringLiteral("pieces"), work.pieces)
        .whole(QStringLiteral("rejects"), work.rejects, QStringLiteral("Брак"))
        .date(QStringLiteral("day"), work.day)
        .whole(QStringLiteral("shift"), work.shift)
        .whole(QStringLiteral("hours"), work.hours, QStringLiteral("Время"))
        .text(QStringLiteral("mark"), QLatin1String(workRecordMark::Entered))
        .id(QStringLiteral("request"), work.request)
        .id(QStringLiteral("line"), work.line)
        .id(QStringLiteral("material"), material);
    return Rows::select(db, recordSql, p).id(0, QStringLiteral("id"));
}

// The day's column of a time sheet row, d1 to d31.
QString dayColumn(const QDate& day) { return QStringLiteral("d") + QString::number(day.day()); }

// The worker's cell of the day holds his hours of all records of that shift and day.
void setTimeSheetCell(odbc::Connection& db, const WorkRecord& work) {
    Params p;
    p.id(QStringLiteral("worker"), work.worker)
        .whole(QStringLiteral("shift"), work.shift)
        .whole(QStringLiteral("month"), work.day.month())
        .whole(QStringLiteral("year"), work.day.year())
        .date(QStringLiteral("day"), work.day);
    const bool rowKept = Rows::select(db, sheetRowsSql, p).id(0, QStringLiteral("cnt")) != 0;
    p.id(QStringLiteral("hours"), Rows::select(db, hoursOfDaySql, p).id(0, QStringLiteral("tim")));
    // The column is one of d1..d31 by the record's date, never a typed text.
    const QString cell = dayColumn(work.day);
    const QString sql =
        rowKept ? QStringLiteral("update accounts_dep.h_tabel set %1 = :hours").arg(cell) + sheetRow
                : QStringLiteral(
                      "insert into accounts_dep.h_tabel (smena, w_id, month, year, %1) "
                      "values (:shift, :worker, :month, :year, :hours)")
                      .arg(cell);
    runStatement(db, sql, p);
}

}  // namespace

Outcome rejectsWithinPieces(const WorkRecord& work) {
    if (double(work.rejects) <= work.pieces.toDouble()) return Outcome::done();
    return Outcome::refused(
        QStringLiteral("«Брак»: «%1» — больше, чем «Кол-во». Введите число не больше «Кол-во»")
            .arg(work.rejects));
}

Result<RecordedWork> recordWork(odbc::Connection& db, const WorkRecord& work,
                                const std::optional<reservation::IssuePlan>& excess) {
    if (const Outcome typed = rejectsWithinPieces(work); !typed) return {typed};
    Transaction t(db);
    RecordedWork done;
    if (excess) {
        const Result<qint64> issued = reservation::issueExcess(db, *excess);
        if (!issued) return {issued.outcome};
        done.excessLine = issued.value;
        bookProgress(db, done.excessLine, excess->pieces, work, false);
        if (!bookProgress(db, work.line, work.piecesNeeded, work, true))
            return {Outcome::refused(lineOutrun)};
    } else if (!bookProgress(db, work.line, work.pieces, work, true)) {
        return {Outcome::refused(lineOutrun)};
    }
    finishStep(db, work.line, done.excessLine);
    const Result<qint64> material =
        writeOffMaterial(db, work, excess ? work.piecesNeeded : work.pieces,
                         excess ? excess->pieces : Decimal(), done.excessLine);
    if (!material) return {material.outcome};
    done.material = material.value;
    done.record = insertRecord(db, work, done.material);
    setTimeSheetCell(db, work);
    t.commit();
    return {Outcome::done(), done};
}

void rebuildTimeSheet(odbc::Connection& db, int month, int year) {
    const QDate first(year, month, 1);
    Params p;
    p.whole(QStringLiteral("month"), month)
        .whole(QStringLiteral("year"), year)
        .date(QStringLiteral("first"), first)
        .date(QStringLiteral("next"), first.addMonths(1));
    QString columns, cells;
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QString day = QStringLiteral("day%1").arg(d);
        columns += QStringLiteral(", ") + dayColumn(first.addDays(d - 1));
        cells += QStringLiteral(", sum(case when s.data = :%1 then s.time else 0 end)").arg(day);
        p.date(day, first.addDays(d - 1));
    }
    Transaction t(db);
    runStatement(db, clearMonthSql, p);
    runStatement(db, buildMonthSql.arg(columns, cells), p);
    t.commit();
}

void addToBrigade(odbc::Connection& db, qint64 record, qint64 person) {
    Transaction t(db);
    Params p;
    p.id(QStringLiteral("record"), record).id(QStringLiteral("person"), person);
    runStatement(db, addMemberSql, p);
    t.commit();
}

void removeFromBrigade(odbc::Connection& db, qint64 memberRow) {
    Transaction t(db);
    Params p;
    p.id(QStringLiteral("row"), memberRow);
    runStatement(db, removeMemberSql, p);
    t.commit();
}

void divideRecord(odbc::Connection& db, qint64 record) {
    Transaction t(db);
    Params p;
    p.id(QStringLiteral("record"), record);
    Rows::select(db, divideSql, p);
    t.commit();
}

// A clean-up after a record that is saved already: one statement on its own, so a link lost on
// the way is not told as the record's changes being lost.
void dropBrigade(odbc::Connection& db, qint64 record) {
    Params p;
    p.id(QStringLiteral("record"), record);
    runStatement(db, dropBrigadeSql, p);
}

}  // namespace shopfloor
