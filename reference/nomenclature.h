#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/ListForm.h"
#include "app/ui/DbLookupCombo.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// "Номенклатура": the kinds of nomenclature and the department that keeps each kind; the
// ellipsis button of a row lists the items of that kind.
class TForm28 : public ListForm {
    Q_OBJECT
public:
    explicit TForm28(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    DbGrid* DBGridEh1;     // the grid of the base, under the window's own name
    QPushButton* Button5;  // "Добавить", the base's Button1
    QPushButton* Button4;  // "Выход"

    void Button5Click();
    void Button2Click();
    void Button3Click();
    // The item list TForm3 over the items of the current kind; its "Добавить" offers the kind.
    void ItemsClick();

protected:
    void showEvent(QShowEvent* e) override;
};

// "Номенклатура": name and department of one kind. Tag 1 adds, any other value edits the
// current kind of the list.
class TForm29 : public FormBase {
    Q_OBJECT
public:
    explicit TForm29(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;          // "Данные о позиции"
    QLineEdit* Edit1;              // "Наименование"
    DbLookupCombo* p_department;   // "Склад"
    QPushButton* Button1;          // "Записать"
    QPushButton* Button2;          // "Отмена"

    Dataset cb_department;  // the departments, by name

    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
};
