#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class PickerRow;
class QDateTimeEdit;

// Заявки на отгрузку (67)
class TForm67 : public ListForm {
    Q_OBJECT
public:
    explicit TForm67(QWidget* parent = nullptr);

    // Marketing (the main menu): requests are added, edited and their lines drawn up. Returns
    // when the window closes; the list is let go of then.
    void showFromMenu();
    // The finished-goods warehouse ("Отгрузка"): the list is only looked at, and the lines of a
    // request are opened for shipping. Returns when the window closes.
    void showForWarehouse();

private:
    void showInMode(int tag);
    void addRequest();
    void editRequest();
    // Double click: the lines of the current request, in the list's mode.
    void openLines();

    Dataset m_requests;  // "stock_out": the shipment requests, newest first
};

// Ведение заявки(68)
class TForm68 : public EditForm {
    Q_OBJECT
public:
    // The header of a shipment request: the customer, the executor and the shipment date.
    explicit TForm68(QWidget* parent = nullptr);

    // Opened by the request list for a new request: nobody chosen, now as the date.
    void openForAdding();
    // Opened by the request list for the request it stands on (shipped ones too).
    void openForEditing(const Dataset& requests);

protected:
    bool save() override;

private:
    void pickContractor();
    void pickEmployee();

    qint64 m_requestId = 0;      // the request edited
    int m_contractorId = 0;      // id_jur_pers
    int m_personId = 0;          // id_person
    PickerRow* m_contractorRow;  // "Edit1" with "Button3": "Контрагент:"
    PickerRow* m_personRow;      // "Edit2" with "Button5": "Исполнитель:"
    QDateTimeEdit* m_shipDate;   // "DateT": "Дата отгрузки:"
};
