#pragma once

#include "data/Dataset.h"
#include "ui/FormBase.h"

class DbGrid;
class QPushButton;

// Текущее производство (46)
class TForm46 : public FormBase {
    Q_OBJECT
public:
    explicit TForm46(QWidget* parent = nullptr);
    // Opened from the main menu; returns when the window closes.
    void showFromMenu();
    // An order placed from the reserve window changes what is still to be made: the list is
    // read again at the same place, when it is open.
    void refreshKeepingPlace();

private:
    void openLines();

    Dataset m_products;         // "app_spec": what is left to make, product by product
    DbGrid* m_productsGrid;     // "DBGridEh1"
    QPushButton* m_exitButton;  // "Button1": "Выход"
};
