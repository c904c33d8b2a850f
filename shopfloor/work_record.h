#pragma once

#include <QDate>

#include "data/Dataset.h"
#include "data/Decimal.h"
#include "plant/shopfloor.h"
#include "ui/EditForm.h"

class DbGrid;
class DbLookupCombo;
class DbText;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Заведение новой позиции (11)
//
// One work record: a worker did the current operation of a request line in production on a
// number of pieces. Saving books the pieces on the line and its plan, writes off the blank and
// the paint, and fills the worker's time-sheet cell; the record can then be divided over a
// brigade.
class TForm11 : public EditForm {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

    // Opened by the production journal for a new record on the journal's date.
    void openForAdding(const QDate& day);

    // The saved record (0 while it is new) and its main worker.
    qint64 recordId() const { return m_recordId; }
    qint64 mainWorker() const { return m_mainWorker; }
    // The line the saved record's excess went on; 0 without an excess.
    qint64 excessLine() const { return m_excessLine; }

protected:
    // Writes the record and switches to the brigade; the window stays open.
    bool save() override;
    void closed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareQueries();
    void buildRecordBox();
    void layOutRecordBox();
    QWidget* buildBrigadePage();
    void connectSignals();

    void productChosen();
    void lineChosen();
    void pickWorker();
    void showPrice();
    // The record as typed, on the line's current operation.
    shopfloor::WorkRecord recordTyped();
    void showBrigadeMode(bool on);
    void addToBrigade();
    void removeFromBrigade();
    void divideRecord();

    // What the record is being entered for.
    qint64 m_worker = 0;        // w_id
    qint64 m_mainWorker = 0;    // w_id_main
    qint64 m_pickedPerson = 0;  // p_id
    qint64 m_product = 0;       // i_id
    qint64 m_operation = 0;     // o_id
    qint64 m_recordId = 0;      // smena_id
    qint64 m_request = 0;       // id_app_doc
    qint64 m_line = 0;          // id_app_spec
    qint64 m_material = 0;      // id_gds_use
    double m_price = 0;         // price (and base_price)
    Decimal m_piecesNeeded;     // f_qty_need
    qint64 m_excessLine = 0;

    Dataset m_products;    // "app_spec"
    Dataset m_lines;       // "app_doc_by_gds"
    Dataset m_operations;  // "tp_operation"
    Dataset m_brigade;     // "fio_smena_gds"

    QGroupBox* m_recordGroup;        // "GroupBox1": "Закрыто мастером"
    QLabel* m_productLabel;          // "Label13"
    DbLookupCombo* m_productBox;     // "LCB_id_doc"
    DbLookupCombo* m_lineBox;        // "LCB_id_doc_item"
    DbText* m_operationText;         // "DBText1"
    QLineEdit* m_workerEdit;         // "Edit1": "ФИО"
    QPushButton* m_workerButton;     // "Button3": "..."
    QLineEdit* m_piecesEdit;         // "Edit3": "Кол-во"
    QLineEdit* m_rejectsEdit;        // "Edit4": "Брак"
    QLineEdit* m_hoursEdit;          // "Edit6": "Время"
    QDateEdit* m_dateEdit;           // "DTimeP": "Дата"
    QLineEdit* m_basePriceEdit;      // "Edit7": "Цена база"
    QLineEdit* m_priceEdit;          // "Edit8": "Цена итог"
    QLineEdit* m_sumEdit;            // "Edit5": "Сумма"
    QLabel* m_recordLabel;           // "Label10": the saved record's id
    DbGrid* m_brigadeGrid;           // "DBGrid2"
    QPushButton* m_addMemberButton;  // "Button7": "Добавить"
    QPushButton* m_removeButton;     // "Button8": "Удалить"
    QPushButton* m_divideButton;     // "Button9": "Сохранить"
};
