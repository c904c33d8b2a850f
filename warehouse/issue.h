#pragma once

#include "data/Dataset.h"
#include "plant/reservation.h"
#include "production/request_line.h"
#include "ui/EditForm.h"

class DbLookupCombo;
class QLabel;
class QLineEdit;

// Отпуск в производство (72)
class TForm72 : public EditForm {
    Q_OBJECT
public:
    explicit TForm72(QWidget* parent = nullptr);

    // Prepared by the reserve window for one request line. Tag 0 reserves blanks and paint for
    // the quantity the user confirms (a smaller one splits the line); tag 48 only lets the
    // foreman choose the warehouses for the excess of a work record, with the quantity fixed,
    // and checks they hold it: the work record issues it as it saves. `lines` is the list the
    // line was read from; it is read again after a reserve. Clears issueDone().
    void prepareIssue(int tag, const RequestLine& line, Dataset& lines, double quantity,
                      double blankNeed);

    // Read after the window closed: whether a save went through since prepareIssue() (for tag
    // 48: whether the warehouses were chosen).
    bool issueDone() const { return m_issueDone; }
    // The quantity of the last save attempt.
    double extraQty() const { return m_extraQty; }
    // What the last save that went through chose: the quantity, the material and the
    // warehouses.
    const reservation::IssuePlan& chosenIssue() const { return m_chosen; }

protected:
    bool save() override;
    void closed() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool issuing() const { return Tag == 48; }
    void showBlankNeed();
    // The quantity typed, its material and the warehouses chosen.
    reservation::IssuePlan planTyped() const;

    RequestLine m_line;
    Dataset* m_lines = nullptr;
    bool m_issueDone = false;
    double m_extraQty = 0;
    reservation::IssuePlan m_chosen;

    Dataset m_stock;               // "Stock": warehouses with free stock of the blank
    Dataset m_ralStock;            // "ral_stock": warehouses holding the paint
    Dataset m_processes;           // "proc_tech": the product's processes with the blank's price
    QLineEdit* m_quantityEdit;     // "Edit1": "Количество:"
    QLabel* m_blankNeedLabel;      // "Label5": "Потребность ТМЦ:"
    DbLookupCombo* m_stockBox;     // "cb_stock": "Склад расхода ТМЦ:"
    DbLookupCombo* m_ralStockBox;  // "cb_ral_stock": "Склад расхода краски:"
};
