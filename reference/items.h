#pragma once

#include <functional>

#include "data/Dataset.h"
#include "plant/reference.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class QLineEdit;

// What a list hands back to the window that opened it in pick mode: the handler gets the list
// dataset standing on the chosen record and writes what it needs into its own window. The
// caller's code registers it once, by the caller's number, so the lists do not depend on
// every window that picks from them.
using ItemPickHandBack = std::function<void(const Dataset& item)>;

// ТМЦ (3)
class TForm3 : public ListForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    // Registers (or with an empty function removes) the hand-back for a pick-mode caller.
    // Tag 44 is checked for a process of the item before its hand-back runs.
    static void registerPick(int callerTag, ItemPickHandBack handBack);
    // Shows the processes of one item (the process list sets its Tag and shows itself);
    // the list filters the shared proc_tech around the call.
    static void registerProcessViewer(
        std::function<void(qint64 itemId, const QString& marka)> viewer);

    // Opened by a window that picks an item: the shared item list over `itemSql` (narrowed by
    // `filter` when one is given) with the caller's number in Tag. Without the process viewer
    // the process column loses its cell button meanwhile. The list, its query and its grid go
    // back as they were when the picker closes, whatever happens.
    void pickItem(int callerTag, const QString& itemSql, const QString& filter = {},
                  bool withProcessViewer = true);
    // Opened by the list of kinds of nomenclature: the items of one kind, "Добавить" offering
    // that kind. The shared item dataset is left closed and unfiltered afterwards.
    void showKind(qint64 kindId);

    // Whether the login may edit reference data. The picker then offers the process column's
    // way into the processes; a login without that right only picks. Set at login.
    void allowReferenceEditing(bool allowed) { m_referenceEditing = allowed; }

    // The kind of nomenclature "Добавить" offers: set by showKind, -1 after every close.
    int presetKind() const { return m_presetKind; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    Dataset& items() const;
    void openList();
    void search(const QString& text);
    void addItem();
    void editItem();
    // "Изменить" of ordinary work, "Выбрать" of pick mode; a double click does the same.
    void editOrPick();
    void pickCurrent();
    void deleteItem();
    void showProcesses();

    int m_presetKind = 0;
    bool m_referenceEditing = true;
    Dataset m_processCount;  // "pt_cnt": processes of the item a request line picks
};

// Ведение (7)
class TForm7 : public EditForm {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    // Opened by the item list for a new item of the given kind (-1 or 0: none chosen).
    void openForAdding(int presetKind);
    // Opened by the item list for the item it stands on.
    void openForEditing(const Dataset& items);

protected:
    bool save() override;
    void closed() override;

private:
    void openLookups();
    // What the boxes hold, for the item actions.
    reference::Item typedItem() const;

    Dataset m_kinds;           // "nomenclature"
    Dataset m_types;           // "operation_state"
    Dataset m_units;           // "msm"
    qint64 m_itemId = 0;       // the item being changed
    QLineEdit* m_nameEdit;     // "Edit1": "Наименование"
    QLineEdit* m_massEdit;     // "Edit2": "Расх. МТР"
    QLineEdit* m_lengthEdit;   // "Edit3": "Длина (мм)"
    QLineEdit* m_thickEdit;    // "Edit4": "Толщина (мм)"
    QLineEdit* m_paintEdit;    // "Edit5": "Расх. краски"
    QLineEdit* m_weightEdit;   // "Edit6": "Масса"
    DbLookupCombo* m_kindBox;  // "combo_nomenclature": "Вид номенклатуры"
    DbLookupCombo* m_typeBox;  // "cb_operation_state": "Тип"
    DbLookupCombo* m_unitBox;  // "cb_msm": "Ед. изм."
};

// ТМЦ (3): the reduced list the process editor picks a raw material from
class TForm303 : public ListForm {
    Q_OBJECT
public:
    explicit TForm303(QWidget* parent = nullptr);

    // Only the raw material of the process editor (Tag 3) is served.
    static void registerPick(int callerTag, ItemPickHandBack handBack);

    // Opened by a window that picks an item: the list over `itemSql` with the caller's number
    // in Tag; returns when the window closes. The list keeps that query afterwards.
    void pickItem(int callerTag, const QString& itemSql);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void openList();
    void pickCurrent();

    Dataset m_items;  // "inventory_items"
};
