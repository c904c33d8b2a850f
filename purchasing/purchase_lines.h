#pragma once

#include "data/Dataset.h"
#include "ui/DocumentLinesForm.h"
#include "ui/EditForm.h"

class DbGrid;
class ItemQuantityPrice;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Заявка на закупку (62)
//
// The lines of one purchase request. While the request is drawn up its lines are added,
// priced, re-counted, deleted and switched one by one between "Оформление" and "Закупка"
// (double click); once every line is in "Закупка", closing the window releases the request to
// purchasing. Lines the warehouse took into a receipt order ("На складе") are left alone.
class TForm62 : public DocumentLinesForm {
    Q_OBJECT
public:
    explicit TForm62(QWidget* parent = nullptr);

    // Opened by the journal for the request it stands on: editable when the request is drawn
    // up, otherwise only to look at. Returns when the window closes; the journal is then read
    // again and stands on the same request.
    void showLinesOf(Dataset& journal);

    qint64 requestId() const { return m_requestId; }

protected:
    void done(int result) override;

private:
    bool drawingUp() const;
    void switchLine();
    void deleteLine();
    void addLine();
    void changeLine(const QString& field);
    void release();
    // The journal read again, standing on the request shown.
    void refreshJournal();
    void reopenLines(int recNo);

    qint64 m_requestId = 0;        // id_purchase_doc: the request shown
    Dataset* m_journal = nullptr;  // the journal's purchase_doc, standing on the request
    Dataset m_lines;               // "purchase_spec"
    Dataset m_linesDrawnUp;        // "cnt_purchase": lines still being drawn up
    QLineEdit* m_searchEdit;       // "Edit2": a search box with no use
};

// Закупка (63)
class TForm63 : public EditForm {
    Q_OBJECT
public:
    // A new line of a purchase request: a bought material or a paint, its quantity and price.
    explicit TForm63(QWidget* parent = nullptr);

    // Opened by the lines window for a new line of request `requestId`.
    void openForRequest(qint64 requestId);

protected:
    bool save() override;

private:
    void pickItem();
    void takeItem(const Dataset& item);

    qint64 m_requestId = 0;  // id_purchase_doc
    qint64 m_itemId = 0;     // id_gds: the item picked
    Dataset m_sameItem;      // "cnt_ii": lines of the item already in the request
    // "GroupBox1": "Заявка на закупку № ...", the item ("Edit2" with "Button5", "МТР:"), the
    // quantity ("Edit3") with the item's unit ("Label2") and the price ("Edit1")
    ItemQuantityPrice* m_lineBox;
};

// Ведение цены (66)
class TForm66 : public EditForm {
    Q_OBJECT
public:
    // The price or the quantity of one purchase line.
    explicit TForm66(QWidget* parent = nullptr);

    // Opened by the lines window for the line its list stands on (Tag 0). The list is read
    // again after a change, at the same place.
    void openForPrice(Dataset& lines);
    // The same for the quantity (Tag 1), which may not go below what the line needs.
    void openForQuantity(Dataset& lines);

protected:
    bool save() override;

private:
    void openFor(Dataset& lines, int tag, const QString& label, const char* field);

    Dataset* m_lines = nullptr;
    QGroupBox* m_lineBox;    // "GroupBox1": the line's material
    QLabel* m_valueLabel;    // "Label7": "Цена:" or "Кол-во:"
    QLineEdit* m_valueEdit;  // "Edit1"
};
