#pragma once

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/DbGrid.h"
#include "app/ui/DbLookupCombo.h"
#include "app/ui/DbText.h"
#include "app/ui/FormBase.h"
#include "data/Dataset.h"

// "Заявки в производство (41)": the customers' production requests over the shared app_doc.
// The caller opens app_doc and sets its sort; closing the window closes app_doc and stock.
class TForm41 : public FormBase {
    Q_OBJECT
public:
    explicit TForm41(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    DbGrid* DBGridEh1;
    QPushButton* Button1;  // "Добавить"
    QPushButton* Button2;  // "Изменить"
    QPushButton* Button3;  // "Удалить"
    QPushButton* Button4;  // "Выход"

    // Lines of a request that have left the first state.
    Dataset cnt_order_in;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Double click and the cell button: the request with its lines.
    void DBGridEh1DblClick();

protected:
    void done(int result) override;
};

// "Ведение данных (43)": the request header. Tag 1 adds, any other value edits the current
// request of the list.
class TForm43 : public FormBase {
    Q_OBJECT
public:
    explicit TForm43(QWidget* parent = nullptr);

    int id_person = 0;
    int id_jur_person = 0;

    QGroupBox* GroupBox1;            // "Заявка в производство"
    QLineEdit* Edit1;                // "Контрагент:" (read-only)
    QPushButton* Button3;            // contractor "..."
    QDateTimeEdit* DateTimePicker1;  // "Дата пр-ва:"
    QLineEdit* Edit2;                // "Исполнитель:" (read-only)
    QPushButton* Button5;            // employee "..."
    QDateTimeEdit* DateTimePicker2;  // "Дата отгрузки:"
    QPushButton* Button1;            // "Записать"
    QPushButton* Button2;            // "Отмена"

    void Button1Click();
    void Button3Click();
    void Button5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Ведение данных (42)": one request with its lines, folded by product, colour and prices.
class TForm42 : public FormBase {
    Q_OBJECT
public:
    explicit TForm42(QWidget* parent = nullptr);

    int id_app_doc = 0;

    Dataset app_spec;
    Dataset in_work;  // the highest state of the rows of one product and colour

    QGroupBox* GroupBox1;  // "Заявка"
    DbText* DBEdit1;       // "Номер:"
    DbText* DBEdit2;       // "Дата пр-ва:"
    DbText* DBEdit3;       // "Контрагент:"
    DbText* DBEdit4;       // "Дата отгр.:"
    DbText* DBEdit5;       // "Исполнитель:"
    DbGrid* DBGridEh1;
    QPushButton* Button1;  // "Добавить"
    QPushButton* Button3;  // "Удалить"
    QPushButton* Button4;  // "Выход"

    void Button1Click();
    void Button3Click();
};

// "Ведение данных (44)": a new line of the request TForm42 shows.
class TForm44 : public FormBase {
    Q_OBJECT
public:
    explicit TForm44(QWidget* parent = nullptr);

    int id_ii = 0;   // the picked product
    int id_gds = 0;  // its blank
    int ral = 0;     // 1: the product is made in a colour
    int id_ral = 0;  // the colour key at saving

    Dataset ral_list;    // colours ("ral")
    Dataset cost_price;  // cost of the product with and without VAT
    Dataset cnt_ii;      // rows of the product and colour already in the request

    QGroupBox* GroupBox1;    // "Заявка в производство № ..."
    QLineEdit* Edit2;        // "Изделие:" (read-only)
    QPushButton* Button5;    // product "..."
    QLineEdit* Edit3;        // "Количество:"
    QLabel* Label2;          // unit of the product
    DbLookupCombo* LCB_ral;  // "RAL:"
    QLineEdit* Edit1;        // "Цена:"
    DbText* DBText1;         // "Себестоимость (с НДС):"
    QPushButton* Button1;    // "Записать"
    QPushButton* Button2;    // "Отмена"

    // The item list's text while it serves as the product picker.
    static const QString productPickSql;

    void Button1Click();
    void Button5Click();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
