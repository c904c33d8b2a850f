#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/DbLookupCombo.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// "Операция (10)": one operation of a technological process. Tag 1 adds an operation to the
// process open in the process editor, any other value changes its current operation.
class TForm10 : public FormBase {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    // The operation type chosen; set by the type picker and by the process editor. Kept between
    // operations: a new operation clears Edit2, whose check refuses a type not picked again.
    int id_type = 0;

    // Results an operation may give (id below 2) and the next free position of a process.
    Dataset operation_state;
    Dataset max_num;

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;  // "№ по порядку"
    QLineEdit* Edit2;  // "Операция", filled by the picker only
    QPushButton* Button4;  // "..."
    QLineEdit* Edit3;  // "Цена"
    DbLookupCombo* cb_operation_state;  // "Вид"
    QPushButton* Button3;  // "Записать"
    QPushButton* Button5;  // "Отмена"

    void Button1Click();  // "Записать"
    void Button4Click();  // the type picker

protected:
    void showEvent(QShowEvent* event) override;
};
