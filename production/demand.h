#pragma once

#include "data/Dataset.h"
#include "ui/FormBase.h"

class DbGrid;
class QPushButton;

// Потребность ТМЦ (47)
//
// The material lines the reserve wrote for request lines (the data module's spec_out), those
// not yet handed to the shop first. "Отгрузить" hands a line's blank and paint to the shop:
// the line gets its operation plan and goes into production.
class TForm47 : public FormBase {
    Q_OBJECT
public:
    explicit TForm47(QWidget* parent = nullptr);
    // Opened by the raw-materials stock list; spec_out is closed again, unfiltered, when the
    // window returns.
    void showForRelease();

private:
    void releaseCurrent();

    Dataset m_paintLine;           // "ral_stk": the paint line of a request line
    DbGrid* m_linesGrid;           // "DBGridEh1"
    QPushButton* m_releaseButton;  // "Button1": "Отгрузить"
    QPushButton* m_exitButton;     // "Button4": "Выход"
};

// Потребность ТМЦ (59)
//
// What the request lines not yet taken into work need of bought materials, against the stock
// of all warehouses: maroon what is to be bought, green a surplus.
class TForm59 : public FormBase {
    Q_OBJECT
public:
    explicit TForm59(QWidget* parent = nullptr);
    // Opened from the main menu; the summary is let go of when the window returns.
    void showFromMenu();

private:
    Dataset m_demand;           // "gds_needed"
    DbGrid* m_demandGrid;       // "DBGridEh1"
    QPushButton* m_exitButton;  // "Button4": "Выход"
};
