#pragma once

#include "data/Dataset.h"
#include "ui/FormBase.h"
#include "ui/ListForm.h"

class DbGrid;
class DbText;
class PickerRow;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;

// Техпроцессы (4)
class TForm4 : public ListForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();
    // Opened by the column "ТП" of the item list over the processes of one item (the item list
    // filters the shared list): a new process made here is for that item.
    void showForItem(qint64 itemId, const QString& itemCaption);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addProcess();
    void editProcess();
    void deleteProcess();

    int m_itemId = 0;  // the item of showForItem
    QString m_itemCaption;
};

// Список операций (33)
class TForm33 : public FormBase {
    Q_OBJECT
public:
    explicit TForm33(QWidget* parent = nullptr);

    // Shows the window for a new process, for the given item when there is one; returns when
    // it closes. Operations can be added once the header is saved.
    void showForNewProcess(int itemId = 0, const QString& itemCaption = {});
    // Shows the process the list stands on with its operations; returns when it closes.
    void showForProcess(const Dataset& processes);

private:
    void buildHeader();
    void buildOperationsGrid();
    QLayout* buildButtons();
    void connectSignals();
    void registerPickers();

    // Opens the operations and the total of the process (0: none yet).
    void openOperations(int processId);
    void closeOperations();
    void setOperationButtonsEnabled(bool enabled);
    void showProcessNumber();
    void reopenTotal();
    void pickProduct();
    void pickMaterial();
    // Asks and writes the header when it changed; a new process gets its number here.
    void saveHeader();
    void saveAndClose();
    void addOperation();
    void editOperation();
    void deleteOperation();

    // Tag 1 = new process, 11 = new process for a preset product, 0 = existing process.
    int m_processId = 0;   // 0 until a new process is saved
    int m_productId = 0;   // the product
    int m_materialId = 0;  // the raw material or blank it starts from
    // The header texts as last loaded or saved: telling whether anything changed.
    QString m_savedProduct, m_savedCaption, m_savedMaterial;

    Dataset m_total;                 // "full_price": sum of the piece rates of the process
    QGroupBox* m_header;             // "GroupBox1": "Техпроцесс № N"
    QLineEdit* m_captionEdit;        // "Edit3": "Наименование ТП:"
    PickerRow* m_productRow;         // "Edit2" and "Button5": "Изделие:"
    PickerRow* m_materialRow;        // "Edit4" and "Button7": "Исходный ТМЦ:"
    DbText* m_totalText;             // "DBText1": "Итого:"
    QPushButton* m_saveButton;       // "Button6": "Сохранить"
    DbGrid* m_operationsGrid;        // "DBGrid1"
    QPushButton* m_addButton;        // "Button1": "Добавить"
    QPushButton* m_editButton;       // "Button2": "Изменить"
    QPushButton* m_deleteButton;     // "Button3": "Удалить"
    QPushButton* m_saveCloseButton;  // "Button4": "Сохранить и выйти"
    QPushButton* m_cancelButton;     // "Button8": "Отмена"
};
