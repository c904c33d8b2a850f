#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <map>

#include "app/ui/ListForm.h"
#include "app/ui/DbLookupCombo.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// What a list hands back to the window that opened it in pick mode: the handler gets the list
// dataset standing on the chosen record and writes what it needs into its own window. The
// caller's code registers it once, by the caller's number, so the lists do not depend on
// every window that picks from them.
using ItemPickHandBack = std::function<void(const Dataset& item)>;

// "ТМЦ (3)"
class TForm3 : public ListForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    // Kind of nomenclature offered by "Добавить"; the list of kinds sets it, every close
    // sets it to -1.
    int preset_id_nom = 0;

    DbGrid* DBGridEh1;     // the grid of the base, under the window's own name
    QPushButton* Button8;  // "Выход"

    // Processes of the item, for the pick caller that asks for them.
    Dataset pt_cnt;

    // Registers (or with an empty function removes) the hand-back for a pick-mode caller.
    // Tag 44 is checked for a process of the item before its hand-back runs.
    static void registerPick(int callerTag, ItemPickHandBack handBack);
    // Shows the processes of one item (the process list sets its Tag and shows itself);
    // the list filters the shared proc_tech around the call.
    static void registerProcessViewer(std::function<void(qint64 itemId, const QString& marka)> viewer);

    // Opened by a window that picks an item: the shared item list over `itemSql` (narrowed by
    // `filter` when one is given) with the caller's number in Tag. Without the process viewer
    // the process column loses its cell button meanwhile. The list, its query and its grid go
    // back as they were when the picker closes, whatever happens.
    void pickItem(int callerTag, const QString& itemSql, const QString& filter = {},
                  bool withProcessViewer = true);
    // Opened by the list of kinds of nomenclature: the items of one kind, "Добавить" offering
    // that kind. The shared item dataset is left closed and unfiltered afterwards.
    void showKind(qint64 kindId);

    void FormActivate();
    void Edit1Change(const QString& text);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ProcessesClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    Dataset& items() const;
};

// "Ведение (7)"
class TForm7 : public FormBase {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;  // "Данные ТМЦ"
    QLineEdit* Edit1;      // "Наименование"
    QLineEdit* Edit2;      // "Расх. МТР"
    QLineEdit* Edit3;      // "Длина (мм)"
    QLineEdit* Edit4;      // "Толщина (мм)"
    QLineEdit* Edit5;      // "Расх. краски"
    QLineEdit* Edit6;      // "Масса"
    DbLookupCombo* combo_nomenclature;
    DbLookupCombo* cb_operation_state;
    DbLookupCombo* cb_msm;
    QPushButton* Button1;  // "Записать"
    QPushButton* Button2;  // "Отмена"

    Dataset nomenclature;
    Dataset operation_state;
    Dataset msm;

    void FormActivate();
    void Button1Click();

    // The statement "Записать" runs; throws InputError for a box that holds no number or an
    // unchosen type or unit.
    QString buildStatement() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

// "ТМЦ (3)" - the reduced list the process editor picks a raw material from.
class TForm303 : public ListForm {
    Q_OBJECT
public:
    explicit TForm303(QWidget* parent = nullptr);

    DbGrid* DBGridEh1;
    QPushButton* Button8;  // "Выход"
    Dataset inventory_items;

    // Only the raw material of the process editor (Tag 3) is served.
    static void registerPick(int callerTag, ItemPickHandBack handBack);

    void FormActivate();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};
