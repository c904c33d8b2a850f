/*
 * Lets a foreman work on one request line in one of two ways: with tag 48 it checks that the
 * chosen warehouses hold a work record's excess, and with any other tag it reserves blank and
 * paint for the quantity typed. prepareIssue loads the line, reopens the warehouse lists for the
 * line's blank and paint, and fills in the quantity and the blank need. The need label follows the
 * typed quantity when the window is shown and whenever the quantity field loses focus. save builds
 * an IssuePlan from the fields through planTyped and refuses on empty fields or shortages.
 * Otherwise it hands the plan to the reservation module and keeps it in m_chosen. closed closes
 * all three lists and enables the quantity field again.
 */
#include "warehouse/issue.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include "data/DataModule.h"
#include "plant/reservation.h"
#include "ui/DbLookupCombo.h"
#include "ui/Display.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

// Select list shared by both warehouse queries. cnt is the free stock (count minus reserve), and
// s_full_caption joins the warehouse, the item mark, the free amount to two decimals and the unit
// into the text the combo boxes show.
const QString stockColumns = QStringLiteral(
    "SELECT d.id, d.s_caption, s.count-s.reserve as cnt, s.id_ii, ii.marka as ii_s_caption, "
    "m.s_identification as msm_s_caption,\n"
    "format('%s - %s - свободно %s %s'::text,d.s_caption, ii.marka, "
    "(s.count-s.reserve)::numeric(10,2), m.s_identification) AS s_full_caption\n");

// Only warehouses whose free stock of the blank is above zero, so the blank box never offers a
// warehouse with nothing free.
const QString stockSql =
    stockColumns + QStringLiteral(
                       "FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, "
                       "cmn_msm.msm m, stk_stocks.stock s \n"
                       "where s.id_ii = ii.id and m.id = ii.id_msm and d.id = s.id_stock and "
                       "ii.id=:id_ii and s.count-s.reserve>0");

// Lists every warehouse that has a stock row for the paint, whatever amount is free; the caption
// still shows the free amount.
const QString ralStockSql =
    stockColumns + QStringLiteral(
                       "FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, "
                       "cmn_msm.msm m, stk_stocks.stock s where s.id_ii = ii.id and m.id = "
                       "ii.id_msm and d.id = s.id_stock\n"
                       "and ii.id=:id_ii");

// An invalid QVariant converts to 0, so a box with no chosen row gives key 0.
qint64 keyOf(const DbLookupCombo* box) { return box->keyValue().toLongLong(); }

}  // namespace

TForm72::TForm72(QWidget* parent)
    : EditForm(parent),
      m_stock(&DataModule6->ADO_DB, this),
      m_ralStock(&DataModule6->ADO_DB, this),
      m_processes(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Отпуск в производство (72)"));
    m_stock.setObjectName(QStringLiteral("Stock"));
    m_stock.setSql(stockSql);
    m_ralStock.setObjectName(QStringLiteral("ral_stock"));
    m_ralStock.setSql(ralStockSql);
    m_processes.setObjectName(QStringLiteral("proc_tech"));
    m_processes.setSql(processesWithBlankPriceSql);

    auto* group = new QGroupBox(QStringLiteral("Заявка в производство №"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_quantityEdit = new QLineEdit(group);
    m_quantityEdit->setObjectName(QStringLiteral("Edit1"));
    installDecimalFilter(m_quantityEdit, false, DecimalPoint::ToComma);
    // The filter lets a focus-out of the quantity field refresh the need label through
    // eventFilter.
    m_quantityEdit->installEventFilter(this);
    m_blankNeedLabel = new QLabel(group);
    m_blankNeedLabel->setObjectName(QStringLiteral("Label5"));
    m_stockBox = new DbLookupCombo(group);
    m_stockBox->setObjectName(QStringLiteral("cb_stock"));
    m_stockBox->setListSource(&m_stock, QStringLiteral("id"), QStringLiteral("s_full_caption"));
    m_stockBox->setMinimumWidth(420);
    m_ralStockBox = new DbLookupCombo(group);
    m_ralStockBox->setObjectName(QStringLiteral("cb_ral_stock"));
    m_ralStockBox->setListSource(&m_ralStock, QStringLiteral("id"),
                                 QStringLiteral("s_full_caption"));

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Количество:"), group), 0, 0);
    grid->addWidget(m_quantityEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Потребность ТМЦ:"), group), 1, 0);
    grid->addWidget(m_blankNeedLabel, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Склад расхода ТМЦ:"), group), 2, 0);
    grid->addWidget(m_stockBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Склад расхода краски:"), group), 3, 0);
    grid->addWidget(m_ralStockBox, 3, 1);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_quantityEdit);
    setupWindow(true);
}

void TForm72::prepareIssue(int tag, const RequestLine& line, Dataset& lines, double quantity,
                           double blankNeed) {
    Tag = tag;
    m_line = line;
    m_lines = &lines;
    // Cleared first: only a save of this showing may tell the caller to go on.
    m_issueDone = false;
    m_chosen = {};

    // Reopened with the line's blank as parameter, and the choice cleared, so a warehouse picked
    // for an earlier line cannot carry over.
    m_stock.close();
    m_stock.setParam(QStringLiteral("id_ii"), line.idGds);
    m_stock.open();
    m_stockBox->setKeyValue(QVariant());
    m_ralStock.close();
    m_ralStockBox->setKeyValue(QVariant());
    // A line without paint (idRal below 1) leaves the paint list closed and its box disabled; save
    // then skips the paint warehouse check, and planTyped writes 0 for paint and paint warehouse.
    if (line.idRal < 1) {
        m_ralStockBox->setEnabled(false);
    } else {
        m_ralStock.setParam(QStringLiteral("id_ii"), line.idRal);
        m_ralStock.open();
        m_ralStockBox->setEnabled(true);
    }
    m_quantityEdit->setText(formatDecimalText(QString::number(quantity, 'g', 15)));
    // With tag 48 the quantity of the excess is fixed, so the field is locked; closed() enables it
    // again.
    m_quantityEdit->setEnabled(!issuing());
    m_blankNeedLabel->setText(formatDecimalText(QString::number(round2(blankNeed), 'f', 2)));
}

void TForm72::showEvent(QShowEvent* event) {
    EditForm::showEvent(event);
    showBlankNeed();
}

bool TForm72::eventFilter(QObject* watched, QEvent* event) {
    // Only focus leaving the quantity field refreshes the need; every event still goes on to the
    // base class, so nothing is swallowed.
    if (watched == m_quantityEdit && event->type() == QEvent::FocusOut) showBlankNeed();
    return EditForm::eventFilter(watched, event);
}

// While reserving, the need follows the quantity typed; an issue's need is fixed.
void TForm72::showBlankNeed() {
    // Before any prepareIssue, m_lines is null and there is no line to compute from.
    if (issuing() || !m_lines) return;
    QString typed = m_quantityEdit->text().trimmed();
    // A comma is accepted as the decimal point: "2,5" becomes "2.5" and parses as 2.5. Text that
    // is not a number leaves the label as it was.
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double quantity = typed.toDouble(&ok);
    if (!ok) return;
    // Need is the per-piece massa1 times the quantity: 0.8 per piece and 2.5 pieces give 2.00.
    m_blankNeedLabel->setText(
        formatDecimalText(QString::number(round2(m_line.massa1 * quantity), 'f', 2)));
}

void TForm72::closed() {
    // Undoes the lock that prepareIssue sets for tag 48, and closes the lists so the next
    // prepareIssue reads them fresh.
    m_quantityEdit->setEnabled(true);
    m_stock.close();
    m_ralStock.close();
    m_processes.close();
}

bool TForm72::save() {
    // Cleared before any check, so a refused save leaves issueDone() false even if an earlier save
    // in the same showing went through.
    m_issueDone = false;
    if (!m_lines) return false;
    // The process list is opened only for the emptiness check below; the guard closes it on every
    // return path, refused or not.
    const auto closeProcesses = qScopeGuard([this] { m_processes.close(); });
    m_processes.close();
    m_processes.setParam(QStringLiteral("id_ii"), m_line.idIi);
    m_processes.open();

    // A blank warehouse must match a row in the list; text typed into the box alone is not enough.
    if (m_quantityEdit->text().trimmed().isEmpty() || !m_stockBox->hasMatch()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const reservation::IssuePlan plan = planTyped();
    // Set before the refusals below, so extraQty() holds this attempt's quantity even when one of
    // them refuses.
    m_extraQty = plan.pieces.toDouble();
    const double blankNeed = plan.blankNeed.toDouble();
    const double paintNeed = plan.paintNeed.toDouble();
    // The difference is put through round4 before it is compared with zero, so a difference that
    // rounds to zero does not count as a shortage.
    const double blankShortage = round4(blankNeed - m_line.stkGds);

    if (m_line.idRal >= 1 && !m_ralStockBox->hasMatch()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    QString refusal;
    // The first rule that matches gives the message. The excess rule applies only when reserving:
    // with cntDone 10, typing 12 is refused.
    if (!issuing() && m_extraQty > m_line.cntDone)
        refusal = QStringLiteral("Указано избыточное кол-во изделий!");
    else if (blankShortage > 0)
        refusal = QStringLiteral("Недостаточно ТМЦ!");
    else if (round4(paintNeed - m_line.stkRal) > 0)
        refusal = QStringLiteral("Недостаточно краски!");
    else if (m_processes.isEmpty())
        refusal = QStringLiteral("Техпроцесс не найден!");
    if (!refusal.isEmpty()) {
        Messages::error(refusal);
        return false;
    }
    // The excess of a work record is only chosen here: the work record writes it together
    // with the record. The chosen warehouses must hold it now; another choice may follow.
    const Outcome o = issuing() ? reservation::chosenStockCovers(db(), plan)
                                : reservation::reserveForLine(db(), plan).outcome;
    // A failed outcome ends the save with nothing recorded in m_chosen and issueDone() still
    // false.
    if (!shown(o)) return false;
    m_chosen = plan;
    m_issueDone = true;
    // A reserve changes the line the list was read from, so the list is read again at the same
    // place; a tag 48 check changes nothing there.
    if (!issuing() && m_lines->isOpen()) behaviours::reopenKeepingPlace(*m_lines);
    return true;
}

reservation::IssuePlan TForm72::planTyped() const {
    reservation::IssuePlan plan;
    plan.line.line = m_line.id;
    plan.line.request = m_line.idAppDoc;
    plan.line.product = m_line.idIi;
    plan.line.blank = m_line.idGds;
    // A line without paint carries paint 0, which also sets the paint warehouse to 0 below.
    plan.line.paint = m_line.idRal > 0 ? m_line.idRal : 0;
    plan.line.price = Decimal::stored(m_line.price);
    plan.line.costPrice = Decimal::stored(m_line.costPrice);
    plan.pieces = Decimal::typed(m_quantityEdit->text(), QStringLiteral("Количество"));
    const double pieces = plan.pieces.toDouble();
    // Needs are per-piece figures times the pieces: with ralCons 1.5 and 4 pieces, paintNeed is 6.
    plan.blankNeed = Decimal::fromDouble(m_line.massa1 * pieces, QStringLiteral("Количество"));
    plan.paintNeed = Decimal::fromDouble(m_line.ralCons * pieces, QStringLiteral("Количество"));
    plan.blankWarehouse = keyOf(m_stockBox);
    plan.paintWarehouse = plan.line.paint > 0 ? keyOf(m_ralStockBox) : 0;
    return plan;
}
