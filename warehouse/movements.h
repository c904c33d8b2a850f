#pragma once

#include "data/Dataset.h"
#include "ui/FormBase.h"

class DbGrid;
class DbLookupCombo;
class QCheckBox;
class QLineEdit;
class QPushButton;

// Движение МТР (74)
class TForm74 : public FormBase {
    Q_OBJECT
public:
    explicit TForm74(QWidget* parent = nullptr);

    // Opened from the main menu: the whole journal, no warehouse chosen; returns when the window
    // closes, and both lists are let go of then.
    void showFromMenu();

private:
    void allToggled();
    void warehouseChosen();

    Dataset m_moves;                // "stock": the journal the database keeps, oldest first
    Dataset m_warehouses;           // "stocks"
    DbGrid* m_movesGrid;            // "DBGridEh1"
    QCheckBox* m_allBox;            // "CheckBox1": "Все"
    DbLookupCombo* m_warehouseBox;  // "cb_stock": "Склад прихода:"
    QLineEdit* m_unusedEdit;        // "Edit1"
    QPushButton* m_exitButton;      // "Button4": "Выход"
};
