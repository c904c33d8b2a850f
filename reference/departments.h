#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Подразделения (30)
//
// The plant's departments, warehouses among them, over the shared department list. No pick
// mode.
class TForm30 : public ListForm {
    Q_OBJECT
public:
    explicit TForm30(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addDepartment();
    void editDepartment();
    void deleteDepartment();
};

// Ведение подразделений (31)
class TForm31 : public EditForm {
    Q_OBJECT
public:
    explicit TForm31(QWidget* parent = nullptr);

    // Opened by the department list for a new department: not a warehouse, no parent.
    void openForAdding();
    // Opened by the department list for the department it stands on.
    void openForEditing(const Dataset& departments);

protected:
    bool save() override;
    void closed() override;

private:
    // Shows the kind at position `type` (0..2) with "Склад" ticked, or no kind for -1.
    void showKind(int type);

    qint64 m_departmentId = 0;     // the department being changed
    Dataset m_parents;             // "cb_department": every department, by name
    QLineEdit* m_captionEdit;      // "Edit1": "Наименование"
    QLineEdit* m_descriptionEdit;  // "Edit2": "Описание"
    QCheckBox* m_warehouseBox;     // "CheckBox1": "Склад"
    QLabel* m_kindLabel;           // "LabelType": "Тип склада"
    QComboBox* m_kindBox;          // "type_combo": its position is the stored type
    DbLookupCombo* m_parentBox;    // "p_department": "Род. подразделение"
};
