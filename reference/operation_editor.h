#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"

class DbLookupCombo;
class PickerRow;
class QLineEdit;

// Операция (10)
class TForm10 : public EditForm {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    // Opened by the process editor for a new operation of process `processId`, which makes
    // item `itemId`: the next free position, no type, no price, "Готовая продукция".
    void openForAdding(int processId, int itemId);
    // Opened by the process editor for the operation its list stands on.
    void openForEditing(const Dataset& operations, int itemId);

protected:
    bool save() override;
    void closed() override;

private:
    void pickType();

    Dataset m_states;        // "operation_state": results an operation may give (id below 2)
    Dataset m_nextPosition;  // "max_num": the next free position of a process
    // The type chosen; kept between operations: a new operation clears the type box, whose
    // check refuses a type not picked again.
    int m_typeId = 0;
    int m_processId = 0;
    int m_itemId = 0;
    qint64 m_operationId = 0;   // the operation being changed
    QLineEdit* m_positionEdit;  // "Edit1": "№ по порядку"
    PickerRow* m_typeRow;       // "Edit2" and "Button4": "Операция", filled by the picker
    QLineEdit* m_priceEdit;     // "Edit3": "Цена"
    DbLookupCombo* m_stateBox;  // "cb_operation_state": "Вид"
};
