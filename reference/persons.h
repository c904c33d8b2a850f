#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "app/ui/ListForm.h"
#include "app/ui/DbLookupCombo.h"
#include "app/ui/FormBase.h"
#include "data/Command.h"
#include "data/Dataset.h"

// What the employees list hands back to a window that opened it to choose a person. It gets
// `workers` standing on the chosen person (never called for an empty list), writes what it
// needs into its own window and returns true when that changed the caller's person.
using PersonPickHandBack = std::function<bool(const Dataset& worker)>;

// "Список сотрудников (5)": the persons marked as employees.
//
// Pick mode: the caller sets Tag to its own number (enterPickMode), opens workers and shows the
// list; "Выбрать" or a double click runs the hand-back registered for that number and closes
// the list (with an empty list it only closes). A number nobody registered does nothing.
//
//   Tag | caller                     | hand-back
//   ----+----------------------------+--------------------------------------------------------
//   11  | work record TForm11        | when its w_id_main is 0, the trimmed s_caption into its
//       |                            | Edit1; then, if id differs from w_id_main, w_id and p_id
//       |                            | both := id and return true (picked 1), else false
//       |                            | (picked 0). An empty list leaves picked 0.
//   43  | production request TForm43 | headerHandBack(&id_person, Edit2)
//   61  | purchase request TForm61   | headerHandBack(&id_person, Edit2)
//   68  | shipment request TForm68   | headerHandBack(&id_person, Edit2)
//
// `picked` is the hand-back's answer in mode 11 only; every activation resets it to 0.
class TForm5 : public ListForm {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    int picked = 0;

    QPushButton* Button4;  // "Выход", the base's exit button under the window's own name

    // Registers (or with an empty function removes) the hand-back for a caller number.
    static void registerPick(int callerTag, PersonPickHandBack handBack);
    // The hand-back of the request headers: the person's id into *idPerson and, the id being
    // non-zero, the trimmed full name into edit. Changed = the id was a different one.
    static PersonPickHandBack headerHandBack(int* idPerson, QLineEdit* edit);

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// "Работники": one person. Tag 1 adds, any other value changes the person id_person.
class TForm2 : public FormBase {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    int id_person = 0;

    // The lookup lists, each ordered by name; closed when the window closes.
    Dataset staffpos;
    Dataset roles;
    Dataset department;
    Command cmd_person;

    QGroupBox* GroupBox1;  // "Данные о работнике"
    QLineEdit* Edit1;      // "Фамилия"
    QLineEdit* Edit2;      // "Имя"
    QLineEdit* Edit3;      // "Отчество"
    DbLookupCombo* LCB_staffpos;    // "Должность"
    DbLookupCombo* LCB_department;  // "Подразделение"
    DbLookupCombo* LCB_roles;       // "Роль"
    QPushButton* Button1;  // "Записать"
    QPushButton* Button2;  // "Отмена"

    void Button1Click();
    // Runs person statements through cmd_person, all in one transaction.
    void runPerson(const QString& statements);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};
