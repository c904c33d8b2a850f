#pragma once

#include <QLineEdit>
#include <functional>

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class QCheckBox;

// What the contractor list hands back to the window that opened it in pick mode: the handler
// gets jur_person standing on the chosen contractor and writes what it needs into its own
// window. It is not called when the list is empty; the list closes either way.
using ContractorPickHandBack = std::function<void(const Dataset& jurPerson)>;

// Контрагенты (34)
//
// The legal entities the plant deals with; also the contractor picker of the document headers.
// "Заявки" narrows the list to the suppliers of purchase documents; every close puts the
// all-contractors text back into jur_person (without opening it). From the main menu the box
// is hidden.
class TForm34 : public ListForm {
    Q_OBJECT
public:
    explicit TForm34(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    // Registers (or with an empty function removes) the hand-back for a pick-mode caller. The
    // callers and what they register:
    //   39 receipt order header:      intoHeader(id_jur_pers, Edit3)
    //   43 production request header: intoHeader(id_jur_person, Edit1)
    //   60 purchase request list:     its own: the supplier of the request it stands on
    //   61 purchase request header:   intoHeader(id_jur_person, Edit1)
    //   68 shipment request header:   intoHeader(id_jur_pers, Edit1)
    // "Выбрать" with a Tag nobody registered does nothing and the list stays open.
    static void registerPick(int callerTag, ContractorPickHandBack handBack);

    // The header hand-back: the contractor's id into the caller's id field and, when that is
    // not 0, the trimmed full name into the caller's box `edit`.
    template <class Id>
    static ContractorPickHandBack intoHeader(Id& idField, QLineEdit* edit) {
        return [&idField, edit](const Dataset& jp) {
            const qint64 id = jp.field(QStringLiteral("id")).asInteger();
            if (qint64(idField) != id) idField = Id(id);
            if (idField != Id(0))
                edit->setText(jp.field(QStringLiteral("s_full_caption")).asString().trimmed());
        };
    }
    // Opened by a receipt-order header to pick the supplier: pick mode for `callerTag` over
    // the contractors that have a purchase document, "Заявки" ticked. jur_person is closed
    // again when the list returns.
    void pickSupplierFor(int callerTag);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showRequestsOnly(bool requestsOnly);
    void addContractor();
    // "Изменить" of ordinary work, "Выбрать" of a picking caller.
    void editOrPick();
    void pick();
    void editContractor();
    void deleteContractor();

    QCheckBox* m_requestsBox;  // "CheckBox1": "Заявки"
};

// Ведение контрагентов
class TForm14 : public EditForm {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);

    // Opened by the contractor list for a new contractor.
    void openForAdding();
    // Opened by the contractor list for the contractor it stands on.
    void openForEditing(const Dataset& contractors);

protected:
    bool save() override;

private:
    qint64 m_contractorId = 0;   // the contractor being changed
    QLineEdit* m_shortNameEdit;  // "Edit2": "Наименование", the name searched by
    QLineEdit* m_fullNameEdit;   // "Edit1": "Полное ниамен.", what documents show
    QLineEdit* m_innEdit;        // "Edit3": "ИНН"
    QLineEdit* m_ogrnEdit;       // "Edit4": "ОГРН"
};
