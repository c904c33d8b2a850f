/*
 * Builds the box of one document line: a picker row for the item, a quantity box with a unit label
 * and a price box, in a form layout that windows may extend. startLine() resets it for each new
 * line, allFilled() checks the three texts through the shared check, and quantity() and price()
 * turn the typed text into checked numbers.
 */
#include "ui/ItemQuantityPrice.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/ListBehaviours.h"
#include "ui/PickerRow.h"

ItemQuantityPrice::ItemQuantityPrice(const QString& titlePrefix, const Designators& names,
                                     DecimalPoint point, QWidget* parent)
    : QGroupBox(titlePrefix, parent), m_titlePrefix(titlePrefix) {
    setObjectName(QStringLiteral("GroupBox1"));
    m_itemRow = new PickerRow(QLatin1String(names.itemEdit), QLatin1String(names.itemButton), this);
    m_itemRow->edit()->setMinimumWidth(300);
    m_quantityEdit = new QLineEdit(this);
    m_quantityEdit->setObjectName(QLatin1String(names.quantityEdit));
    m_unitLabel = new QLabel(this);
    m_unitLabel->setObjectName(QLatin1String(names.unitLabel));
    m_priceEdit = new QLineEdit(this);
    m_priceEdit->setObjectName(QLatin1String(names.priceEdit));
    // allowNegative is false, so both boxes also refuse a minus sign however it gets in, and a
    // typed point follows `point`.
    installDecimalFilter(m_quantityEdit, false, point);
    installDecimalFilter(m_priceEdit, false, point);

    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(m_quantityEdit);
    quantityRow->addWidget(m_unitLabel);
    m_fields = new QFormLayout(this);
    m_fields->addRow(names.itemCaption, m_itemRow);
    m_fields->addRow(QStringLiteral("Количество:"), quantityRow);
    m_fields->addRow(QStringLiteral("Цена:"), m_priceEdit);
}

void ItemQuantityPrice::startLine(qint64 number) {
    m_itemRow->clear();
    m_quantityEdit->clear();
    m_priceEdit->clear();
    m_unitLabel->clear();
    // For example, prefix "Приходный ордер № " and number 42 give the title "Приходный ордер №
    // 42".
    setTitle(m_titlePrefix + QString::number(number));
}

void ItemQuantityPrice::showItem(const QString& caption, const QString& unit) {
    m_itemRow->setText(caption);
    m_unitLabel->setText(unit);
}

void ItemQuantityPrice::insertRowBeforePrice(const QString& label, QWidget* field) {
    int row = 0;
    QFormLayout::ItemRole role;
    // The price row is looked up at each call, so earlier inserted rows are counted. The new row
    // takes the price's index and pushes the price one row down.
    m_fields->getWidgetPosition(m_priceEdit, &row, &role);
    m_fields->insertRow(row, label, field);
    // Tab reaches it in its place too, though it was made after the price box.
    setTabOrder(field, m_priceEdit);
}

void ItemQuantityPrice::addRow(const QString& label, QWidget* field) {
    m_fields->addRow(label, field);
}

bool ItemQuantityPrice::allFilled() const {
    // The raw texts are passed on; a box holding only spaces counts as empty because the check
    // trims.
    return behaviours::allFilled({itemText(), quantityText(), priceText()});
}

Decimal ItemQuantityPrice::quantity() const {
    return Decimal::typed(quantityText(), QStringLiteral("Количество"), Decimal::Sign::NonNegative);
}

Decimal ItemQuantityPrice::price() const {
    return Decimal::typed(priceText(), QStringLiteral("Цена"), Decimal::Sign::NonNegative);
}

QString ItemQuantityPrice::itemText() const { return m_itemRow->text(); }

QString ItemQuantityPrice::quantityText() const { return m_quantityEdit->text(); }

QString ItemQuantityPrice::priceText() const { return m_priceEdit->text(); }
