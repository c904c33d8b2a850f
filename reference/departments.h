#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/ListForm.h"
#include "app/ui/DbLookupCombo.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// "Подразделения (30)": the plant's departments, warehouses among them, over the shared
// department list. No pick mode.
class TForm30 : public ListForm {
    Q_OBJECT
public:
    explicit TForm30(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    QPushButton* Button5;  // "Добавить" (the base's Button1)
    QPushButton* Button4;  // "Выход" (the base's exit button)

    void Button5Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;
};

// "Ведение подразделений (31)": one department. Tag 1 adds, any other value edits the current
// record of the department list.
class TForm31 : public FormBase {
    Q_OBJECT
public:
    explicit TForm31(QWidget* parent = nullptr);

    // The parent lookup's own list: every department, ordered by name.
    Dataset cb_department;

    QLineEdit* Edit1;           // "Наименование"
    QLineEdit* Edit2;           // "Описание"
    QCheckBox* CheckBox1;       // "Склад"
    QLabel* LabelType;          // "Тип склада"
    QComboBox* type_combo;      // the warehouse kind; its position is the stored type
    DbLookupCombo* p_department;  // "Род. подразделение"
    QPushButton* Button1;       // "Записать"
    QPushButton* Button2;       // "Отмена"

    // Shows the kind at position type (0..2) with "Склад" checked, or no kind for -1.
    void showKind(int type);
    void CheckBox1Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
};
