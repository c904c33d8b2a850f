#pragma once

#include <QPointer>

#include "data/Dataset.h"
#include "ui/EditForm.h"

class DbLookupCombo;
class DbText;
class QGroupBox;
class QLineEdit;

// Перемещение (73)
class TForm73 : public EditForm {
    Q_OBJECT
public:
    explicit TForm73(QWidget* parent = nullptr);

    // Opened by the two stock lists for their current row: tag 36 the raw-materials list over the
    // data module's stock, tag 50 the finished-goods list over its own. `kinds` narrows the
    // destinations to the warehouse kinds of that side ("type =1 OR type =2"). The source list
    // is read again after a transfer.
    void prepareTransfer(int tag, Dataset& sourceStock, const QString& kinds);

protected:
    bool save() override;  // the transfer, one action
    void closed() override;

private:
    void showDestinationBalance();

    // The source row as it was when the window was prepared: the transfer stays on it even if
    // the list under the window moves.
    struct SourceRow {
        qint64 id = 0;
        qint64 warehouse = 0;  // id_stock
        qint64 item = 0;       // id_ii
        qint64 paint = 0;      // id_ral
        double balance = 0;    // free stock
    };
    SourceRow m_source;
    QPointer<Dataset> m_sourceList;

    Dataset m_warehouses;              // "Stock": the destinations
    Dataset m_balance;                 // "balance": free stock of the destination row
    QGroupBox* m_itemBox;              // "GroupBox1": captioned with the item's name
    DbText* m_sourceWarehouseText;     // "DBText1": "Склад списания:"
    DbText* m_sourceBalanceText;       // "DBText2": its "Кол-во на складе:"
    DbLookupCombo* m_destinationBox;   // "cb_stock": "Склад прихода:"
    DbText* m_destinationBalanceText;  // "DBText3": its "Кол-во на складе:"
    QLineEdit* m_quantityEdit;         // "Edit1": "Кол-во для перемещения:"
};
