#pragma once

#include "data/Dataset.h"
#include "ui/FormBase.h"

class DbGrid;
class QPushButton;

// Склад ГП (50)
class TForm50 : public FormBase {
    Q_OBJECT
public:
    explicit TForm50(QWidget* parent = nullptr);

    // Opened from the main menu; returns when the window closes, and the stock list is let go
    // of then.
    void showFromMenu();
    // After a receipt: the stock list read again, on the same place, when it is open.
    void refreshKeepingPlace();

private:
    void openReceipts();
    void transferCurrent();

    Dataset m_stock;                // "stock": finished goods and blanks with free stock
    DbGrid* m_stockGrid;            // "DBGridEh1"
    QPushButton* m_receiptsButton;  // "Button1": "Приход"
    QPushButton* m_transferButton;  // "Button2": "Перемещение"
    QPushButton* m_shipButton;      // "Button3": "Отгрузка"
    QPushButton* m_exitButton;      // "Button4": "Выход"
};
