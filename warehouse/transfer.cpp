/*
 * Moves a quantity of one stock row's item to another warehouse. prepareTransfer copies the
 * caller's current row into m_source and opens the destination list, narrowed to the given kinds.
 * Choosing a destination reopens m_balance to show that warehouse's free stock of the same item
 * and paint. save checks the entries locally, hands the move to warehouse::transfer on the data
 * module's connection and, on success, rereads the source list while keeping its place. closed
 * shuts both queries and drops the filter flag.
 */
#include "warehouse/transfer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "data/DataModule.h"
#include "data/Decimal.h"
#include "plant/warehouse.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/Display.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"

namespace {

// The connection the transfer runs on; the window's two queries are built over the same one.
odbc::Connection& db() { return DataModule6->ADO_DB; }

// All departments; prepareTransfer narrows them with a filter before each opening.
const QString warehousesSql = QStringLiteral("select * from cmn_department.department d");

// The destination row is the one of the same item in the same paint: a painted product held
// there in other colours is another product for the shipping side.
const QString balanceSql = QStringLiteral(
    "select count-reserve as balance from stk_stocks.stock where id_ii=:id_ii and id_stock "
    "=:id_stock and id_ral=:id_ral");

}  // namespace

TForm73::TForm73(QWidget* parent)
    : EditForm(parent),
      m_warehouses(&DataModule6->ADO_DB, this),
      m_balance(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Перемещение (73)"));
    m_warehouses.setObjectName(QStringLiteral("Stock"));
    m_warehouses.setSql(warehousesSql);
    m_balance.setObjectName(QStringLiteral("balance"));
    m_balance.setSql(balanceSql);

    m_itemBox = new QGroupBox(this);
    m_itemBox->setObjectName(QStringLiteral("GroupBox1"));
    m_sourceWarehouseText = new DbText(m_itemBox);
    m_sourceWarehouseText->setObjectName(QStringLiteral("DBText1"));
    m_sourceBalanceText = new DbText(m_itemBox);
    m_sourceBalanceText->setObjectName(QStringLiteral("DBText2"));
    m_destinationBox = new DbLookupCombo(m_itemBox);
    m_destinationBox->setObjectName(QStringLiteral("cb_stock"));
    // The box's key is the department id and its shown text is the caption.
    m_destinationBox->setListSource(&m_warehouses, QStringLiteral("id"),
                                    QStringLiteral("s_caption"));
    m_destinationBox->setMinimumWidth(260);
    m_destinationBalanceText = new DbText(m_itemBox);
    m_destinationBalanceText->setObjectName(QStringLiteral("DBText3"));
    m_destinationBalanceText->setDataSource(&m_balance, QStringLiteral("balance"));
    m_quantityEdit = new QLineEdit(m_itemBox);
    m_quantityEdit->setObjectName(QStringLiteral("Edit1"));
    installDecimalFilter(m_quantityEdit, false, DecimalPoint::ToComma);

    auto* grid = new QGridLayout(m_itemBox);
    grid->addWidget(new QLabel(QStringLiteral("Склад списания:"), m_itemBox), 0, 0);
    grid->addWidget(m_sourceWarehouseText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Кол-во на складе:"), m_itemBox), 0, 2);
    grid->addWidget(m_sourceBalanceText, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Склад прихода:"), m_itemBox), 1, 0);
    grid->addWidget(m_destinationBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Кол-во на складе:"), m_itemBox), 1, 2);
    grid->addWidget(m_destinationBalanceText, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Кол-во для перемещения:"), m_itemBox), 2, 0);
    grid->addWidget(m_quantityEdit, 2, 1);
    grid->setColumnMinimumWidth(3, 80);

    // Every change of destination reruns the balance query, so DBText3 follows the chosen
    // warehouse.
    connect(m_destinationBox, &DbLookupCombo::keyChanged, this,
            guard([this] { showDestinationBalance(); }));

    buildLayout(m_itemBox, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_quantityEdit);
    setupWindow(true);
}

void TForm73::prepareTransfer(int tag, Dataset& sourceStock, const QString& kinds) {
    // Records which list opened the window, 36 or 50 as the header gives.
    Tag = tag;
    // Held as a QPointer, so a list destroyed while the window is open reads as null in save.
    m_sourceList = &sourceStock;
    // Reset so nothing from a previous preparation survives into this one.
    m_source = SourceRow();
    m_source.id = sourceStock.field(QStringLiteral("id")).asInteger();
    m_source.warehouse = sourceStock.field(QStringLiteral("id_stock")).asInteger();
    m_source.item = sourceStock.field(QStringLiteral("id_ii")).asInteger();
    m_source.paint = sourceStock.field(QStringLiteral("id_ral")).asInteger();
    m_source.balance = sourceStock.field(QStringLiteral("balance")).asFloat();

    m_sourceWarehouseText->setDataSource(&sourceStock, QStringLiteral("d_caption"));
    m_sourceBalanceText->setDataSource(&sourceStock, QStringLiteral("balance"));
    // The destination balance from an earlier preparation is dropped before the destinations
    // reopen.
    m_balance.close();
    m_warehouses.close();
    // The kinds text becomes the filter; for example "type =1 OR type =2" keeps only departments
    // of those two types.
    m_warehouses.setFilter(kinds);
    m_warehouses.setFiltered(true);
    m_warehouses.open();
    // Starts with no destination chosen, so the user has to pick one.
    m_destinationBox->setKeyValue(-1);
    m_itemBox->setTitle(sourceStock.field(QStringLiteral("ii_caption")).asString());
    // The whole free balance is proposed as the quantity to move.
    m_quantityEdit->setText(
        formatDecimalText(sourceStock.field(QStringLiteral("balance")).asString()));
}

// Releases both queries and clears the filter flag; the source list is left as it is.
void TForm73::closed() {
    m_balance.close();
    m_warehouses.close();
    m_warehouses.setFiltered(false);
}

void TForm73::showDestinationBalance() {
    // Closed first, so a destination without a match leaves no stale balance on screen.
    m_balance.close();
    if (!m_destinationBox->hasMatch()) return;
    // Looks for the row of the same item and paint at the chosen warehouse; if there is no row,
    // nothing is shown.
    m_balance.setParam(QStringLiteral("id_stock"), m_destinationBox->keyValue().toLongLong());
    m_balance.setParam(QStringLiteral("id_ii"), m_source.item);
    m_balance.setParam(QStringLiteral("id_ral"), m_source.paint);
    m_balance.open();
}

bool TForm73::save() {
    // Prepared over an empty list there is nothing to move.
    if (!m_sourceList || m_source.id == 0) return false;
    if (!m_destinationBox->hasMatch() || m_quantityEdit->text().trimmed().isEmpty()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const qint64 destination = m_destinationBox->keyValue().toLongLong();
    // Compared with the warehouse stored at preparation, not with the list's current row.
    if (destination == m_source.warehouse) {
        Messages::error(QStringLiteral("Склад прихода совпадает со складом списания!"));
        return false;
    }
    const Decimal quantity =
        Decimal::typed(m_quantityEdit->text(), QStringLiteral("Кол-во для перемещения"),
                       Decimal::Sign::NonNegative);
    // isPositive also turns away zero, so a typed 0 stops here.
    if (!quantity.isPositive()) {
        Messages::error(QStringLiteral("Кол-во для перемещения должно быть больше нуля!"));
        return false;
    }
    // The list as the window opened: more than it showed is refused before asking the server.
    if (m_source.balance < quantity.toDouble()) {
        // For example, with a source balance of 12.5, a quantity of 13 stops here and 12.5 goes on
        // to warehouse::transfer.
        Messages::error(warehouse::notEnoughToTransfer());
        return false;
    }
    // Passes the source row id kept in m_source, the chosen warehouse and the checked quantity.
    const Outcome o = warehouse::transfer(db(), m_source.id, destination, quantity);
    // When shown(o) is false, save returns false and the source list is not reread.
    if (!shown(o)) return false;
    // The list may have been closed in the meantime; otherwise it is reread in place so its
    // balance reflects the move.
    if (m_sourceList->isOpen()) behaviours::reopenKeepingPlace(*m_sourceList);
    return true;
}
