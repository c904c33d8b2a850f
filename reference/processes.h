#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/ui/ListForm.h"
#include "app/ui/DbGrid.h"
#include "app/ui/DbText.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// "Техпроцессы (4)": the technological processes, all of them or those of one item.
class TForm4 : public ListForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    // The item whose processes are shown when the item list opens this window with Tag 2.
    int item_id = 0;
    QString item_caption;

    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// "Список операций (33)": the header of one process and its operations. Tag 1 = new process,
// 11 = new process for a preset product, 0 = existing process.
class TForm33 : public FormBase {
    Q_OBJECT
public:
    explicit TForm33(QWidget* parent = nullptr);

    int id_proc_tech = 0;  // 0 until a new process is saved
    int id_ii = 0;         // the product
    int id_gds = 0;        // the raw material or blank it starts from
    // The header texts as last loaded or saved: telling whether anything changed.
    QString saved_ii, saved_caption, saved_gds;

    // Sum of the piece rates of the process.
    Dataset full_price;

    QGroupBox* GroupBox1;
    QLineEdit* Edit3;  // "Наименование ТП:"
    QLineEdit* Edit2;  // "Изделие:", filled by the item picker
    QPushButton* Button5;  // "..." of the product
    QLineEdit* Edit4;  // "Исходный ТМЦ:", filled by the item picker
    QPushButton* Button7;  // "..." of the raw material
    DbText* DBText1;       // "Итого:"
    QPushButton* Button6;  // "Сохранить"
    DbGrid* DBGrid1;
    QPushButton* Button1;  // "Добавить"
    QPushButton* Button2;  // "Изменить"
    QPushButton* Button3;  // "Удалить"
    QPushButton* Button4;  // "Сохранить и выйти"
    QPushButton* Button8;  // "Отмена"

    // Which item list chooses for this window: the shared one (TForm3) or the one with its own
    // query (TForm303).
    enum class ItemList { Shared, Own };
    // Shows the item list in pick mode with the given Tag over the given item query and, for
    // the shared list, puts its buttons, caption and query back afterwards. The list hands the
    // choice back into Edit2/Edit3 and id_ii (Tag 33) or Edit4 and id_gds (Tag 3).
    std::function<void(ItemList list, int listTag, const QString& itemSql)> pickItem;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    // Item query of the pickers: every item but the service row, narrowed by the condition.
    static QString itemSql(const QString& where);

private:
    void save();
    void reopenTotal();
};
