#pragma once

#include <QGroupBox>

#include "data/Decimal.h"
#include "ui/KeyFilters.h"

class PickerRow;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The box of a new document line ("GroupBox1", titled with the document's number): the item
// picked through its "..." button, the quantity with the item's unit beside it, and the price,
// each after its label. A window may put rows of its own before the price or after it.
class ItemQuantityPrice : public QGroupBox {
    Q_OBJECT
public:
    // The designators of the window's boxes and the caption of the item row.
    struct Designators {
        QString itemCaption;  // "Изделие:", "МТР:", ...
        const char* itemEdit = "Edit2";
        const char* itemButton = "Button5";
        const char* quantityEdit = "Edit3";
        const char* unitLabel = "Label2";
        const char* priceEdit = "Edit1";
    };

    // `titlePrefix` is the box's title before the document's number ("Приходный ордер № ").
    // `point` is what a point typed in the quantity and the price becomes.
    ItemQuantityPrice(const QString& titlePrefix, const Designators& names, DecimalPoint point,
                      QWidget* parent);

    // Empties every box for a new line of document `number` and shows the number in the title.
    void startLine(qint64 number);
    // The item picked: its caption in the item box and its unit beside the quantity.
    void showItem(const QString& caption, const QString& unit);

    // A row of the window's own, before the price or after it.
    void insertRowBeforePrice(const QString& label, QWidget* field);
    void addRow(const QString& label, QWidget* field);

    // Shows "Все поля должны быть заполнены!" and answers false when any of the three is empty.
    bool allFilled() const;
    // The typed numbers, checked: InputError naming the box when one is not a number >= 0.
    Decimal quantity() const;
    Decimal price() const;

    QString itemText() const;
    QString quantityText() const;
    QString priceText() const;

    PickerRow* itemRow() const { return m_itemRow; }
    QLineEdit* quantityEdit() const { return m_quantityEdit; }
    QLineEdit* priceEdit() const { return m_priceEdit; }

private:
    QString m_titlePrefix;
    QFormLayout* m_fields;
    PickerRow* m_itemRow;
    QLineEdit* m_quantityEdit;
    QLabel* m_unitLabel;
    QLineEdit* m_priceEdit;
};
