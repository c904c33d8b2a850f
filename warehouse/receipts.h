#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class PickerRow;
class QDateTimeEdit;
class QLineEdit;

// Приходные ордера (37)
//
// The journal of receipt orders of every warehouse that is not a finished-goods one, over the
// data module's stock_in. An order with lines still to be taken into stock is shown in rose.
class TForm37 : public ListForm {
    Q_OBJECT
public:
    explicit TForm37(QWidget* parent = nullptr);
    // Opened by the raw-materials stock list, newest orders first; stock_in is closed again
    // when the window returns.
    void showJournal();

private:
    void addOrder();
    void editOrder();
    void deleteOrder();
    // Double click and the row's cell button: the lines of the current order.
    void openLines();

    Dataset m_acceptedLines;  // "cnt_order_in": the accepted lines of one order
};

// Ведение приходных ордеров (39)
class TForm39 : public EditForm {
    Q_OBJECT
public:
    explicit TForm39(QWidget* parent = nullptr);

    // Opened by the journal for a new order: today's date, no warehouse chosen. The supplier
    // picked for the previous order is remembered, but its box starts empty.
    void openForAdding();
    // Opened by the journal for the order it stands on.
    void openForEditing(const Dataset& orders);

protected:
    bool save() override;
    void closed() override;

private:
    void pickContractor();

    qint64 m_orderId = 0;           // the order edited
    qint64 m_contractorId = 0;      // id_jur_pers: the supplier picked
    Dataset m_warehouses;           // "department": the raw-materials warehouses
    QLineEdit* m_numberEdit;        // "Edit1": "Номер:", the order's id, never typed
    PickerRow* m_contractorRow;     // "Edit3" with "Button3": "Контрагент:"
    QDateTimeEdit* m_dateEdit;      // "DateTimePicker1": "Дата:"
    QLineEdit* m_documentEdit;      // "Edit2": "Сопроводит. док-т:"
    DbLookupCombo* m_warehouseBox;  // "cb_department": "Склад:"
};
