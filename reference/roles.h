#pragma once

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class QCheckBox;
class QLineEdit;

// Роли
//
// Opened from the reference menu: the roles to look at. Its buttons do nothing; roles are
// changed only from the administration list.
class TForm32 : public ListForm {
    Q_OBJECT
public:
    explicit TForm32(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

protected:
    void showEvent(QShowEvent* event) override;
};

// Роли
//
// Opened from the administration menu: roles with their activity, added and changed through
// the role editor. The list opens the shared role dataset itself and closes it when it closes.
// Its search box does nothing.
class TForm35 : public ListForm {
    Q_OBJECT
public:
    explicit TForm35(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void addRole();
    void editRole();
};

// Ведение ролей (58)
class TForm58 : public EditForm {
    Q_OBJECT
public:
    explicit TForm58(QWidget* parent = nullptr);

    // Opened by the administration list for a new role, active from today.
    void openForAdding();
    // Opened by the administration list for the role it stands on.
    void openForEditing(const Dataset& roles);

protected:
    bool save() override;

private:
    qint64 m_roleId = 0;       // the role being changed
    QLineEdit* m_captionEdit;  // "Edit2": "Наименование"
    QLineEdit* m_nameEdit;     // "Edit1": the system name
    QCheckBox* m_activeBox;    // "CheckBox1": "Активна"
};
