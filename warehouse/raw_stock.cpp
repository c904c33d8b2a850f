/*
 * Shows the raw-materials and blanks balances from the data module's shared stock dataset and
 * opens the receipts journal, the release list and the transfer window from it. showFromMenu opens
 * and sorts the dataset, and leaves it unfiltered and closed once the modal window returns. Each
 * launcher waits for its call to return and then reapplies the empty-row filter, because the
 * shared dataset may have been refiltered in the meantime.
 */
#include "warehouse/raw_stock.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "production/demand.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "warehouse/receipts.h"
#include "warehouse/transfer.h"

namespace {

// Every window here works on the one stock dataset of DataModule6, so its filter, sort and open
// state are shared with the windows opened from this one.
Dataset& stock() { return DataModule6->stock; }

}  // namespace

TForm36::TForm36(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Склад сырья и заготовок (36)"));
    m_stockGrid = new DbGrid(this);
    m_stockGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_stockGrid->setColumns({{QStringLiteral("ii_caption"), QStringLiteral("ТМЦ"), 300},
                             {QStringLiteral("count"), QStringLiteral("На складе")},
                             {QStringLiteral("reserve"), QStringLiteral("Резерв")},
                             {QStringLiteral("balance"), QStringLiteral("Свобод. ост.")},
                             {QStringLiteral("d_caption"), QStringLiteral("Склад"), 180},
                             {QStringLiteral("price"), QStringLiteral("Цена")}});
    m_stockGrid->setMinimumSize(820, 420);
    m_stockGrid->setDataset(&stock());
    m_stockGrid->setHistorySource({QStringLiteral("stk_stocks.stock"), QStringLiteral("id")});

    m_receiptsButton = new QPushButton(QStringLiteral("Приход"), this);
    m_receiptsButton->setObjectName(QStringLiteral("Button1"));
    // Only Приход is the default; the buttons below turn auto-default off, so Enter goes to the
    // receipts.
    m_receiptsButton->setDefault(true);
    m_transferButton = new QPushButton(QStringLiteral("Перемещение"), this);
    m_transferButton->setObjectName(QStringLiteral("Button2"));
    m_issuesButton = new QPushButton(QStringLiteral("Расход"), this);
    m_issuesButton->setObjectName(QStringLiteral("Button3"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {m_transferButton, m_issuesButton, m_exitButton})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_receiptsButton);
    buttons->addWidget(m_transferButton);
    buttons->addWidget(m_issuesButton);
    buttons->addWidget(m_edit);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stockGrid);
    layout->addLayout(buttons);

    onClicked(m_receiptsButton, this, [this] { openReceipts(); });
    onClicked(m_transferButton, this, [this] { transferCurrent(); });
    onClicked(m_issuesButton, this, [this] { openIssues(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm36::showFromMenu() {
    Tag = 0;
    // Other windows that use stock see every row again.
    const auto release = qScopeGuard([] {
        stock().setFiltered(false);
        stock().close();
    });
    stock().open();
    stock().setSort(QStringLiteral("ii_caption ASC"));
    m_receiptsButton->show();
    m_issuesButton->show();
    hideEmptyRows();
    showModal();
}

// Whenever the window comes to the front: the windows opened from here may have switched
// the filter of the shared dataset off.
void TForm36::hideEmptyRows() {
    // A row stays visible when either count or reserve is positive: count 0 with reserve 5 is
    // shown, while count 0 with reserve 0 is hidden.
    stock().setFilter(QStringLiteral("count>0 or reserve>0"));
    stock().setFiltered(true);
}

void TForm36::openReceipts() {
    Form37->showJournal();
    hideEmptyRows();
}

void TForm36::openIssues() {
    Form47->showForRelease();
    hideEmptyRows();
}

void TForm36::transferCurrent() {
    // A closed or empty list has nothing to transfer. Otherwise the stock dataset is passed on at
    // its current row, together with the number 36 and the type condition as they stand.
    if (!stock().isOpen() || stock().isEmpty()) return;
    Form73->prepareTransfer(36, stock(), QStringLiteral("type =1 OR type =2"));
    Form73->showModal();
    hideEmptyRows();
}
