#pragma once

#include "data/Dataset.h"
#include "ui/DocumentLinesForm.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class DbText;
class ItemQuantityPrice;
class PickerRow;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Заявки в производство (41)
class TForm41 : public ListForm {
    Q_OBJECT
public:
    explicit TForm41(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work over the shared app_doc; returns when the
    // window closes, and app_doc and stock are closed then.
    void showFromMenu();

private:
    void addRequest();
    void editRequest();
    void deleteRequest();
    // Double click and the cell button: the request with its lines.
    void openLines();

    Dataset m_acceptedLines;  // "cnt_order_in": lines of a request that left the first state
};

// Ведение данных (42)
class TForm42 : public DocumentLinesForm {
    Q_OBJECT
public:
    // One request with its lines.
    explicit TForm42(QWidget* parent = nullptr);

    // Opened by the request list for the request it stands on, its lines folded by product,
    // colour and prices; returns when the window closes. Lines are added and deleted only while
    // the request is being drawn up. The lines are let go of afterwards, whatever happens.
    void showLinesOf(const Dataset& requests);

private:
    void addLine();
    void deleteLineGroup();

    int m_requestId = 0;  // id_app_doc: the request shown
    Dataset m_lines;      // "app_spec"
    Dataset m_inWork;     // "in_work": the highest state of the rows of a product and colour
};

// Ведение данных (43)
class TForm43 : public EditForm {
    Q_OBJECT
public:
    // The header of a production request: the customer, the employee in charge and the dates.
    explicit TForm43(QWidget* parent = nullptr);

    // Opened by the request list for a new request: today's dates, nobody chosen.
    void openForAdding();
    // Opened by the request list for the request it stands on.
    void openForEditing(const Dataset& requests);

protected:
    bool save() override;

private:
    void pickContractor();
    void pickEmployee();

    int m_requestId = 0;             // the request edited
    int m_contractorId = 0;          // id_jur_person
    int m_personId = 0;              // id_person
    PickerRow* m_contractorRow;      // "Edit1" with "Button3": "Контрагент:"
    QDateTimeEdit* m_madeOnDate;     // "DateTimePicker1": "Дата пр-ва:"
    PickerRow* m_personRow;          // "Edit2" with "Button5": "Исполнитель:"
    QDateTimeEdit* m_shippedOnDate;  // "DateTimePicker2": "Дата отгрузки:"
};

// Ведение данных (44)
class TForm44 : public EditForm {
    Q_OBJECT
public:
    // A new line of a production request.
    explicit TForm44(QWidget* parent = nullptr);

    // Opened by the lines window for a new line of request `requestId`.
    void openForRequest(int requestId);

protected:
    bool save() override;
    void closed() override;

private:
    void pickProduct();
    void takeProduct(const Dataset& item);
    void reopenCost();

    int m_requestId = 0;     // id_app_doc
    int m_productId = 0;     // id_ii: the picked product
    int m_blankId = 0;       // id_gds: its blank
    bool m_painted = false;  // ral: the product is made in a colour
    Dataset m_colours;       // "ral": the colours of the box
    Dataset m_cost;          // "cost_price": cost of the product with and without VAT
    Dataset m_sameLines;     // "cnt_ii": rows of the product and colour already in the request
    // "GroupBox1": "Заявка в производство № ...", the product ("Edit2" with "Button5"), the
    // quantity ("Edit3") with the product's unit ("Label2") and the price ("Edit1")
    ItemQuantityPrice* m_lineBox;
    DbLookupCombo* m_colourBox;  // "LCB_ral": "RAL:", before the price
    DbText* m_costLabel;         // "DBText1": "Себестоимость (с НДС):", after it
};
