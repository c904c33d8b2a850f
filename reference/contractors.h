#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/ui/ListForm.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// What the contractor list hands back to the window that opened it in pick mode: the handler
// gets jur_person standing on the chosen contractor and writes what it needs into its own
// window. It is not called when the list is empty; the list closes either way.
using ContractorPickHandBack = std::function<void(const Dataset& jurPerson)>;

// "Контрагенты (34)": the legal entities the plant deals with; also the contractor picker of
// the document headers.
class TForm34 : public ListForm {
    Q_OBJECT
public:
    explicit TForm34(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    QPushButton* Button4;   // "Выход", the exit button of the base
    QCheckBox* CheckBox1;   // "Заявки": only contractors with purchase documents

    // The text of jur_person while "Заявки" is checked.
    static const QString purchaseDocsSql;

    // Registers (or with an empty function removes) the hand-back for a pick-mode caller. The
    // callers and what they register:
    //   39 receipt order header:      intoHeader(id_jur_pers, Edit3)
    //   43 production request header: intoHeader(id_jur_person, Edit1)
    //   60 purchase request list:     assignToPurchaseDoc(its purchase_doc)
    //   61 purchase request header:   intoHeader(id_jur_person, Edit1)
    //   68 shipment request header:   intoHeader(id_jur_pers, Edit1)
    // "Выбрать" with a Tag nobody registered does nothing and the list stays open.
    static void registerPick(int callerTag, ContractorPickHandBack handBack);

    // The header hand-back: the contractor's id into the caller's id field and, when that is
    // not 0, the trimmed full name into the caller's box.
    template <class Id>
    static ContractorPickHandBack intoHeader(Id& idField, QLineEdit* edit) {
        return [&idField, edit](const Dataset& jp) {
            const qint64 id = jp.field(QStringLiteral("id")).asInteger();
            if (qint64(idField) != id) idField = Id(id);
            if (idField != Id(0))
                edit->setText(jp.field(QStringLiteral("s_full_caption")).asString().trimmed());
        };
    }
    // The purchase request list's hand-back: the chosen contractor becomes the supplier of
    // the current purchase document, and the list is reopened at the same place.
    static ContractorPickHandBack assignToPurchaseDoc(Dataset& purchaseDoc);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
};

// "Ведение контрагентов": one contractor. Tag 1 adds, any other value edits the current
// contractor of the list.
class TForm14 : public FormBase {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;  // "Данные о позиции"
    QLineEdit* Edit2;      // "Наименование" (short name, the one searched by)
    QLineEdit* Edit1;      // "Полное ниамен." (what documents show)
    QLineEdit* Edit3;      // "ИНН"
    QLineEdit* Edit4;      // "ОГРН"
    QPushButton* Button5;  // "Записать"
    QPushButton* Button6;  // "Отмена"

    void Button5Click();

protected:
    void showEvent(QShowEvent* e) override;
};
