#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class QLineEdit;

// Номенклатура
//
// The kinds of nomenclature and the department that keeps each kind; the cell button of a row
// lists the items of that kind.
class TForm28 : public ListForm {
    Q_OBJECT
public:
    explicit TForm28(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addKind();
    void editKind();
    void deleteKind();
    // The item list over the items of the current kind; its "Добавить" offers the kind.
    void showItemsOfKind();
};

// Номенклатура
//
// The name and department of one kind.
class TForm29 : public EditForm {
    Q_OBJECT
public:
    explicit TForm29(QWidget* parent = nullptr);

    // Opened by the list of kinds for a new kind, with no department chosen.
    void openForAdding();
    // Opened by the list of kinds for the kind it stands on.
    void openForEditing(const Dataset& kinds);

protected:
    bool save() override;
    // The list opens the departments each time it shows the editor.
    void closed() override;

private:
    qint64 m_kindId = 0;             // the kind being changed
    Dataset m_departments;           // "cb_department": the departments, by name
    QLineEdit* m_captionEdit;        // "Edit1": "Наименование"
    DbLookupCombo* m_departmentBox;  // "p_department": "Склад"
};
