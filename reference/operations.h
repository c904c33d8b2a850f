#pragma once

#include <QLineEdit>
#include <QPushButton>

#include "app/ui/ListForm.h"
#include "app/ui/FormBase.h"

// "Операции": the operation types of the plant; also the type picker of the operation editor.
class TForm8 : public ListForm {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;
};

// "Ведение оераций": name and description of one operation type. Tag 1 adds, 2 edits the
// current type of the list.
class TForm9 : public FormBase {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    QLineEdit* Edit1;  // "Операция"
    QLineEdit* Edit2;  // "Описание"
    QPushButton* Button1;  // "Записать"
    QPushButton* Button2;  // "Отмена"

    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
};
