// The reference-data actions: what each writes, and the typed values each refuses before
// anything reaches the server.
#include <QtTest>
#include <functional>

#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "plant/reference.h"

namespace {

// The connection the reference actions write through. The refusal tests also check it is left with
// no open transaction.
odbc::Connection& db() { return DataModule6->ADO_DB; }

// Text boxes are tried with NUL characters and widths, Number boxes with decimal texts, and Whole
// boxes with integer texts.
enum class Kind { Text, Number, Whole };

// One box of one action: `write` runs the action with `value` in that box (every other box
// holding something valid) and answers the key of the row it wrote.
struct Box {
    // Used only in data-row titles. Several boxes share one action.
    QString action;
    // A refusal message must begin with this caption inside «», which is how a test knows the
    // right box was named.
    QString caption;
    Kind kind;
    // The width test writes exactly this many characters. The hostile test writes max(300,
    // maxChars + 1): 300 for a 254 or 30 wide box, 4001 for a 4000 wide one.
    int maxChars;   // texts
    bool negative;  // numbers: whether below zero is allowed
    // Both the snapshot of unchanged data and the read-back of stored values go through this table
    // and column.
    QString table;
    QString column;
    bool trims;  // texts: whether the action stores the text trimmed
    // For change actions, the key comes through changed: the key given on success, 0 otherwise.
    std::function<qint64(const QString& value)> write;
};

// A complete item that saves as is. Each Number box for items copies it and swaps in one field. A
// paint use of "0,1" makes it a painted item.
const reference::Item validItem() {
    reference::Item item;
    item.marka = QStringLiteral("Кронштейн КР-500");
    item.kind = 4;
    item.type = 1;
    item.unit = 4;
    item.paintUse = QStringLiteral("0,1");
    return item;
}

// A complete operation for process rows. Position and price stay text so the action does the
// parsing. unchosenLookupStopsTheSave resets state to stand for "never chosen".
const reference::Operation validOperation() {
    reference::Operation o;
    o.position = QStringLiteral("4");
    o.type = 6;
    o.state = 0;
    o.price = QStringLiteral("12,5");
    o.item = 401;
    return o;
}

// Changes answer the key they were given.
qint64 changed(const Outcome& o, qint64 id) { return o ? id : 0; }

// A function-local static, so the list is built once. A box's index stays the same between a _data
// function and its test, and the rows carry only that index.
const QList<Box>& boxes() {
    using namespace reference;
    static const QString jp = QStringLiteral("cmn_contractor.jur_person");
    static const QString dep = QStringLiteral("cmn_department.department");
    static const QString pos = QStringLiteral("hrms_staffpos.staffpos");
    static const QString roles = QStringLiteral("adm_role.roles");
    static const QString nom = QStringLiteral("cmn_inventory_items.nomenclature");
    static const QString person = QStringLiteral("cmn_contractor.person");
    static const QString items = QStringLiteral("cmn_inventory_items.inventory_items");
    static const QString types = QStringLiteral("mnf_operation.operation_type");
    static const QString pt = QStringLiteral("mnf_proc_tech.proc_tech");
    static const QString ops = QStringLiteral("mnf_operation.operation");
    // Text boxes never allow negatives.
    const auto text = [](QString action, QString caption, QString table, QString column, bool trims,
                         int maxChars, std::function<qint64(const QString&)> write) {
        return Box{action, caption, Kind::Text, maxChars,        false,
                   table,  column,  trims,      std::move(write)};
    };
    // Number boxes have no width, do not trim, and are marked negative=false, matching the hostile
    // rows that refuse "-0,5".
    const auto number = [](QString action, QString caption, QString table, QString column,
                           std::function<qint64(const QString&)> write) {
        return Box{action, caption, Kind::Number, 0, false, table, column, false, std::move(write)};
    };
    // Each write fills every other field with a valid value. Change actions use the demo rows 3,
    // 5, 8, 9, 6, 2 and 402.
    static const QList<Box> all{
        text("addContractor", box::caption, jp, "s_caption", false, 254,
             [](const QString& v) {
                 // Contractor fields run caption, full name, INN, OGRN. Contractor boxes are
                 // marked as not trimming, so the quote test expects their blanks kept.
                 return addContractor(db(), {v, QStringLiteral("ООО «Север»"), {}, {}}).value;
             }),
        text("addContractor", box::fullName, jp, "s_full_caption", false, 254,
             [](const QString& v) {
                 // The caption is left empty. The width and quote tests still expect this add to
                 // succeed.
                 return addContractor(db(), {{}, v, {}, {}}).value;
             }),
        text("addContractor", box::inn, jp, "s_inn", false, 254,
             [](const QString& v) {
                 return addContractor(db(), {{}, QStringLiteral("x"), v, {}}).value;
             }),
        text("changeContractor", box::ogrn, jp, "s_ogrn", false, 254,
             [](const QString& v) {
                 return changed(
                     changeContractor(db(), 3,
                                      {QStringLiteral("Вентмонтаж"), QStringLiteral("ООО"), {}, v}),
                     3);
             }),
        text("addDepartment", box::caption, dep, "s_caption", true, 254,
             [](const QString& v) {
                 // The fourth field is the warehouse kind, as departmentKeepsItsWarehouseKind
                 // shows.
                 return addDepartment(db(), {v, {}, 1, 2}).value;
             }),
        text("changeDepartment", box::description, dep, "s_description", true, 4000,
             [](const QString& v) {
                 // Kind -1 is the department that keeps no stock.
                 return changed(changeDepartment(db(), 5, {QStringLiteral("Цех"), v, 1, -1}), 5);
             }),
        text("addPosition", box::caption, pos, "s_caption", true, 254,
             [](const QString& v) {
                 return addPosition(db(), {v, {}, 5}).value;
             }),
        text("changePosition", box::description, pos, "s_description", true, 4000,
             [](const QString& v) {
                 return changed(changePosition(db(), 8, {QStringLiteral("Резчик"), v, 5}), 8);
             }),
        text("addRole", box::systemName, roles, "s_name", true, 30,
             [](const QString& v) {
                 // The system name is the narrowest box here, at 30 characters.
                 return addRole(db(), {v, QStringLiteral("Роль"), true}).value;
             }),
        text("changeRole", box::caption, roles, "s_caption", true, 254,
             [](const QString& v) {
                 return changed(changeRole(db(), 9, {QStringLiteral("quality"), v, false}), 9);
             }),
        text("addNomenclatureKind", box::caption, nom, "s_caption", true, 254,
             [](const QString& v) {
                 return addNomenclatureKind(db(), {v, 13}).value;
             }),
        text("changeNomenclatureKind", box::caption, nom, "s_caption", true, 254,
             [](const QString& v) {
                 return changed(changeNomenclatureKind(db(), 6, {v, 13}), 6);
             }),
        text("addPerson", box::surname, person, "s_second_name", true, 254,
             [](const QString& v) {
                 // The person fields are surname, first name, patronymic, then the staff position,
                 // department and role keys. The joined-name test reads those keys back as 8|5|6.
                 return addPerson(db(),
                                  {v, QStringLiteral("Иван"), QStringLiteral("Ильич"), 8, 5, 6})
                     .value;
             }),
        text("addPerson", box::firstName, person, "s_first_name", true, 254,
             [](const QString& v) {
                 return addPerson(db(),
                                  {QStringLiteral("Ильин"), v, QStringLiteral("Ильич"), 8, 5, 6})
                     .value;
             }),
        text("changePerson", box::patronymic, person, "s_third_name", true, 254,
             [](const QString& v) {
                 return changed(
                     changePerson(db(), 9,
                                  {QStringLiteral("Зайцев"), QStringLiteral("Роман"), v, 8, 5, 6}),
                     9);
             }),
        text("addItem", box::caption, items, "marka", true, 254,
             [](const QString& v) {
                 Item item = validItem();
                 item.marka = v;
                 return addItem(db(), item).value;
             }),
        text("addOperationType", box::operationType, types, "s_caption", true, 254,
             [](const QString& v) {
                 return addOperationType(db(), {v, {}}).value;
             }),
        text("changeOperationType", box::description, types, "s_description", true, 4000,
             [](const QString& v) {
                 return changed(changeOperationType(db(), 2, {QStringLiteral("Гибка"), v}), 2);
             }),
        text("addProcess", box::processCaption, pt, "s_caption", true, 254,
             [](const QString& v) {
                 // The process fields are caption, inventory item 401 and goods 201, as
                 // processAndItsOperations reads them back.
                 return addProcess(db(), {v, 401, 201}).value;
             }),
        text("changeProcess", box::processCaption, pt, "s_caption", true, 254,
             [](const QString& v) {
                 return changed(changeProcess(db(), 2, {v, 402, 202}), 2);
             }),
        number("addItem", box::materialUse, items, "massa",
               [](const QString& v) {
                   Item item = validItem();
                   item.materialUse = v;
                   return addItem(db(), item).value;
               }),
        number("addItem", box::length, items, "width",
               [](const QString& v) {
                   Item item = validItem();
                   item.length = v;
                   return addItem(db(), item).value;
               }),
        number("addItem", box::thickness, items, "thick",
               [](const QString& v) {
                   Item item = validItem();
                   item.thickness = v;
                   return addItem(db(), item).value;
               }),
        number("addItem", box::paintUse, items, "ral_cons",
               [](const QString& v) {
                   Item item = validItem();
                   item.paintUse = v;
                   return addItem(db(), item).value;
               }),
        number("changeItem", box::weight, items, "massa_kg",
               [](const QString& v) {
                   Item item = validItem();
                   item.weight = v;
                   // Changes demo item 402 and answers its key when the change is taken.
                   return changed(changeItem(db(), 402, item), 402);
               }),
        number("addOperation", box::price, ops, "price",
               [](const QString& v) {
                   Operation o = validOperation();
                   o.price = v;
                   // Adds an operation to process 1.
                   return addOperation(db(), 1, o).value;
               }),
        number("changeOperation", box::price, ops, "price",
               [](const QString& v) {
                   Operation o = validOperation();
                   o.price = v;
                   return changed(changeOperation(db(), 2, o), 2);
               }),
        Box{"addOperation", box::position, Kind::Whole, 0, true, ops, "orderby", false,
            [](const QString& v) {
                Operation o = validOperation();
                o.position = v;
                return addOperation(db(), 1, o).value;
            }},
    };
    // A reference to the static list, which lives for the whole run.
    return all;
}

// The whole table as one text, to tell that nothing in it changed.
QString snapshotSql(const QString& table) {
    // Every row rendered as text, sorted so row order does not matter, joined and hashed. Any
    // insert, update or delete changes the result. coalesce gives an empty table a fixed hash
    // rather than null.
    return QStringLiteral(
               "select md5(coalesce(string_agg(t::text, '|' order by t::text), '')) "
               "from %1 t")
        .arg(table);
}

}  // namespace

// Like the purchasing tests, each test function or data row gets a fresh demo database and drops
// it afterwards.
class TestReference : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // Every value that cannot be stored as typed is refused naming the box it came from, and
    // nothing of the row is written.
    void hostileValueIsRefusedNamingTheBox_data() {
        // Each data row carries the box index and one bad value for it.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("value");
        // A NUL character in the middle of an otherwise ordinary text.
        const QString nul = QStringLiteral("Лист") + QChar(0) + QStringLiteral("2 мм");
        for (int i = 0; i < boxes().size(); ++i) {
            const Box& b = boxes().at(i);
            const auto row = [&](const char* what, const QString& value) {
                QTest::addRow("%s «%s» %s", qPrintable(b.action), qPrintable(b.caption), what)
                    << i << value;
            };
            switch (b.kind) {
                case Kind::Text:
                    row("NUL", nul);
                    // A 300-character text for the names; one past the wider columns' width.
                    row("too long", QString(qMax(300, b.maxChars + 1), QChar(u'щ')));
                    break;
                case Kind::Number:
                    // Far past any column's range, yet a valid double.
                    row("1e308", QStringLiteral("1e308"));
                    row("inf", QStringLiteral("inf"));
                    row("400 digits", QString(400, QLatin1Char('9')));
                    // Twelve digits before the point are refused. numberIsStoredAsTyped shows
                    // eleven digits with a fraction are taken.
                    row("12 digits", QStringLiteral("123456789012"));
                    row("two separators", QStringLiteral("1,5.2"));
                    row("negative", QStringLiteral("-0,5"));
                    break;
                case Kind::Whole:
                    row("1e308", QStringLiteral("1e308"));
                    row("inf", QStringLiteral("inf"));
                    row("400 digits", QString(400, QLatin1Char('9')));
                    // One past the largest 32-bit signed integer, 2147483647.
                    row("past integer", QStringLiteral("2147483648"));
                    row("fraction", QStringLiteral("1,5"));
                    break;
            }
        }
    }
    // The action must throw InputError before writing. The message names the box, the table hashes
    // the same as before, and no transaction is left open on the shared connection.
    void hostileValueIsRefusedNamingTheBox() {
        QFETCH(int, box);
        QFETCH(QString, value);
        const Box& b = boxes().at(box);
        const QString before = m_db->scalar(snapshotSql(b.table));
        try {
            b.write(value);
            QFAIL("the value was taken");
        } catch (const InputError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("«%1»").arg(b.caption)),
                     qPrintable(e.message()));
        }
        QCOMPARE(m_db->scalar(snapshotSql(b.table)), before);
        QVERIFY(!db().inTransaction());
    }

    // The box accepts exactly its column's width (a refusal one past it is above). A part of a
    // person's name is bounded by the joined name instead (below).
    void textAsWideAsItsColumnIsStored_data() {
        // Person boxes are left out. Their width is bounded by the joined name, tested in
        // personsJoinedNameMustFitItsColumn.
        QTest::addColumn<int>("box");
        for (int i = 0; i < boxes().size(); ++i)
            if (boxes().at(i).kind == Kind::Text &&
                boxes().at(i).table != QLatin1String("cmn_contractor.person"))
                QTest::addRow("%s «%s»", qPrintable(boxes().at(i).action),
                              qPrintable(boxes().at(i).caption))
                    << i;
    }
    void textAsWideAsItsColumnIsStored() {
        QFETCH(int, box);
        const Box& b = boxes().at(box);
        // A non-Latin letter, so the width is counted in characters rather than in single-byte
        // letters.
        const QString full(b.maxChars, QChar(u'ж'));
        const qint64 id = b.write(full);
        QCOMPARE(
            m_db->scalar(
                QStringLiteral("select %1 from %2 where id=%3").arg(b.column, b.table).arg(id)),
            full);
    }

    // Quotes, a backslash and statement punctuation are stored as typed; only the blanks
    // around the text go where the action trims.
    void quoteIsStoredExactly_data() {
        QTest::addColumn<int>("box");
        for (int i = 0; i < boxes().size(); ++i)
            if (boxes().at(i).kind == Kind::Text)
                QTest::addRow("%s «%s»", qPrintable(boxes().at(i).action),
                              qPrintable(boxes().at(i).caption))
                    << i;
    }
    // The text has doubled blanks at both ends, single and double quotes, a backslash, and ");"
    // followed by "--". It must come back as typed, trimmed only where the box says so.
    void quoteIsStoredExactly() {
        QFETCH(int, box);
        const Box& b = boxes().at(box);
        const QString typed = QStringLiteral("  O'Neil \"Сталь\" \\ '); --  ");
        const qint64 id = b.write(typed);
        // A change that failed answers 0 through changed, so this catches a refused write before
        // the read-back.
        QVERIFY(id > 0);
        QCOMPARE(
            m_db->scalar(
                QStringLiteral("select %1 from %2 where id=%3").arg(b.column, b.table).arg(id)),
            b.trims ? typed.trimmed() : typed);
    }

    // A number is read as the user types it: comma or point, empty is 0, blanks around it.
    void numberIsStoredAsTyped_data() {
        // Number boxes only. typed is the user's text, and stored is the value it must equal in
        // the column.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        for (int i = 0; i < boxes().size(); ++i) {
            const Box& b = boxes().at(i);
            if (b.kind != Kind::Number) continue;
            const auto row = [&](const char* what, const char* typed, const char* stored) {
                QTest::addRow("%s «%s» %s", qPrintable(b.action), qPrintable(b.caption), what)
                    << i << QString::fromUtf8(typed) << QString::fromUtf8(stored);
            };
            // Blanks around the value are dropped and the comma is read as the decimal point.
            row("comma", " 12,5 ", "12.5");
            row("empty", "", "0");
            row("eleven digits", "99999999999,5", "99999999999.5");
            // "-0" is stored as 0 and is not refused as negative, unlike "-0,5".
            row("minus zero", "-0", "0");
        }
    }
    void numberIsStoredAsTyped() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const Box& b = boxes().at(box);
        const qint64 id = b.write(typed);
        // The comparison is done in SQL as numbers, so 12.5 matches a stored 12.50. PostgreSQL
        // renders the boolean result as "t".
        QCOMPARE(m_db->scalar(QStringLiteral("select %1::numeric = %4 from %2 where id=%3")
                                  .arg(b.column, b.table)
                                  .arg(id)
                                  .arg(stored)),
                 QStringLiteral("t"));
    }

    // The three parts of a person's name each fit, yet joined they may not: the full name is
    // refused as such.
    void personsJoinedNameMustFitItsColumn() {
        // Each 100-letter part fits its 254-wide box, but joined with two spaces they make 302
        // characters. The refusal names «ФИО» rather than any one part.
        const QString part(100, QChar(u'ы'));
        const int before = m_db->count(QStringLiteral("from cmn_contractor.person"));
        try {
            reference::addPerson(db(), {part, part, part, 8, 5, 6});
            QFAIL("the name was taken");
        } catch (const InputError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("«ФИО»")), qPrintable(e.message()));
        }
        QCOMPARE(m_db->count(QStringLiteral("from cmn_contractor.person")), before);

        // Each part is trimmed, and the parts are joined with single spaces into s_caption.
        const qint64 id =
            reference::addPerson(db(), {QStringLiteral(" Ильин "), QStringLiteral("Иван  "),
                                        QStringLiteral("  Ильич"), 8, 5, 6})
                .value;
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption||'|'||id_staffpos||'|'||"
                                             "id_department||'|'||id_role from "
                                             "cmn_contractor.person where id=%1")
                                  .arg(id)),
                 QStringLiteral("Ильин Иван Ильич|8|5|6"));
    }

    // A type or unit (item) or result kind (operation) never chosen stops the save with its
    // own words, but only once the numbers before it were read.
    void unchosenLookupStopsTheSave_data() {
        // what says which lookup to leave unchosen, and whether to also put a bad number in.
        // message is the start of the expected refusal. The two rows with a bad number expect the
        // number's box, because numbers are read before the lookup check.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("item type") << "type"
                                   << "Не выбрано значение поля «Тип».";
        QTest::newRow("item unit") << "unit"
                                   << "Не выбрано значение поля «Ед. изм.».";
        QTest::newRow("bad number first") << "type and weight"
                                          << "«Масса»";
        QTest::newRow("operation result") << "state"
                                          << "Не выбран вид операции.";
        QTest::newRow("bad price first") << "state and price"
                                         << "«Цена»";
    }
    void unchosenLookupStopsTheSave() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        const QString itemsBefore =
            m_db->scalar(snapshotSql(QStringLiteral("cmn_inventory_items.inventory_items")));
        const QString opsBefore =
            m_db->scalar(snapshotSql(QStringLiteral("mnf_operation.operation")));
        try {
            // "state" rows change operation 2. The others change item 402.
            if (what.startsWith(QLatin1String("state"))) {
                reference::Operation o = validOperation();
                o.state.reset();
                if (what.contains(QLatin1String("price"))) o.price = QStringLiteral("abc");
                reference::changeOperation(db(), 2, o);
            } else {
                reference::Item item = validItem();
                // Matches both "type" and "type and weight".
                if (what.startsWith(QLatin1String("type"))) item.type.reset();
                if (what == QLatin1String("unit")) item.unit.reset();
                // "x" cannot be read as a weight, so its refusal must come first.
                if (what.contains(QLatin1String("weight"))) item.weight = QStringLiteral("x");
                reference::changeItem(db(), 402, item);
            }
            QFAIL("the save went through");
        } catch (const InputError& e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        // Neither table changes, whichever branch ran.
        QCOMPARE(m_db->scalar(snapshotSql(QStringLiteral("cmn_inventory_items.inventory_items"))),
                 itemsBefore);
        QCOMPARE(m_db->scalar(snapshotSql(QStringLiteral("mnf_operation.operation"))), opsBefore);
    }

    // An item is painted exactly when some paint is used per piece.
    void itemIsPaintedWhenItUsesPaint_data() {
        // Painted is true only when the parsed use is above zero. "0,000" and "-0" parse to zero,
        // like empty.
        QTest::addColumn<QString>("paintUse");
        QTest::addColumn<bool>("painted");
        QTest::newRow("some") << "0,08" << true;
        QTest::newRow("a trace") << "0.0001" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0,000" << false;
        QTest::newRow("minus zero") << "-0" << false;
    }
    // Checks both a freshly added item and demo item 401 after a change.
    void itemIsPaintedWhenItUsesPaint() {
        QFETCH(QString, paintUse);
        QFETCH(bool, painted);
        reference::Item item = validItem();
        item.paintUse = paintUse;
        const qint64 added = reference::addItem(db(), item).value;
        // The change writes it the other way round first, so the flag is really rewritten.
        item.paintUse = painted ? QString() : QStringLiteral("1");
        QVERIFY(reference::changeItem(db(), 401, item));
        item.paintUse = paintUse;
        QVERIFY(reference::changeItem(db(), 401, item));
        const QString flag = painted ? QStringLiteral("true") : QStringLiteral("false");
        // PostgreSQL renders the boolean ral as "true" or "false".
        for (qint64 id : {added, qint64(401)})
            QCOMPARE(m_db->scalar(QStringLiteral("select ral::text from "
                                                 "cmn_inventory_items.inventory_items where id=%1")
                                      .arg(id)),
                     flag);
    }

    // A department keeps the kind's number and name; anything but a warehouse kind is a
    // department that keeps no stock (-1, no name).
    void departmentKeepsItsWarehouseKind_data() {
        // Kinds 0 to 2 keep their number and name. Any other kind, here -1 and 3, is stored as -1.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::newRow("finished goods") << 0 << "0|Склад ГП";
        QTest::newRow("blanks") << 1 << "1|Склад заготовок";
        QTest::newRow("raw materials") << 2 << "2|Склад сырья";
        // The expected "-1|" shows s_type is stored as empty text. In PostgreSQL, || with a null
        // would make the whole result null.
        QTest::newRow("no warehouse") << -1 << "-1|";
        QTest::newRow("past the kinds") << 3 << "-1|";
    }
    void departmentKeepsItsWarehouseKind() {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        // The new department and demo department 12 must both end up with the same kind columns.
        const qint64 id =
            reference::addDepartment(db(), {QStringLiteral("Склад 5"), {}, 3, kind}).value;
        QVERIFY(reference::changeDepartment(db(), 12,
                                            {QStringLiteral("Склад заготовок"), {}, 5, kind}));
        for (qint64 row : {id, qint64(12)})
            QCOMPARE(m_db->scalar(QStringLiteral("select type||'|'||s_type from "
                                                 "cmn_department.department where id=%1")
                                      .arg(row)),
                     stored);
    }

    // A role switched on begins again today; switched off it ends today and keeps its
    // beginning.
    void roleActivityStampsItsDates_data() {
        // "on" expects d_begin today and d_end cleared. "off" expects demo role 4's own beginning,
        // 2015-01-12, kept, and d_end set to today.
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("dates");
        QTest::newRow("on") << true << "today|none";
        QTest::newRow("off") << false << "2015-01-12|today";
    }
    void roleActivityStampsItsDates() {
        QFETCH(bool, active);
        QFETCH(QString, dates);
        // Gives role 4 an end date beforehand, so "on" must clear it and "off" must overwrite it.
        m_db->exec(
            QStringLiteral("update adm_role.roles set d_end = date '2019-06-30' where id=4"));
        QVERIFY(reference::changeRole(db(), 4,
                                      {QStringLiteral("keeper"), QStringLiteral("Склад"), active}));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select case when d_begin = current_date then 'today' else d_begin::text "
                     "end || '|' || case when d_end is null then 'none' when d_end = current_date "
                     "then 'today' else d_end::text end || '|' || b_active || '|' || s_name "
                     "from adm_role.roles where id=4")),
                 dates + (active ? QStringLiteral("|true") : QStringLiteral("|false")) +
                     QStringLiteral("|keeper"));

        // A new role begins today whether it is active or not.
        const qint64 id =
            reference::addRole(db(), {QStringLiteral("new"), QStringLiteral("Новая"), active})
                .value;
        QCOMPARE(m_db->scalar(QStringLiteral("select (d_begin = current_date) || '|' || "
                                             "b_active from adm_role.roles where id=%1")
                                  .arg(id)),
                 active ? QStringLiteral("true|true") : QStringLiteral("true|false"));
    }

    // A process gets the number its own insert drew, and its operations belong to it; an
    // operation's change never moves it to another process.
    void processAndItsOperations() {
        // Advances the id sequence outside the action. The key the add answers must therefore be
        // the one its own insert drew, and the row is read back under that key.
        m_db->exec(QStringLiteral("select nextval('mnf_proc_tech.proc_tech_id_seq')"));
        const Result<qint64> first =
            reference::addProcess(db(), {QStringLiteral(" ТП КР-500 "), 401, 201});
        const Result<qint64> second =
            reference::addProcess(db(), {QStringLiteral("ТП КР-600"), 402, 202});
        QVERIFY(first && second);
        QVERIFY(second.value != first.value);
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption||'|'||id_inventory_items||'|'||"
                                             "id_gds from mnf_proc_tech.proc_tech where id=%1")
                                  .arg(first.value)),
                 QStringLiteral("ТП КР-500|401|201"));

        reference::Operation o = validOperation();
        // The position is read with blanks around it, like numbers.
        o.position = QStringLiteral(" 7 ");
        const qint64 op = reference::addOperation(db(), first.value, o).value;
        o.position = QStringLiteral("-2");
        o.price = QStringLiteral("3,25");
        o.state = 1;
        o.type = 2;
        QVERIFY(reference::changeOperation(db(), op, o));
        // The process stays the one the operation was added to, and the item stays 401. The price
        // 3,25 reads back as 3.2500 from the column.
        QCOMPARE(m_db->scalar(QStringLiteral("select id_proc_tech||'|'||orderby||'|'||price||'|'||"
                                             "id_state||'|'||id_type||'|'||id_inventory_items "
                                             "from mnf_operation.operation where id=%1")
                                  .arg(op)),
                 QStringLiteral("%1|-2|3.2500|1|2|401").arg(first.value));

        // The process takes its operations with it.
        QVERIFY(reference::deleteProcess(db(), first.value));
        // Both the operation and its process are gone after deleteProcess.
        QCOMPARE(m_db->count(QStringLiteral("from mnf_operation.operation where id=%1").arg(op)),
                 0);
        QCOMPARE(m_db->count(
                     QStringLiteral("from mnf_proc_tech.proc_tech where id=%1").arg(first.value)),
                 0);
    }

    // A row still in use is kept by the database: the delete is thrown, nothing goes.
    void deleteOfARowInUseWritesNothing_data() {
        // Each demo row is referenced elsewhere, so the database refuses its delete.
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("id");
        QTest::newRow("process with planned operations") << "mnf_proc_tech.proc_tech" << qint64(1);
        QTest::newRow("person with work records") << "cmn_contractor.person" << qint64(8);
        QTest::newRow("item on requests") << "cmn_inventory_items.inventory_items" << qint64(401);
    }
    void deleteOfARowInUseWritesNothing() {
        QFETCH(QString, table);
        QFETCH(qint64, id);
        const QString before = m_db->scalar(snapshotSql(table));
        const QString operations =
            m_db->scalar(snapshotSql(QStringLiteral("mnf_operation.operation")));
        // The dispatch follows the table name: mnf rows go through deleteProcess, person rows
        // through deletePerson, and everything else through deleteItem.
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            if (table.startsWith(QLatin1String("mnf")))
                reference::deleteProcess(db(), id);
            else if (table.endsWith(QLatin1String("person")))
                reference::deletePerson(db(), id);
            else
                reference::deleteItem(db(), id);
        }());
        // The target table and the operations table both hash as before, and the connection is
        // left with no open transaction.
        QCOMPARE(m_db->scalar(snapshotSql(table)), before);
        QCOMPARE(m_db->scalar(snapshotSql(QStringLiteral("mnf_operation.operation"))), operations);
        QVERIFY(!db().inTransaction());
    }
};

// The moc include is needed because TestReference is a Q_OBJECT declared in this .cpp file.
QTEST_MAIN(TestReference)
#include "tst_reference.moc"
