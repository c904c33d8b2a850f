#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class QLineEdit;

// Должности
class TForm26 : public ListForm {
    Q_OBJECT
public:
    explicit TForm26(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPosition();
    void editPosition();
    void deletePosition();
};

// Ведение должностей
class TForm27 : public EditForm {
    Q_OBJECT
public:
    explicit TForm27(QWidget* parent = nullptr);

    // Opened by the position list for a new position. The department box keeps its last
    // choice: positions are usually entered department by department.
    void openForAdding();
    // Opened by the position list for the position it stands on.
    void openForEditing(const Dataset& positions);

protected:
    bool save() override;
    void closed() override;

private:
    Dataset m_departments;           // "cb_department": departments by name
    QLineEdit* m_captionEdit;        // "Edit1": "Наименование"
    QLineEdit* m_descriptionEdit;    // "Edit2": "Описание"
    DbLookupCombo* m_departmentBox;  // "p_department": "Подразделение"
};
