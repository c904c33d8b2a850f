#pragma once

#include "data/Dataset.h"
#include "ui/DocumentLinesForm.h"
#include "ui/EditForm.h"
#include "ui/FormBase.h"

class DbGrid;
class ItemQuantityPrice;
class QLineEdit;
class QPushButton;

// Ведение спецификаций (38)
//
// The lines of one receipt order. A double click takes a line into stock: its quantity is
// added to the order's warehouse, and the new average price goes to every warehouse row of the
// item and to the item's cost price. An accepted line is final; a wrong line not yet accepted
// is deleted and entered again.
class TForm38 : public DocumentLinesForm {
    Q_OBJECT
public:
    explicit TForm38(QWidget* parent = nullptr);

    // Opened by the journal for the order it stands on; the header shows the journal's current
    // order. When the window returns the lines are let go of and the journal is read again in
    // place, so that its colours show the acceptances just made.
    void showLinesOf(const Dataset& journal);

private:
    void acceptLine();
    void deleteLine();
    void addLine();
    void takePurchaseLines();

    // "DBText1".."DBText5" in the header: the journal's order
    qint64 m_orderId = 0;           // id_stock_in: the order shown
    Dataset m_lines;                // "spec_in"
    QPushButton* m_purchaseButton;  // "Button6": "Заявка", after "Удалить"; the default
};

// Ведение спецификации (40)
class TForm40 : public EditForm {
    Q_OBJECT
public:
    explicit TForm40(QWidget* parent = nullptr);

    // Opened by the lines window for a line of order `orderId` entered by hand.
    void openForOrder(qint64 orderId);

protected:
    bool save() override;
    void closed() override;

private:
    void pickItem();
    void takeItem(const Dataset& item);

    qint64 m_orderId = 0;
    qint64 m_itemId = 0;  // id_gds: the item picked
    qint64 m_unitId = 0;  // id_msm: its unit
    // "GroupBox1": "Приходный ордер № ...", the item ("Edit2" with "Button5", "ТМЦ:"), the
    // quantity ("Edit3") with the item's unit ("Label5") and the price ("Edit4")
    ItemQuantityPrice* m_lineBox;
};

// Заявки на закупку (65)
//
// The purchase lines out for purchase, to be taken into a receipt order several at a time.
class TForm65 : public FormBase {
    Q_OBJECT
public:
    explicit TForm65(QWidget* parent = nullptr);

    // Opened by the lines window for order `orderId`; returns when the window closes, true
    // when lines were taken into the order.
    bool showForOrder(qint64 orderId);

private:
    void takeSelected();

    qint64 m_orderId = 0;
    bool m_taken = false;
    Dataset m_purchaseLines;    // "purchase_spec"
    QLineEdit* m_searchEdit;    // "Edit2": a search box with no use
    DbGrid* m_linesGrid;        // "DBGridEh1": several rows may be selected
    QPushButton* m_takeButton;  // "Button2": "Выбрать"
    QPushButton* m_exitButton;  // "Button4": "Выход"
};
