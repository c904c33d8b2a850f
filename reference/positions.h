#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ListForm.h"
#include "app/ui/DbLookupCombo.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// "Должности": the staff positions of the plant.
class TForm26 : public ListForm {
    Q_OBJECT
public:
    explicit TForm26(QWidget* parent = nullptr);

    QPushButton* Button4;  // "Выход", the base's exit button under the window's own name

    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// "Ведение должностей": one position. Tag 1 adds, any other value changes the current position
// of the list.
class TForm27 : public FormBase {
    Q_OBJECT
public:
    explicit TForm27(QWidget* parent = nullptr);

    Dataset cb_department;  // departments by name, for p_department

    QGroupBox* GroupBox1;  // "Данные о позиции"
    QLineEdit* Edit1;      // "Наименование"
    QLineEdit* Edit2;      // "Описание"
    DbLookupCombo* p_department;  // "Подразделение"
    QPushButton* Button1;  // "Записать"
    QPushButton* Button2;  // "Отмена"

    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
};
