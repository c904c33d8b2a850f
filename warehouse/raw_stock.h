#pragma once

#include "ui/FormBase.h"

class DbGrid;
class QLineEdit;
class QPushButton;

// Склад сырья и заготовок (36)
//
// The balances of the raw-materials and blanks warehouses over the data module's stock, rows
// with neither stock nor reserve hidden while the window shows. From here the storekeeper
// opens the receipt orders and the material lines waiting to go to the shop.
class TForm36 : public FormBase {
    Q_OBJECT
public:
    explicit TForm36(QWidget* parent = nullptr);
    // Opened from the main menu: the balances by item name, whatever order the last visit
    // left; stock is closed again when the window returns.
    void showFromMenu();

private:
    void hideEmptyRows();
    void openReceipts();
    void openIssues();
    void transferCurrent();

    QLineEdit* m_edit;              // "Edit1": a box in the button bar with no use
    DbGrid* m_stockGrid;            // "DBGridEh1"
    QPushButton* m_receiptsButton;  // "Button1": "Приход"
    QPushButton* m_transferButton;  // "Button2": "Перемещение"
    QPushButton* m_issuesButton;    // "Button3": "Расход"
    QPushButton* m_exitButton;      // "Button4": "Выход"
};
