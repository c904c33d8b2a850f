/*
 * Shows what is still to be made, summed per product, colour, goods and state, for lines being
 * drawn up and lines the warehouse accepted that are not yet taken into work. The query runs only
 * while the modal window from showFromMenu is up, so refreshKeepingPlace does nothing while the
 * window is closed. A double click hands the current row's product and state to Form48, which
 * shows the lines behind it.
 */
#include "production/current_production.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/DataModule.h"
#include "production/reserve.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"

namespace {

// Lines being drawn up, and lines the warehouse accepted but nobody took into work yet.
const QString productsSql = QStringLiteral(
    R"sql(select sum(sum_all )as sum_all, state, case when state=0 then 'Оформление' when state=1 then 'Склад' when state=2 then 'Пр-во' when state=3 then 'Готово' when state=4 then 'Отгрузка' when state=5 then 'Отгружено' else '' end as s_state, sum(cnt_done) as cnt_done, sum(done) as done, id_ii, ii_s_caption, msm_s_caption, gds_s_caption, ral_s_caption, sum(gds_need) as gds_need, stk_gds, vas.id_ral from mnf_app.v_app_spec vas where cnt_done >0 and (state=0 or (state=1 and accept=false)) group by state, id_ii, ii_s_caption, msm_s_caption, gds_s_caption, ral_s_caption, stk_gds, vas.id_ral order by ii_s_caption)sql");

}  // namespace

TForm46::TForm46(QWidget* parent) : FormBase(parent), m_products(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Текущее производство (46)"));
    m_products.setObjectName(QStringLiteral("app_spec"));
    // The query is grouped by state and colour as well as product, so one product can fill several
    // rows: one per state it has lines in and per colour.
    m_products.setSql(productsSql);

    m_productsGrid = new DbGrid(this);
    m_productsGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_productsGrid->setColumns({{QStringLiteral("ii_s_caption"), QStringLiteral("Продукция")},
                                {QStringLiteral("ral_s_caption"), QStringLiteral("Цвет")},
                                {QStringLiteral("gds_s_caption"), QStringLiteral("ТМЦ")},
                                {QStringLiteral("sum_all"), QStringLiteral("Всего")},
                                {QStringLiteral("done"), QStringLiteral("Готово")},
                                {QStringLiteral("cnt_done"), QStringLiteral("Сделать")},
                                {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм.")},
                                {QStringLiteral("s_state"), QStringLiteral("Состояние")},
                                {QStringLiteral("gds_need"), QStringLiteral("Потребность")},
                                {QStringLiteral("stk_gds"), QStringLiteral("Склад")}});
    m_productsGrid->setMinimumSize(900, 420);
    // The grid columns are looked up by the field names productsSql returns, so renaming a column
    // in the query means changing this list too.
    m_productsGrid->setDataset(&m_products);

    m_exitButton = new QPushButton(QStringLiteral("Выход"), this);
    m_exitButton->setObjectName(QStringLiteral("Button1"));
    m_exitButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_productsGrid);
    layout->addLayout(buttons);

    // Rejecting the dialog ends showModal, which lets showFromMenu close the query.
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_productsGrid, &DbGrid::rowDoubleClicked, this, guard([this] { openLines(); }));
    setupWindow(false);
}

void TForm46::showFromMenu() {
    // The dataset is open only while the window is shown; refreshKeepingPlace relies on isOpen to
    // tell whether there is a list to refresh.
    m_products.open();
    showModal();
    m_products.close();
}

void TForm46::refreshKeepingPlace() {
    // A refresh asked for while the window is closed must not open the query, or it would stay
    // open with no window to close it.
    if (m_products.isOpen()) behaviours::reopenKeepingPlace(m_products);
}

void TForm46::openLines() {
    // A closed or empty list has no current row to read id_ii and state from.
    if (!m_products.isOpen() || m_products.isEmpty()) return;
    // Only product and state are passed on, not the colour, so the lines shown cover every colour
    // of the product in that state.
    Form48->showForProduct(m_products.field(QStringLiteral("id_ii")).asInteger(),
                           int(m_products.field(QStringLiteral("state")).asInteger()));
}
