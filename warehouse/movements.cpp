/*
 * Shows the stock movement journal: every stk_move row with its item mark and warehouse, ordered
 * by date and then by row id, in a grid coloured by direction. A warehouse box narrows the journal
 * to one warehouse. showFromMenu opens both lists, starts with "Все" ticked so the whole journal
 * shows, waits for the modal window, and closes the lists on return. Ticking "Все" turns the
 * filter off and disables the box. Choosing a warehouse sets the filter id_stock=<key>, which is
 * applied only while "Все" is off.
 */
#include "warehouse/movements.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"

namespace {

// The rows one transaction writes share its moment; the row id keeps them in the order they
// were written.
const QString movesSql = QStringLiteral(
    "select ii.marka, d.s_caption, case when sm.cnt>0 then 'Приход' else 'Расход' end as yesno, "
    "sm.*  from stk_stocks.stk_move sm, cmn_inventory_items.inventory_items ii, "
    "cmn_department.department d where sm.id_ii = ii.id and d.id = sm.id_stock "
    "order by d_date, sm.id");

// Every department of type 0 or above can be chosen as a warehouse.
const QString warehousesSql =
    QStringLiteral("select * from cmn_department.department d where d.type>=0");

const QColor departureColor(0xFF, 0xEE, 0xEE);  // light rose
const QColor arrivalColor(0xEE, 0xFF, 0xEE);    // light green

}  // namespace

TForm74::TForm74(QWidget* parent)
    : FormBase(parent),
      m_moves(&DataModule6->ADO_DB, this),
      m_warehouses(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Движение МТР (74)"));
    m_moves.setObjectName(QStringLiteral("stock"));
    m_moves.setSql(movesSql);
    m_warehouses.setObjectName(QStringLiteral("stocks"));
    m_warehouses.setSql(warehousesSql);

    m_movesGrid = new DbGrid(this);
    m_movesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_movesGrid->setColumns({{QStringLiteral("marka"), QStringLiteral("МТР"), 260},
                             {QStringLiteral("s_caption"), QStringLiteral("Склад"), 200},
                             {QStringLiteral("cnt"), QStringLiteral("Кол-во"), 90},
                             {QStringLiteral("yesno"), QStringLiteral("Движение"), 80},
                             {QStringLiteral("all_cnt"), QStringLiteral("Остаток"), 90}});
    m_movesGrid->setMinimumSize(780, 420);
    // The colour says what the "Движение" column says: an arrival of a fraction of a unit (paint
    // in kilograms) is an arrival too.
    m_movesGrid->setRowColor([](const Dataset& ds, int row) {
        const int cnt = ds.fieldIndex(QStringLiteral("cnt"));
        // A cnt of exactly zero counts as a departure, the same as in the yesno column; 0.5 is
        // green and -2 is rose.
        return ds.number(row, cnt) > 0 ? arrivalColor : departureColor;
    });
    m_movesGrid->setDataset(&m_moves);

    m_allBox = new QCheckBox(QStringLiteral("Все"), this);
    m_allBox->setObjectName(QStringLiteral("CheckBox1"));
    m_warehouseBox = new DbLookupCombo(this);
    m_warehouseBox->setObjectName(QStringLiteral("cb_stock"));
    m_warehouseBox->setListSource(&m_warehouses, QStringLiteral("id"), QStringLiteral("s_caption"));
    m_warehouseBox->setMinimumWidth(240);
    m_unusedEdit = new QLineEdit(this);
    m_unusedEdit->setObjectName(QStringLiteral("Edit1"));
    m_unusedEdit->setMaximumWidth(80);
    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button4"));
    // Not auto-default, so focusing Exit does not make it the dialog's default button, and Enter
    // does not close the journal.
    m_exitButton->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_allBox);
    bar->addWidget(new QLabel(QStringLiteral("Склад прихода:"), this));
    bar->addWidget(m_warehouseBox);
    bar->addWidget(m_unusedEdit);
    bar->addStretch();
    bar->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_movesGrid);
    layout->addLayout(bar);

    connect(m_allBox, &QCheckBox::clicked, this, guard([this] { allToggled(); }));
    connect(m_warehouseBox, &DbLookupCombo::keyChanged, this, guard([this] { warehouseChosen(); }));
    // Rejecting ends the modal showing, and showFromMenu then returns.
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm74::showFromMenu() {
    // Runs when showFromMenu returns, after the window has closed, so the lists are held only
    // while the window is open.
    const auto release = qScopeGuard([this] {
        m_warehouses.close();
        m_moves.close();
    });
    m_warehouses.open();
    m_moves.open();
    m_warehouseBox->setKeyValue(-1);
    // setChecked does not emit clicked, so allToggled is called by hand to apply the starting
    // state.
    m_allBox->setChecked(true);
    allToggled();
    showModal();
}

void TForm74::allToggled() {
    const bool all = m_allBox->isChecked();
    m_moves.setFiltered(!all);
    // The box is disabled while the whole journal shows, so a choice is only made while the filter
    // is in use.
    m_warehouseBox->setEnabled(!all);
}

void TForm74::warehouseChosen() {
    // Text that matches no warehouse leaves the filter as it was.
    if (!m_warehouseBox->hasMatch()) return;
    m_moves.setFilter(QStringLiteral("id_stock=") +
                      QString::number(m_warehouseBox->keyValue().toLongLong()));
    // The box is only open to a choice while "Все" is off.
    if (!m_allBox->isChecked()) m_moves.setFiltered(true);
}
