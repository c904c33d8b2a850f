#pragma once

#include <QDate>
#include <QVector>

#include "shopfloor/month_sheet.h"
#include "shopfloor/spreadsheet.h"
#include "ui/FormBase.h"

class Dataset;
class DbGrid;
class QComboBox;
class QLayout;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace timesheet {

// The month's totals per person over all shifts, as "Excel" and "Печать" give them: fio and
// sd1..sd31; parameters :mnth and :yea.
extern const QString totalsSql;

// The month's name and year as the sheets head them: "Январь 2024".
QString periodName(int month, int year);

}  // namespace timesheet

struct ReportLayout;

namespace timesheet {

// The printed month: A4 landscape, "Данные за:" and the period on every page, a line per
// person with the day totals and their sum, the page number at the foot.
ReportLayout printLayout(const QString& period);

}  // namespace timesheet

// Табель по времени
class TForm19 : public FormBase {
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);

    // Opened from the journal for the month and year of its date; returns when the window
    // closes, with the three shift lists closed again.
    void showForMonth(const QDate& journalDate);

    // The month and year the boxes show (year 0 when no year is chosen).
    int month() const;
    int year() const;

private:
    QLayout* buildPeriodRow();
    void buildShiftPages();
    QLayout* buildSheetTools(QWidget* sheet);
    QLayout* buildButtons();
    void connectSignals();

    void monthChosen();
    void refresh();
    void rebuild();
    void exportToSpreadsheet();
    void print();
    void layOutDays();
    CellLook lookOf(const Dataset& sheet, int row, int column) const;

    QVector<monthsheet::DayColumn> m_days;  // index 0 is day 1
    Spreadsheet m_spreadsheet{Spreadsheet::Variant::TimeSheet};

    QComboBox* m_monthBox;         // "ComboBox1"
    QComboBox* m_yearBox;          // "ComboBox2"
    QTabWidget* m_pages;           // "PageControl1"
    DbGrid* m_shiftGrids[3];       // "DBGrid1".."DBGrid3" on "TabSheet1".."TabSheet3"
    QPushButton* m_rebuildButton;  // "Button1": "Перестроить"
    QPushButton* m_exportButton;   // "Button2": "Excel", with the export's progress
    QProgressBar* m_progress;      // "PB"
    QPushButton* m_refreshButton;  // "Button5": "Обновить"
    QPushButton* m_printButton;    // "Button6": "Печать"
    QPushButton* m_exitButton;     // "Button4": "Выход"
};
