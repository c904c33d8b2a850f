#pragma once

#include "data/Dataset.h"
#include "production/request_line.h"
#include "ui/FormBase.h"

class DbGrid;
class DbText;
class QPushButton;

// Резерв ТМЦ (48)
class TForm48 : public FormBase {
    Q_OBJECT
public:
    explicit TForm48(QWidget* parent = nullptr);

    // Opened by current production for one product: the product's lines still to be made in
    // that state, every colour, over the data module's app_spec. Returns when the window closes.
    void showForProduct(qint64 product, int state);

    // The work record's check when a worker reports pieces beyond what the line still needs:
    // the line's blanks and paint for the excess are checked against free stock (any shortage
    // stops it, no order is offered) and the foreman chooses their warehouses in the issue
    // window. 1 when the work record may go on; the issue window then holds the choice
    // (chosenIssue()), which the work record issues as it saves.
    int reserveExcess(qint64 line, qint64 product, double excess);

    // The reservation check of one line: 0 from the "Резерв" button and the grid's double click
    // (the current line of the data module's app_spec), 1 for the work record (the line and the
    // excess reserveExcess() prepared). Returns 1 when the caller may go on, 0 when it must stop.
    int Reserve(int from_work_record);
    // Orders what the current line of the data module's app_spec lacks: kind 0 its blanks (a
    // request for blanks made here, a purchase request line for bought ones), kind 1 its paint.
    // 0 when an order already existed or paint was ordered, 1 otherwise.
    int OrderShortage(int kind);

private:
    int orderShortage(int kind, const RequestLine& line);
    // The line as the line view shows it now.
    RequestLine lineNow(const RequestLine& line);

    QString m_workLineSql;
    Dataset m_workLine;  // "app_spec": the work record's line
    double m_excess = 0;

    DbText* m_productText;         // "DBEdit1": the product of the current line
    DbText* m_blankText;           // "DBEdit2": its blank
    DbGrid* m_linesGrid;           // "DBGridEh1"
    QPushButton* m_reserveButton;  // "Button1": "Резерв"
    QPushButton* m_exitButton;     // "Button2": "Выход"
};
