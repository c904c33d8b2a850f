#pragma once

#include <QPointer>

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class DbText;
class QDateEdit;
class QPushButton;

// Приход ГП (51)
class TForm51 : public ListForm {
    Q_OBJECT
public:
    explicit TForm51(QWidget* parent = nullptr);

    // Opened by the finished-goods stock list for ordinary work; the journal is read afresh
    // each time and let go of when the window closes.
    void showJournal();

private:
    void addOrder();
    void deleteOrder();
    // Double click and the cell button: the content of the current order.
    void openOrder();

    Dataset m_orders;         // "stock_in": receipts from production, newest first
    Dataset m_acceptedLines;  // "cnt_order_in": accepted lines of one order
};

// Приход (54)
class TForm54 : public EditForm {
    Q_OBJECT
public:
    // A new receipt order: the department that hands the goods over and the warehouse.
    explicit TForm54(QWidget* parent = nullptr);

    // Opened by the journal for a new order: today's date, nothing chosen.
    void openForAdding();
    // Read after the window closed: the order written by the last save, 0 when none was.
    qint64 addedOrder() const { return m_addedOrder; }

protected:
    bool save() override;
    void closed() override;

private:
    qint64 m_addedOrder = 0;
    Dataset m_departments;           // "dep_from": production departments
    Dataset m_warehouses;            // "dep_in": finished-goods and blanks warehouses
    QDateEdit* m_datePicker;         // "DateT": "Дата:"
    DbLookupCombo* m_departmentBox;  // "lcb_dep_from": "Подразделение:"
    DbLookupCombo* m_warehouseBox;   // "lcb_stock": "Склад отгрузки:"
};

// Приход готовой продукци (53)
class TForm53 : public FormBase {
    Q_OBJECT
public:
    // The content of one receipt order: its lines, or, while it has none, the finished request
    // lines to mark and receive.
    explicit TForm53(QWidget* parent = nullptr);

    // Opened by the journal for the order it stands on; returns when the window closes. The
    // journal is read again after a receipt.
    void showOrder(Dataset& orders);

private:
    void toggleMark();
    void receiveMarked();

    QPointer<Dataset> m_orders;
    qint64 m_orderId = 0;    // O: the order shown
    qint64 m_warehouse = 0;  // W: its warehouse

    Dataset m_lines;               // "spec_in": the order's lines
    Dataset m_candidates;          // "app_spec_in": finished request lines not yet received
    DbText* m_departmentText;      // "DBText1": "Подразделение:"
    DbText* m_dateText;            // "DBText2": "Дата:"
    DbText* m_warehouseText;       // "DBText3": "Склад отгрузки:"
    DbGrid* m_candidatesGrid;      // "DBGridEh1"
    DbGrid* m_linesGrid;           // "DBGridEh2"
    QPushButton* m_markButton;     // "Button1": "Принять"
    QPushButton* m_receiveButton;  // "Button3": "Сохранить"
    QPushButton* m_cancelButton;   // "Button4": "Отмена"
};
