#pragma once

#include <functional>

#include "data/Dataset.h"
#include "ui/EditForm.h"
#include "ui/ListForm.h"

class DbLookupCombo;
class QLineEdit;

// What the employees list hands back to a window that opened it to choose a person. It gets
// `workers` standing on the chosen person (never called for an empty list), writes what it
// needs into its own window and returns true when that changed the caller's person.
using PersonPickHandBack = std::function<bool(const Dataset& worker)>;

// Список сотрудников (5)
//
// The persons marked as employees. Pick mode: the caller opens workers and calls pickFor with
// its own number; "Выбрать" or a double click runs the hand-back registered for that number and
// closes the list (with an empty list it only closes). A number nobody registered does nothing.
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
class TForm5 : public ListForm {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    // Opened from the main menu for ordinary work; returns when the window closes.
    void showFromMenu();

    // The hand-back's answer in mode 11 only: 1 when the work record's worker changed. Every
    // showing of the list resets it to 0.
    int picked = 0;

    // Registers (or with an empty function removes) the hand-back for a caller number.
    static void registerPick(int callerTag, PersonPickHandBack handBack);
    // The hand-back of the request headers: the person's id into *idPerson and, the id being
    // non-zero, the trimmed full name into the caller's box `edit`. Changed = the id was a
    // different one.
    static PersonPickHandBack headerHandBack(int* idPerson, QLineEdit* edit);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPerson();
    // "Изменить" of ordinary work, "Выбрать" of a picking caller.
    void editOrPick();
    void pick();
    void editPerson();
    void deletePerson();
};

// Работники
class TForm2 : public EditForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Opened by the employees list for a new person. The lookup boxes keep the keys they last
    // had: a run of new people of one department is entered without choosing it again.
    void openForAdding();
    // Opened by the employees list for the person it stands on.
    void openForEditing(const Dataset& workers);
    // The person being changed (0 before the first change).
    int personId() const { return m_personId; }

protected:
    bool save() override;
    void closed() override;

private:
    int m_personId = 0;
    // The lookup lists, each ordered by name; closed when the window closes.
    Dataset m_positions;             // "staffpos"
    Dataset m_roles;                 // "roles"
    Dataset m_departments;           // "department"
    QLineEdit* m_surnameEdit;        // "Edit1": "Фамилия"
    QLineEdit* m_nameEdit;           // "Edit2": "Имя"
    QLineEdit* m_patronymicEdit;     // "Edit3": "Отчество"
    DbLookupCombo* m_positionBox;    // "LCB_staffpos": "Должность"
    DbLookupCombo* m_departmentBox;  // "LCB_department": "Подразделение"
    DbLookupCombo* m_roleBox;        // "LCB_roles": "Роль"
};
