#pragma once

#include "data/Dataset.h"
#include "data/Decimal.h"
#include "ui/DocumentLinesForm.h"
#include "ui/EditForm.h"
#include "ui/FormBase.h"

class DbGrid;
class DbLookupCombo;
class QCheckBox;
class QLineEdit;
class QPushButton;

// Спецификация (69)
class TForm69 : public DocumentLinesForm {
    Q_OBJECT
public:
    // The lines of one shipment request: marketing adds and deletes them, the finished-goods
    // storekeeper ships them.
    explicit TForm69(QWidget* parent = nullptr);

    // Opened by the request list for the request it stands on; `warehouse` is the storekeeper's
    // mode. A shipped request is only looked at. Returns when the window closes; the lines are
    // let go of then.
    void showLinesOf(const Dataset& requests, bool warehouse);

private:
    void addLines();
    void deleteLine();
    // "Отгрузить" and the double click; `toggleAccept` first flips the storekeeper's mark.
    void shipCurrentLine(bool toggleAccept = false);
    void lineDoubleClicked();
    void lockChanges();

    qint64 m_stockOut = 0;     // id_stock_out: the request shown
    qint64 m_person = 0;       // id_person: its executor
    bool m_warehouse = false;  // the storekeeper's mode

    // "DBEdit1".."DBEdit4" in the header: the request's number, contractor, date and executor
    Dataset m_lines;            // "app_spec": the lines of the request
    QPushButton* m_shipButton;  // "Button5": "Отгрузить", above the grid
};

// Спецификация (70)
class TForm70 : public FormBase {
    Q_OBJECT
public:
    // Finished products ready to ship, by production request line: produced ("Готово") or
    // partly on shipments ("Отгрузка"), and received into the finished-goods warehouse.
    explicit TForm70(QWidget* parent = nullptr);

    // The main menu: a view of everything ready to ship, nothing to choose.
    void showFromMenu();
    // Opened by the lines of shipment request `stockOut` ("Добавить"): the goods of executor
    // `person`'s production requests (everybody's with "Все"); "Выбрать" puts the quantity
    // asked in the quantity window on the request, reserved on the warehouse chosen there.
    // True when a line was added.
    bool chooseForShipment(qint64 stockOut, qint64 person);

    // What the quantity window handed back on the last "Выбрать"; 0 when nothing was chosen.
    const Decimal& shipQty() const { return m_shipQty; }
    qint64 shipStock() const { return m_shipStock; }

private:
    void choose();
    void showAll(bool all);

    qint64 m_stockOut = 0;
    Decimal m_shipQty;
    qint64 m_shipStock = 0;
    bool m_added = false;

    Dataset m_goods;              // "app_spec": the goods ready to ship
    DbGrid* m_goodsGrid;          // "DBGridEh1"
    QPushButton* m_chooseButton;  // "Button1": "Выбрать"
    QCheckBox* m_allBox;          // "CheckBox1": "Все"
    QPushButton* m_exitButton;    // "Button4": "Выход"
};

// Ввод количества (71)
class TForm71 : public EditForm {
    Q_OBJECT
public:
    // The quantity and the warehouse of a new shipment line.
    explicit TForm71(QWidget* parent = nullptr);

    // Prepared by the ready-to-ship list for one of its rows: `left` (produced and not yet on
    // shipment lines) is offered as the quantity and is its limit; the warehouses offered hold
    // free stock of product `item` in colour `colour`. Clears what a last showing handed back.
    void prepareQuantity(double left, qint64 item, qint64 colour);

    // Read after the window closed. The quantity once it passed the limit, and the warehouse
    // once that quantity fitted its free stock; 0 for what was not reached.
    const Decimal& quantity() const { return m_quantity; }
    qint64 stock() const { return m_stock; }

protected:
    bool save() override;
    void closed() override;

private:
    double m_left = 0;
    Decimal m_quantity;
    qint64 m_stock = 0;

    Dataset m_stocks;           // "stock": warehouses with free stock of the product
    QLineEdit* m_quantityEdit;  // "Edit1": "Количество:"
    DbLookupCombo* m_stockBox;  // "cb_stock": "Склад отгрузки ГП:"
};
