#pragma once

#include <QDate>
#include <functional>

#include "shopfloor/report_layout.h"
#include "shopfloor/spreadsheet.h"
#include "ui/FormBase.h"

class Dataset;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The output and pay reports over the work records of a period, shared by the reports window
// and the benchmarks.
namespace period_reports {

enum class Report { Workers, Products, WorkersDetail, ProductsDetail, RequestsDetail };

// The report's query with the parameters :data1 (from, inclusive) and :data2 (to, exclusive).
QString querySql(Report report);
// The printed layout of a report over its query's rows for the period [from, to).
ReportLayout layout(Report report, const QDate& from, const QDate& to);

// The period's rows for the spreadsheet: query with :data1 and :data2.
QString exportSql();
// Writes the header and one row per visible row of `rows` (the export query) into sheet 1;
// `progress(k, n)` after each row.
void writeExport(Spreadsheet& book, const Dataset& rows,
                 const std::function<void(int written, int total)>& progress = {});

// The work done as the export names it: "Покраска", "Покраска (грунт)", "Покраска (цвет: 5)".
QString exportOperation(const QString& kindOfWork, qint64 color);

}  // namespace period_reports

// Отчеты
class TForm18 : public FormBase {
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);

    // Opened by the production journal: the calendar month before `today` (from its first day
    // up to the first day of today's month), then shown modally.
    void showForJournal(const QDate& today = QDate::currentDate());

private:
    void printReport(period_reports::Report report);
    void exportPeriod();
    // Period and kind filter set on a closed query, then opened.
    void openForPeriod(Dataset& query);

    Dataset* m_reportQueries[5];  // "QR_workers" .. "QR_requests_detail"
    Dataset* m_exportQuery;       // "XLS_Rep"
    Spreadsheet m_spreadsheet{Spreadsheet::Variant::Reports};

    QDateEdit* m_fromEdit;           // "DTPicker1": "с"
    QDateEdit* m_toEdit;             // "DTPicker2": "по"
    QGroupBox* m_kindGroup;          // "RadioGroup1": "Вид продукции"
    QRadioButton* m_kindButtons[3];  // "Все", "Готовая продукция", "Заготовки"
    QPushButton* m_reportButtons[5];  // "Button4", "Button2", "Button1", "Button3", "Button7"
    QPushButton* m_exportButton;      // "Button6": "Excel (0 из 0)"
    QPushButton* m_exitButton;        // "Button5": "Выход"
};
