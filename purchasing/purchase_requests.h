#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class PickerRow;
class QDateTimeEdit;

// Заявки на закупку (60)
//
// The purchase requests, newest first, with the sum of their lines. Requests are opened here by
// hand or by the material reserve when material is short; their lines are edited in the lines
// window. While a request is drawn up (state 0) only its lines and its contractor change;
// "Изменить" and "Удалить" serve the requests already released or received.
class TForm60 : public ListForm {
    Q_OBJECT
public:
    explicit TForm60(QWidget* parent = nullptr);
    // Opened from the main menu; returns when the window closes, the journal closed again.
    void showFromMenu();

    // The journal itself ("purchase_doc"), for the windows that show or refresh its current
    // request.
    Dataset& requests() { return m_requests; }

private:
    void addRequest();
    void editRequest();
    void deleteRequest();
    void openLines();
    void pickContractor();
    void takeSupplier(const Dataset& contractor);

    Dataset m_requests;  // "purchase_doc"
};

// Ведение данных (61)
class TForm61 : public EditForm {
    Q_OBJECT
public:
    // The header of a purchase request: the contractor, the delivery date and the executor.
    explicit TForm61(QWidget* parent = nullptr);

    // Opened by the journal for a new request, delivery tomorrow. The contractor and the
    // executor stay as the window last held them: requests are often entered in a run for one
    // supplier.
    void openForAdding();
    // Opened by the journal for the request it stands on.
    void openForEditing(const Dataset& requests);

    int contractorId() const { return m_contractorId; }
    int personId() const { return m_personId; }

protected:
    bool save() override;

private:
    void pickContractor();
    void pickExecutor();

    qint64 m_requestId = 0;         // the request edited
    int m_contractorId = 0;         // id_jur_person
    int m_personId = 0;             // id_person
    PickerRow* m_contractorRow;     // "Edit1" with "Button3": "Контрагент:"
    QDateTimeEdit* m_deliveryDate;  // "DateTimePicker1": "Дата поставки:"
    PickerRow* m_executorRow;       // "Edit2" with "Button5": "Исполнитель:"
};
