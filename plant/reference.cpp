/*
 * Reads, checks and writes the plant's reference tables (contractors, departments, staff
 * positions, roles, nomenclature kinds, people, items, operation types, processes and their
 * operations); roles have no delete. For each kind, one values function turns the editor's struct
 * into named parameters, trimming text and reading typed numbers and chosen keys. The same
 * function feeds both the insert and the update, so the two always write the same columns. Bad
 * input throws InputError while those parameters are built, before any statement runs. Inserts go
 * through plant::insertRow and return the new key; updates and deletes go through updateRow, which
 * binds the row key and hands the statement to plant::runAlone.
 */
#include "plant/reference.h"

#include <QRegularExpression>

#include "data/DbError.h"
#include "data/Decimal.h"
#include "data/Params.h"
#include "plant/OneStatement.h"

namespace reference {

namespace {

// The description columns are wider than the names.
constexpr int DescriptionChars = 4000;
// Character limit passed to Params::text for a role's system name.
constexpr int RoleNameChars = 30;

// ---- statements ----

const QString addContractorSql = QStringLiteral(R"sql(
INSERT INTO cmn_contractor.jur_person (s_caption, s_full_caption, s_ogrn, s_inn)
VALUES (:short_name, :full_name, :ogrn, :inn) RETURNING id)sql");
const QString changeContractorSql = QStringLiteral(R"sql(
UPDATE cmn_contractor.jur_person
   SET s_caption = :short_name, s_full_caption = :full_name, s_ogrn = :ogrn, s_inn = :inn
 WHERE id = :id)sql");
const QString deleteContractorSql = QStringLiteral(R"sql(
DELETE FROM cmn_contractor.jur_person WHERE id = :id)sql");

const QString addDepartmentSql = QStringLiteral(R"sql(
INSERT INTO cmn_department.department (s_caption, s_description, id_parent, type, s_type)
VALUES (:caption, :description, :parent, :kind, :kind_caption) RETURNING id)sql");
// Rewrites id_parent as well, so saving a department can move it under another parent.
const QString changeDepartmentSql = QStringLiteral(R"sql(
UPDATE cmn_department.department
   SET s_caption = :caption, s_description = :description, id_parent = :parent, type = :kind,
       s_type = :kind_caption
 WHERE id = :id)sql");
const QString deleteDepartmentSql = QStringLiteral(R"sql(
DELETE FROM cmn_department.department WHERE id = :id)sql");

const QString addPositionSql = QStringLiteral(R"sql(
INSERT INTO hrms_staffpos.staffpos (s_caption, s_description, id_department)
VALUES (:caption, :description, :department) RETURNING id)sql");
const QString changePositionSql = QStringLiteral(R"sql(
UPDATE hrms_staffpos.staffpos
   SET s_caption = :caption, s_description = :description, id_department = :department
 WHERE id = :id)sql");
const QString deletePositionSql = QStringLiteral(R"sql(
DELETE FROM hrms_staffpos.staffpos WHERE id = :id)sql");

// A new role starts on the server's current date cast to t_date, not on a date taken from the
// editor.
const QString addRoleSql = QStringLiteral(R"sql(
INSERT INTO adm_role.roles (s_name, s_caption, d_begin, b_active)
VALUES (:name, :caption, now()::t_date, :active) RETURNING id)sql");
// Used whenever an active role is saved: it restarts the role today and clears its end date, even
// if the role was already active.
const QString switchRoleOnSql = QStringLiteral(R"sql(
UPDATE adm_role.roles
   SET s_caption = :caption, s_name = :name, b_active = :active, d_begin = now()::t_date,
       d_end = NULL
 WHERE id = :id)sql");
// Used whenever an inactive role is saved: it sets the end date to today and keeps d_begin as it
// was.
const QString switchRoleOffSql = QStringLiteral(R"sql(
UPDATE adm_role.roles
   SET s_caption = :caption, s_name = :name, b_active = :active, d_end = now()::t_date
 WHERE id = :id)sql");

const QString addKindSql = QStringLiteral(R"sql(
INSERT INTO cmn_inventory_items.nomenclature (s_caption, id_department)
VALUES (:caption, :department) RETURNING id)sql");
const QString changeKindSql = QStringLiteral(R"sql(
UPDATE cmn_inventory_items.nomenclature SET s_caption = :caption, id_department = :department
 WHERE id = :id)sql");
const QString deleteKindSql = QStringLiteral(R"sql(
DELETE FROM cmn_inventory_items.nomenclature WHERE id = :id)sql");

const QString addPersonSql = QStringLiteral(R"sql(
INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name,
                                   id_staffpos, id_department, id_role)
VALUES (:full_name, :surname, :first_name, :patronymic, :position, :department, :role)
RETURNING id)sql");
const QString changePersonSql = QStringLiteral(R"sql(
UPDATE cmn_contractor.person
   SET s_caption = :full_name, s_second_name = :surname, s_first_name = :first_name,
       s_third_name = :patronymic, id_staffpos = :position, id_department = :department,
       id_role = :role
 WHERE id = :id)sql");
const QString deletePersonSql = QStringLiteral(R"sql(
DELETE FROM cmn_contractor.person WHERE id = :id)sql");

// The column names differ from the bound names: massa takes material use, width the length, thick
// the thickness, ral the painted flag, ral_cons the paint use and massa_kg the weight.
const QString addItemSql = QStringLiteral(R"sql(
INSERT INTO cmn_inventory_items.inventory_items (marka, id_nom, massa, id_type, width, thick,
                                                 ral, id_msm, ral_cons, massa_kg)
VALUES (:marka, :kind, :material_use, :type, :length, :thickness, :painted, :unit, :paint_use,
        :weight)
RETURNING id)sql");
const QString changeItemSql = QStringLiteral(R"sql(
UPDATE cmn_inventory_items.inventory_items
   SET marka = :marka, massa = :material_use, id_nom = :kind, id_type = :type, width = :length,
       thick = :thickness, ral = :painted, id_msm = :unit, ral_cons = :paint_use,
       massa_kg = :weight
 WHERE id = :id)sql");
const QString deleteItemSql = QStringLiteral(R"sql(
DELETE FROM cmn_inventory_items.inventory_items WHERE id = :id)sql");

const QString addTypeSql = QStringLiteral(R"sql(
INSERT INTO mnf_operation.operation_type (s_caption, s_description)
VALUES (:caption, :description) RETURNING id)sql");
const QString changeTypeSql = QStringLiteral(R"sql(
UPDATE mnf_operation.operation_type SET s_caption = :caption, s_description = :description
 WHERE id = :id)sql");
const QString deleteTypeSql = QStringLiteral(R"sql(
DELETE FROM mnf_operation.operation_type WHERE id = :id)sql");

const QString addProcessSql = QStringLiteral(R"sql(
INSERT INTO mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds)
VALUES (:caption, :product, :material) RETURNING id)sql");
const QString changeProcessSql = QStringLiteral(R"sql(
UPDATE mnf_proc_tech.proc_tech
   SET s_caption = :caption, id_inventory_items = :product, id_gds = :material
 WHERE id = :id)sql");
const QString deleteProcessSql = QStringLiteral(R"sql(
DELETE FROM mnf_proc_tech.proc_tech WHERE id = :id)sql");

// id_proc_tech comes from addOperation's argument, not from the Operation struct; orderby is the
// typed position within the process.
const QString addOperationSql = QStringLiteral(R"sql(
INSERT INTO mnf_operation.operation (id_type, id_state, price, id_inventory_items, id_proc_tech,
                                     orderby)
VALUES (:type, :state, :price, :item, :process, :position) RETURNING id)sql");
// Leaves id_proc_tech alone, so editing an operation never moves it to another process.
const QString changeOperationSql = QStringLiteral(R"sql(
UPDATE mnf_operation.operation
   SET id_type = :type, id_state = :state, price = :price, id_inventory_items = :item,
       orderby = :position
 WHERE id = :id)sql");
const QString deleteOperationSql = QStringLiteral(R"sql(
DELETE FROM mnf_operation.operation WHERE id = :id)sql");

// ---- the one-row writes every editor shares ----

// The same values over the row `id` (a row deleted meanwhile changes nothing, as it always
// has).
Outcome updateRow(odbc::Connection& db, const QString& sql, Params values, qint64 id) {
    // Every change and every delete ends here: the key is bound as :id, and plant::runAlone runs
    // the single statement.
    values.id(QStringLiteral("id"), id);
    return plant::runAlone(db, sql, values);
}

Outcome deleteRow(odbc::Connection& db, const QString& sql, qint64 id) {
    // A delete needs only :id, so it reuses updateRow with empty Params.
    return updateRow(db, sql, Params(), id);
}

// A whole number typed into a box: blanks around it dropped, empty is 0.
qint64 typedWhole(const QString& text, const QString& caption) {
    // An optional sign and 1 to 18 digits: 18 digits stay within qint64's range.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    // Example: " 42 " gives 42 and "" gives 0. "4.2" throws, naming the box and quoting at most 40
    // characters of the trimmed text.
    if (!whole.match(t).hasMatch())
        throw InputError(QStringLiteral("«%1»: «%2» — не целое число").arg(caption, t.left(40)));
    return t.toLongLong();
}

// A key a window read from a lookup box; a box never chosen stops the save.
qint64 chosen(const std::optional<qint64>& key, const QString& refusal) {
    // An unset optional means the lookup box was never used; the given refusal becomes the
    // InputError's message.
    if (!key) throw InputError(refusal);
    return *key;
}

// ---- the values of each kind of row, shared by its insert and its update ----

Params contractorValues(const Contractor& c) {
    Params p;
    // Unlike the other kinds, contractor fields are bound as typed, without trimming.
    p.text(QStringLiteral("short_name"), c.shortName, box::caption)
        .text(QStringLiteral("full_name"), c.fullName, box::fullName)
        .text(QStringLiteral("inn"), c.inn, box::inn)
        .text(QStringLiteral("ogrn"), c.ogrn, box::ogrn);
    return p;
}

Params departmentValues(const Department& d) {
    const QStringList& kinds = warehouseKindCaptions();
    // The kind counts as a warehouse only when it indexes warehouseKindCaptions. Example: kind 1
    // writes type 1 with the second caption; kind -1, 3 or any other index outside the list writes
    // -1 and an empty s_type.
    const bool warehouse = d.kind >= 0 && d.kind < kinds.size();
    Params p;
    // Blanks around the caption and description are dropped before binding, so " Store " is saved
    // as "Store".
    p.text(QStringLiteral("caption"), d.caption.trimmed(), box::caption)
        .text(QStringLiteral("description"), d.description.trimmed(), box::description,
              DescriptionChars)
        .id(QStringLiteral("parent"), d.parent)
        // A department that keeps no stock is kind -1 with an empty kind name.
        .id(QStringLiteral("kind"), warehouse ? d.kind : -1)
        .text(QStringLiteral("kind_caption"), warehouse ? kinds.at(d.kind) : QString());
    return p;
}

Params positionValues(const Position& s) {
    Params p;
    p.text(QStringLiteral("caption"), s.caption.trimmed(), box::caption)
        .text(QStringLiteral("description"), s.description.trimmed(), box::description,
              DescriptionChars)
        .id(QStringLiteral("department"), s.department);
    return p;
}

Params roleValues(const Role& r) {
    Params p;
    // The system name gets its own narrower limit, RoleNameChars; the caption is passed without
    // one.
    p.text(QStringLiteral("name"), r.name.trimmed(), box::systemName, RoleNameChars)
        .text(QStringLiteral("caption"), r.caption.trimmed(), box::caption)
        .flag(QStringLiteral("active"), r.active);
    return p;
}

Params kindValues(const NomenclatureKind& k) {
    Params p;
    p.text(QStringLiteral("caption"), k.caption.trimmed(), box::caption)
        .id(QStringLiteral("department"), k.department);
    return p;
}

Params personValues(const Person& person) {
    // Each part is trimmed once and reused, so s_caption is built from exactly the three stored
    // parts. Example: surname "A", first name "B" and an empty patronymic give "A B " with a
    // trailing space.
    const QString surname = person.surname.trimmed();
    const QString firstName = person.firstName.trimmed();
    const QString patronymic = person.patronymic.trimmed();
    Params p;
    p.text(QStringLiteral("surname"), surname, box::surname)
        .text(QStringLiteral("first_name"), firstName, box::firstName)
        .text(QStringLiteral("patronymic"), patronymic, box::patronymic)
        .text(QStringLiteral("full_name"),
              surname + QLatin1Char(' ') + firstName + QLatin1Char(' ') + patronymic,
              box::personName)
        .id(QStringLiteral("position"), person.position)
        .id(QStringLiteral("department"), person.department)
        .id(QStringLiteral("role"), person.role);
    return p;
}

Params itemValues(const Item& item) {
    // Every numeric box of an item must read as a non-negative decimal; the box caption goes with
    // the text so that an error can name the box.
    const auto number = [](const QString& typed, const QString& caption) {
        return Decimal::typed(typed, caption, Decimal::Sign::NonNegative);
    };
    Params p;
    p.text(QStringLiteral("marka"), item.marka.trimmed(), box::caption)
        .id(QStringLiteral("kind"), item.kind);
    // Read in the order of the boxes, so the first wrong one is the one named.
    const Decimal materialUse = number(item.materialUse, box::materialUse);
    const Decimal length = number(item.length, box::length);
    const Decimal thickness = number(item.thickness, box::thickness);
    const Decimal paintUse = number(item.paintUse, box::paintUse);
    const Decimal weight = number(item.weight, box::weight);
    // The painted flag is not typed in: it follows paint use, so a positive paint use marks the
    // item painted and 0 leaves it unpainted.
    p.money(QStringLiteral("material_use"), materialUse)
        .money(QStringLiteral("length"), length)
        .money(QStringLiteral("thickness"), thickness)
        .money(QStringLiteral("paint_use"), paintUse)
        .money(QStringLiteral("weight"), weight)
        .flag(QStringLiteral("painted"), paintUse.isPositive())
        .id(QStringLiteral("type"),
            chosen(item.type, QStringLiteral("Не выбрано значение поля «Тип».")))
        .id(QStringLiteral("unit"),
            chosen(item.unit, QStringLiteral("Не выбрано значение поля «Ед. изм.».")));
    return p;
}

Params typeValues(const OperationType& t) {
    Params p;
    p.text(QStringLiteral("caption"), t.caption.trimmed(), box::operationType)
        .text(QStringLiteral("description"), t.description.trimmed(), box::description,
              DescriptionChars);
    return p;
}

Params processValues(const Process& process) {
    Params p;
    p.text(QStringLiteral("caption"), process.caption.trimmed(), box::processCaption)
        .id(QStringLiteral("product"), process.product)
        .id(QStringLiteral("material"), process.material);
    return p;
}

Params operationValues(const Operation& o) {
    Params p;
    // Read in the order position, price, then the chosen kind; the first failure stops the save.
    // type and item are bound as given, with no check here.
    p.whole(QStringLiteral("position"), typedWhole(o.position, box::position), box::position)
        .money(QStringLiteral("price"),
               Decimal::typed(o.price, box::price, Decimal::Sign::NonNegative))
        .id(QStringLiteral("state"), chosen(o.state, QStringLiteral("Не выбран вид операции.")))
        .id(QStringLiteral("type"), o.type)
        .id(QStringLiteral("item"), o.item);
    return p;
}

}  // namespace

// ---- contractors ----

Result<qint64> addContractor(odbc::Connection& db, const Contractor& contractor) {
    return plant::insertRow(db, addContractorSql, contractorValues(contractor));
}

Outcome changeContractor(odbc::Connection& db, qint64 id, const Contractor& contractor) {
    return updateRow(db, changeContractorSql, contractorValues(contractor), id);
}

Outcome deleteContractor(odbc::Connection& db, qint64 id) {
    return deleteRow(db, deleteContractorSql, id);
}

// ---- departments ----

const QStringList& warehouseKindCaptions() {
    // A department's stored kind is the index into this list, so departmentValues depends on this
    // order; appending a caption adds a kind without shifting the existing ones.
    static const QStringList captions{QStringLiteral("Склад ГП"), QStringLiteral("Склад заготовок"),
                                      QStringLiteral("Склад сырья")};
    return captions;
}

Result<qint64> addDepartment(odbc::Connection& db, const Department& department) {
    return plant::insertRow(db, addDepartmentSql, departmentValues(department));
}

Outcome changeDepartment(odbc::Connection& db, qint64 id, const Department& department) {
    return updateRow(db, changeDepartmentSql, departmentValues(department), id);
}

Outcome deleteDepartment(odbc::Connection& db, qint64 id) {
    return deleteRow(db, deleteDepartmentSql, id);
}

// ---- positions ----

Result<qint64> addPosition(odbc::Connection& db, const Position& position) {
    return plant::insertRow(db, addPositionSql, positionValues(position));
}

Outcome changePosition(odbc::Connection& db, qint64 id, const Position& position) {
    return updateRow(db, changePositionSql, positionValues(position), id);
}

Outcome deletePosition(odbc::Connection& db, qint64 id) {
    return deleteRow(db, deletePositionSql, id);
}

// ---- roles ----

Result<qint64> addRole(odbc::Connection& db, const Role& role) {
    return plant::insertRow(db, addRoleSql, roleValues(role));
}

Outcome changeRole(odbc::Connection& db, qint64 id, const Role& role) {
    // The active flag picks the statement, so one save both rewrites the name and caption and
    // moves the role's dates.
    return updateRow(db, role.active ? switchRoleOnSql : switchRoleOffSql, roleValues(role), id);
}

// ---- kinds of nomenclature ----

Result<qint64> addNomenclatureKind(odbc::Connection& db, const NomenclatureKind& kind) {
    return plant::insertRow(db, addKindSql, kindValues(kind));
}

Outcome changeNomenclatureKind(odbc::Connection& db, qint64 id, const NomenclatureKind& kind) {
    return updateRow(db, changeKindSql, kindValues(kind), id);
}

Outcome deleteNomenclatureKind(odbc::Connection& db, qint64 id) {
    return deleteRow(db, deleteKindSql, id);
}

// ---- people ----

Result<qint64> addPerson(odbc::Connection& db, const Person& person) {
    return plant::insertRow(db, addPersonSql, personValues(person));
}

Outcome changePerson(odbc::Connection& db, qint64 id, const Person& person) {
    return updateRow(db, changePersonSql, personValues(person), id);
}

Outcome deletePerson(odbc::Connection& db, qint64 id) { return deleteRow(db, deletePersonSql, id); }

// ---- items ----

Result<qint64> addItem(odbc::Connection& db, const Item& item) {
    return plant::insertRow(db, addItemSql, itemValues(item));
}

Outcome changeItem(odbc::Connection& db, qint64 id, const Item& item) {
    return updateRow(db, changeItemSql, itemValues(item), id);
}

Outcome deleteItem(odbc::Connection& db, qint64 id) { return deleteRow(db, deleteItemSql, id); }

// ---- operation types ----

Result<qint64> addOperationType(odbc::Connection& db, const OperationType& type) {
    return plant::insertRow(db, addTypeSql, typeValues(type));
}

Outcome changeOperationType(odbc::Connection& db, qint64 id, const OperationType& type) {
    return updateRow(db, changeTypeSql, typeValues(type), id);
}

Outcome deleteOperationType(odbc::Connection& db, qint64 id) {
    return deleteRow(db, deleteTypeSql, id);
}

// ---- processes ----

Result<qint64> addProcess(odbc::Connection& db, const Process& process) {
    return plant::insertRow(db, addProcessSql, processValues(process));
}

Outcome changeProcess(odbc::Connection& db, qint64 id, const Process& process) {
    return updateRow(db, changeProcessSql, processValues(process), id);
}

Outcome deleteProcess(odbc::Connection& db, qint64 id) {
    return deleteRow(db, deleteProcessSql, id);
}

// ---- operations ----

Result<qint64> addOperation(odbc::Connection& db, qint64 process, const Operation& operation) {
    // The process key is bound only here; changeOperationSql has no :process, so the key stays as
    // inserted.
    Params p = operationValues(operation);
    p.id(QStringLiteral("process"), process);
    return plant::insertRow(db, addOperationSql, p);
}

Outcome changeOperation(odbc::Connection& db, qint64 id, const Operation& operation) {
    return updateRow(db, changeOperationSql, operationValues(operation), id);
}

Outcome deleteOperation(odbc::Connection& db, qint64 id) {
    return deleteRow(db, deleteOperationSql, id);
}

}  // namespace reference
