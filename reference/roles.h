#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/ListForm.h"
#include "app/ui/FormBase.h"

// "Роли" from the reference menu: the roles to look at; its buttons do nothing.
class TForm32 : public ListForm {
    Q_OBJECT
public:
    explicit TForm32(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    QPushButton* Button5;  // "Добавить" (the base's Button1)
    QPushButton* Button4;  // "Выход"

protected:
    void showEvent(QShowEvent* e) override;
};

// "Роли" from the administration menu: roles with their activity, added and changed through
// the role editor. The list opens the shared role dataset itself and closes it when it closes.
class TForm35 : public ListForm {
    Q_OBJECT
public:
    explicit TForm35(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    DbGrid* DBGridEh1;     // the base's grid
    QPushButton* Button4;  // "Выход"

    void FormActivate();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
};

// "Ведение ролей (58)". Tag 0 adds a role, any other value edits the current record of the
// role list.
class TForm58 : public FormBase {
    Q_OBJECT
public:
    explicit TForm58(QWidget* parent = nullptr);

    QLineEdit* Edit2;      // "Наименование"
    QLineEdit* Edit1;      // system name
    QCheckBox* CheckBox1;  // "Активна"
    QPushButton* Button5;  // "Записать"
    QPushButton* Button4;  // "Выход"

    void Button5Click();

protected:
    void showEvent(QShowEvent* e) override;
};
