#pragma once

#include <QDate>
#include <QVector>

#include "data/Dataset.h"
#include "shopfloor/month_sheet.h"
#include "ui/FormBase.h"

class DbGrid;
class DbLookupCombo;
class DbText;
class QComboBox;
class QLayout;
class QPushButton;

// Табель (27): the monthly time grids
class TForm78 : public FormBase {
    Q_OBJECT
public:
    // Piece work from the work records, the two kinds of time-paid work, or all together.
    enum class Mode { PieceWork, Housekeeping, AveragePieceRate, AllWork };

    explicit TForm78(QWidget* parent = nullptr);

    // Opened from the journal's menu in one mode for the month of `today`; returns when the
    // window closes, with its lists closed again.
    void showMode(Mode mode, const QDate& today);

    Mode mode() const { return m_mode; }
    // The grid's list of the current mode.
    Dataset& currentQuery() const { return *m_currentQuery; }
    int month() const;
    int year() const;

private:
    void prepareQueries();
    QLayout* buildPeriodRow();
    void buildGrid();
    QLayout* buildFooter();
    void connectSignals();

    void monthChosen();
    void layOutColumns();
    CellLook lookOf(int column) const;

    Mode m_mode = Mode::PieceWork;
    QVector<monthsheet::DayColumn> m_days;  // index 0 is day 1

    Dataset m_pieceWork;          // "H_Tabel0"
    Dataset m_housekeeping;       // "H_Tabel7777"
    Dataset m_averagePiece;       // "H_Tabel7778"
    Dataset m_allWork;            // "H_Tabel_all"
    Dataset m_total;              // "all_price": the footer's "Итого:"
    Dataset m_pieceTotal;         // "price": "Сделка:"
    Dataset m_housekeepingTotal;  // "price7": "Хоз. работы:"
    Dataset m_averageTotal;       // "price8": "Ср. сдел.:"
    Dataset m_years;              // "q_year"
    Dataset* m_currentQuery;      // cur_query

    DbGrid* m_grid;              // "DBGrid"
    QComboBox* m_monthBox;       // "ComboBox1"
    DbLookupCombo* m_yearBox;    // "cb_year"
    DbText* m_totalText;         // "DBText1"
    DbText* m_pieceText;         // "DBText2"
    DbText* m_housekeepingText;  // "DBText3"
    DbText* m_averageText;       // "DBText4"
    QPushButton* m_exitButton;   // "Button1": "Выход"
};
