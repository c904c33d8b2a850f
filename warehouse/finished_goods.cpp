/*
 * A modal window "Склад ГП (50)" over a stock dataset that joins stock rows to item and department
 * names for departments of type 0 or 1. The constructor sets the SQL, the grid columns and four
 * buttons. showFromMenu opens the dataset, hides rows with neither count nor reserve, runs the
 * window and closes the dataset afterwards. The buttons open the receipts journal (Form51), the
 * transfer window (Form73) for the current row and the shipment window (Form67).
 * refreshKeepingPlace reopens the dataset only while the window holds it open.
 */
#include "warehouse/finished_goods.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/DataModule.h"
#include "shipping/shipment_requests.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "warehouse/production_receipts.h"
#include "warehouse/transfer.h"

namespace {

// balance feeds the grid's "Остаток" column, e.g. count 10 and reserve 3 give 7; ii_caption and
// d_caption feed "Продукция" and "Склад".
const QString stockSql = QStringLiteral(
    "select s.*, (s.count - s.reserve) as balance, ii.marka as ii_caption, d.s_caption d_caption "
    "\nfrom stk_stocks.stock s, cmn_inventory_items.inventory_items ii, "
    "\ncmn_department.department d "
    "\nwhere s.id_ii = ii.id and s.id_stock =d.id and (d.\"type\" =0 or d.\"type\" =1)");

}  // namespace

TForm50::TForm50(QWidget* parent) : FormBase(parent), m_stock(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Склад ГП (50)"));
    m_stock.setObjectName(QStringLiteral("stock"));
    m_stock.setSql(stockSql);

    m_stockGrid = new DbGrid(this);
    m_stockGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_stockGrid->setColumns({{QStringLiteral("ii_caption"), QStringLiteral("Продукция"), 240},
                             {QStringLiteral("d_caption"), QStringLiteral("Склад"), 180},
                             {QStringLiteral("count"), QStringLiteral("Кол-во"), 80},
                             {QStringLiteral("reserve"), QStringLiteral("Резерв"), 80},
                             {QStringLiteral("balance"), QStringLiteral("Остаток"), 80},
                             {QStringLiteral("price"), QStringLiteral("Себестоимость"), 100},
                             {QStringLiteral("gds_price"), QStringLiteral("МТР"), 90},
                             {QStringLiteral("job_price"), QStringLiteral("Работа"), 90}});
    m_stockGrid->setMinimumSize(900, 420);
    m_stockGrid->setDataset(&m_stock);
    m_stockGrid->setHistorySource({QStringLiteral("stk_stocks.stock"), QStringLiteral("id")});

    m_receiptsButton = new QPushButton(QStringLiteral("Приход"), this);
    m_receiptsButton->setObjectName(QStringLiteral("Button1"));
    // "Приход" is the default, so Enter opens receipts; autoDefault is turned off on the other
    // three so focus on them does not take Enter away.
    m_receiptsButton->setDefault(true);
    m_transferButton = new QPushButton(QStringLiteral("Перемещение"), this);
    m_transferButton->setObjectName(QStringLiteral("Button2"));
    m_shipButton = new QPushButton(QStringLiteral("Отгрузка"), this);
    m_shipButton->setObjectName(QStringLiteral("Button3"));
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {m_transferButton, m_shipButton, m_exitButton}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_receiptsButton, m_transferButton, m_shipButton}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stockGrid);
    layout->addLayout(buttons);

    onClicked(m_receiptsButton, this, [this] { openReceipts(); });
    onClicked(m_transferButton, this, [this] { transferCurrent(); });
    onClicked(m_shipButton, this, [] { Form67->showForWarehouse(); });
    // Exit only rejects the dialog, which ends showModal in showFromMenu.
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm50::showFromMenu() {
    // The guard closes the dataset however showModal ends, so each call of showFromMenu starts on
    // a freshly opened query.
    const auto release = qScopeGuard([this] { m_stock.close(); });
    m_stock.open();
    // Rows with neither stock nor reserve are not shown.
    m_stock.setFilter(QStringLiteral("count>0 or reserve>0"));
    m_stock.setFiltered(true);
    showModal();
}

void TForm50::refreshKeepingPlace() {
    // Outside showFromMenu the dataset is closed and nothing is reopened.
    if (m_stock.isOpen()) behaviours::reopenKeepingPlace(m_stock);
}

void TForm50::openReceipts() { Form51->showJournal(); }

void TForm50::transferCurrent() {
    // A closed or empty dataset has no current row to transfer.
    if (!m_stock.isOpen() || m_stock.isEmpty()) return;
    // Passes 50, this window's number, the dataset on its current row, and a department-type
    // condition that matches the one in stockSql.
    Form73->prepareTransfer(50, m_stock, QStringLiteral("type =1 OR type =0"));
    Form73->showModal();
}
