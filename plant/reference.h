#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// The plant's reference data: items with their processes and operations, the operation types,
// people and their positions and roles, departments and warehouses, contractors and the kinds
// of nomenclature. Each action writes one row (or deletes one) in its own transaction. Texts
// come as the user typed them; each action says whether it trims them. Number boxes come as
// their text and are read here, so a box that holds no number, a number below zero where the
// plant has none, or one too long for its column is refused with the box's caption
// (InputError) before anything is sent. A delete the database refuses (the row is still
// used) is thrown as DbError.
namespace reference {

// The captions of the boxes the refusals name, as the edit windows label them.
namespace box {
inline const QString caption = QStringLiteral("Наименование");
inline const QString description = QStringLiteral("Описание");
inline const QString fullName = QStringLiteral("Полное ниамен.");
inline const QString inn = QStringLiteral("ИНН");
inline const QString ogrn = QStringLiteral("ОГРН");
inline const QString operationType = QStringLiteral("Операция");
inline const QString systemName = QStringLiteral("Ситемное имя");
inline const QString surname = QStringLiteral("Фамилия");
inline const QString firstName = QStringLiteral("Имя");
inline const QString patronymic = QStringLiteral("Отчество");
inline const QString personName = QStringLiteral("ФИО");  // the three parts joined
inline const QString materialUse = QStringLiteral("Расх. МТР");
inline const QString length = QStringLiteral("Длина (мм)");
inline const QString thickness = QStringLiteral("Толщина (мм)");
inline const QString paintUse = QStringLiteral("Расх. краски");
inline const QString weight = QStringLiteral("Масса");
inline const QString itemType = QStringLiteral("Тип");
inline const QString unit = QStringLiteral("Ед. изм.");
inline const QString processCaption = QStringLiteral("Наименование ТП");
inline const QString position = QStringLiteral("№ по порядку");
inline const QString price = QStringLiteral("Цена");
}  // namespace box

// ---- Contractors (cmn_contractor.jur_person) ----

// Stored exactly as typed, blanks included: documents print the full name as entered.
struct Contractor {
    QString shortName;  // "Наименование", what the list searches
    QString fullName;   // "Полное ниамен."
    QString inn;
    QString ogrn;
};
Result<qint64> addContractor(odbc::Connection& db, const Contractor& contractor);
Outcome changeContractor(odbc::Connection& db, qint64 id, const Contractor& contractor);
Outcome deleteContractor(odbc::Connection& db, qint64 id);
// ---- Departments and warehouses (cmn_department.department) ----

// The names of the warehouse kinds by their number (warehouseKind in plant/states.h): what
// the department editor offers and what is stored beside the number.
const QStringList& warehouseKindCaptions();

// Caption and description are stored trimmed. `kind` is a warehouse kind (0 to 2) or -1 for a
// department that keeps no stock; `parent` 0 is none.
struct Department {
    QString caption;
    QString description;
    qint64 parent = 0;
    int kind = -1;
};
Result<qint64> addDepartment(odbc::Connection& db, const Department& department);
Outcome changeDepartment(odbc::Connection& db, qint64 id, const Department& department);
Outcome deleteDepartment(odbc::Connection& db, qint64 id);

// ---- Positions (hrms_staffpos.staffpos) ----

// Caption and description are stored trimmed; `department` 0 is none.
struct Position {
    QString caption;
    QString description;
    qint64 department = 0;
};
Result<qint64> addPosition(odbc::Connection& db, const Position& position);
Outcome changePosition(odbc::Connection& db, qint64 id, const Position& position);
Outcome deletePosition(odbc::Connection& db, qint64 id);

// ---- Roles (adm_role.roles) ----

// Name and caption are stored trimmed. A new role begins today; a role switched on begins
// again today, one switched off ends today.
struct Role {
    QString name;  // "Ситемное имя", at most 30 characters
    QString caption;
    bool active = true;
};
Result<qint64> addRole(odbc::Connection& db, const Role& role);
Outcome changeRole(odbc::Connection& db, qint64 id, const Role& role);

// ---- Kinds of nomenclature (cmn_inventory_items.nomenclature) ----

// The caption is stored trimmed; `department` 0 is the "none" row, so the kind stays listed.
struct NomenclatureKind {
    QString caption;
    qint64 department = 0;
};
Result<qint64> addNomenclatureKind(odbc::Connection& db, const NomenclatureKind& kind);
Outcome changeNomenclatureKind(odbc::Connection& db, qint64 id, const NomenclatureKind& kind);
Outcome deleteNomenclatureKind(odbc::Connection& db, qint64 id);

// ---- People (cmn_contractor.person) ----

// The three parts are stored trimmed, and the full name is always them joined by single
// blanks.
struct Person {
    QString surname;
    QString firstName;
    QString patronymic;
    qint64 position = 0;
    qint64 department = 0;
    qint64 role = 0;
};
Result<qint64> addPerson(odbc::Connection& db, const Person& person);
Outcome changePerson(odbc::Connection& db, qint64 id, const Person& person);
Outcome deletePerson(odbc::Connection& db, qint64 id);

// ---- Items (cmn_inventory_items.inventory_items) ----

// The name is stored trimmed; the five numbers are the typed texts of their boxes (empty is
// 0, none below 0). An item is painted exactly when some paint is used per piece. `kind` 0 is
// none; a type or unit never chosen stops the save, after the numbers are read.
struct Item {
    QString marka;
    qint64 kind = 0;
    std::optional<qint64> type;
    std::optional<qint64> unit;
    QString materialUse;  // "Расх. МТР"
    QString length;       // "Длина (мм)"
    QString thickness;    // "Толщина (мм)"
    QString paintUse;     // "Расх. краски"
    QString weight;       // "Масса"
};
Result<qint64> addItem(odbc::Connection& db, const Item& item);
Outcome changeItem(odbc::Connection& db, qint64 id, const Item& item);
Outcome deleteItem(odbc::Connection& db, qint64 id);

// ---- Operation types (mnf_operation.operation_type) ----

// Caption and description are stored trimmed.
struct OperationType {
    QString caption;
    QString description;
};
Result<qint64> addOperationType(odbc::Connection& db, const OperationType& type);
Outcome changeOperationType(odbc::Connection& db, qint64 id, const OperationType& type);
Outcome deleteOperationType(odbc::Connection& db, qint64 id);

// ---- Processes (mnf_proc_tech.proc_tech) ----

// The caption is stored trimmed; the product is made from the material (raw or a blank).
struct Process {
    QString caption;
    qint64 product = 0;
    qint64 material = 0;
};
// The new process's number comes from its own insert: another workstation may add processes
// at the same moment.
Result<qint64> addProcess(odbc::Connection& db, const Process& process);
Outcome changeProcess(odbc::Connection& db, qint64 id, const Process& process);
// Takes the process's operations with it; refused by the database while a request line's plan
// or a work record still uses one of them.
Outcome deleteProcess(odbc::Connection& db, qint64 id);

// ---- Operations of a process (mnf_operation.operation) ----

// `position` and `price` are the typed texts of their boxes: a whole number, and a piece rate
// not below 0 (empty is 0 for both). A result kind (`state`) never chosen stops the save,
// after the two are read. `item` is the product of the process.
struct Operation {
    QString position;
    qint64 type = 0;
    std::optional<qint64> state;
    QString price;
    qint64 item = 0;
};
Result<qint64> addOperation(odbc::Connection& db, qint64 process, const Operation& operation);
// Changes everything but the process the operation belongs to.
Outcome changeOperation(odbc::Connection& db, qint64 id, const Operation& operation);
Outcome deleteOperation(odbc::Connection& db, qint64 id);

}  // namespace reference
