#pragma once

#include "data/Dataset.h"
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
    // the quantity the user confirms (a smaller one splits the line); tag 48 issues them for the
    // excess of a work record, on a line of its own, with the quantity fixed. `lines` is the
    // list the line was read from; it is read again after a save. Clears issueDone().
    void prepareIssue(int tag, const RequestLine& line, Dataset& lines, double quantity,
                      double blankNeed);

    // Read after the window closed: whether a save went through since prepareIssue().
    bool issueDone() const { return m_issueDone; }
    // The quantity of the last save attempt, and the line an issue created for the excess.
    double extraQty() const { return m_extraQty; }
    qint64 extraAppSpec() const { return m_extraAppSpec; }

protected:
    bool save() override;
    void closed() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool issuing() const { return Tag == 48; }
    void showBlankNeed();
    // The statements of a save in one transaction; an empty text when written, otherwise the
    // refusal to show (nothing is then written).
    QString writeReserve(double quantity, const QString& quantityText, double blankNeed,
                         double paintNeed);
    QString writeIssue(double blankNeed, double paintNeed, qint64* newLine);
    void writeIssueRow(qint64 item, double quantity, const QString& price, qint64 line,
                       qint64 stock, bool accepted);
    QString paintPrice();

    RequestLine m_line;
    Dataset* m_lines = nullptr;
    bool m_issueDone = false;
    double m_extraQty = 0;
    qint64 m_extraAppSpec = 0;

    Dataset m_stock;               // "Stock": warehouses with free stock of the blank
    Dataset m_ralStock;            // "ral_stock": warehouses holding the paint
    Dataset m_processes;           // "proc_tech": the product's processes with the blank's price
    QLineEdit* m_quantityEdit;     // "Edit1": "Количество:"
    QLabel* m_blankNeedLabel;      // "Label5": "Потребность ТМЦ:"
    DbLookupCombo* m_stockBox;     // "cb_stock": "Склад расхода ТМЦ:"
    DbLookupCombo* m_ralStockBox;  // "cb_ral_stock": "Склад расхода краски:"
};
