// Departments and warehouses (list and editor), the two role lists and the role editor.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "app/forms.h"
#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/departments.h"
#include "reference/roles.h"
#include "ui/DbLookupCombo.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

// Drives the department list and its editor, the read-only role list, the editable role list and
// the role editor through their real windows, on a fresh database for each test. A modal hook
// counts every modal showing in m_modals before handing it to m_drive, so a test can prove that a
// button opened nothing. The department tests follow the warehouse kind through three places: the
// "Склад" box, the kind combo and its label, and the type and s_type columns. The role tests
// follow d_begin, d_end and the list's yesno column. init clears both search boxes and reopens the
// department and role datasets unfiltered.
class TestDepartments : public WindowTest {
    Q_OBJECT

    int m_modals = 0;

    Dataset& deps() { return DataModule6->department; }
    Dataset& roles() { return DataModule6->role; }
    // The date comes from the database, so it matches the dates the database writes.
    QString today() {
        return m_db->scalar(QStringLiteral("select to_char(current_date, 'YYYY-MM-DD')"));
    }
    // sName is pasted into the SQL literal as it is, so callers pass single quotes doubled, as in
    // o''neil.
    QString roleValue(const QString& column, const QString& sName) {
        return m_db->scalar(QStringLiteral("select ") + column +
                            QStringLiteral(" from adm_role.roles where s_name='") + sName +
                            QLatin1Char('\''));
    }
    // Reopening with the filter off shows rows that were inserted straight into the table.
    void reopen(Dataset& ds) {
        ds.close();
        ds.setFiltered(false);
        ds.open();
    }
    static QCheckBox* warehouseBox() { return control<QCheckBox>(Form31, "CheckBox1"); }
    static QComboBox* kindBox() { return control<QComboBox>(Form31, "type_combo"); }
    static QLabel* kindLabel() { return control<QLabel>(Form31, "LabelType"); }
    static DbLookupCombo* parentBox() { return control<DbLookupCombo>(Form31, "p_department"); }
    // The department editor as it was left by an earlier showing: a raw-materials warehouse.
    static void leaveEditorShowingRawMaterials() {
        // The box is ticked only if it is off, so the editor ends up ticked on kind 2 whatever it
        // showed before.
        if (!warehouseBox()->isChecked()) warehouseBox()->click();
        kindBox()->setCurrentIndex(2);
    }
    // No warehouse kind: box off, no kind chosen, the kind's list and label disabled.
    static bool showsNoKind() {
        return !warehouseBox()->isChecked() && kindBox()->currentIndex() == -1 &&
               !kindBox()->isEnabled() && !kindLabel()->isEnabled();
    }
    static QCheckBox* activeBox() { return control<QCheckBox>(Form58, "CheckBox1"); }

private slots:
    void initTestCase() {
        installSeams();
        // Each showing raises m_modals first. Without an m_drive the window is simply rejected.
        FormBase::setModalHook([this](FormBase* w) {
            ++m_modals;
            return m_drive ? m_drive(w) : int(QDialog::Rejected);
        });
        Form30 = new TForm30;
        Form31 = new TForm31;
        Form32 = new TForm32;
        Form35 = new TForm35;
        Form58 = new TForm58;
    }

    void init() {
        freshDatabase();
        m_modals = 0;
        // Both lists have a search box named Edit1; a leftover text would filter the next test.
        for (QObject* list : {static_cast<QObject*>(Form30), static_cast<QObject*>(Form32)})
            control<QLineEdit>(list, "Edit1")->clear();
        reopen(deps());
        reopen(roles());
    }
    void cleanup() {
        // The editor's parent lookup is closed here so each test starts with it closed, as the
        // editor tests expect.
        control<Dataset>(Form31, "cb_department")->close();
        deps().close();
        roles().close();
        dropDatabase();
    }

    // ---- departments ----

    void addSavesTheWarehouseKind_data() {
        // One click makes a warehouse, and a second click takes it back.
        QTest::addColumn<int>("clicks");  // clicks on "Склад" by hand
        QTest::addColumn<int>("kind");    // kind chosen afterwards, -1 to leave it
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("sType");
        QTest::newRow("not a warehouse") << 0 << -1 << -1 << QString();
        // Ticking the box alone selects kind 0, stored as type 0 with the text Склад ГП.
        QTest::newRow("checking starts with finished goods")
            << 1 << -1 << 0 << QStringLiteral("Склад ГП");
        QTest::newRow("raw materials") << 1 << 2 << 2 << QStringLiteral("Склад сырья");
        // Two clicks leave no warehouse: type -1 and an empty s_type.
        QTest::newRow("checked and unchecked again") << 2 << -1 << -1 << QString();
    }
    // Also: a name with quotes is stored as typed, and a department without a parent gets 0 and
    // stays in the list.
    void addSavesTheWarehouseKind() {
        QFETCH(int, clicks);
        QFETCH(int, kind);
        QFETCH(int, type);
        QFETCH(QString, sType);
        const QString name = QStringLiteral("Цех \"Северный\" O'Hara \\ 2");
        leaveEditorShowingRawMaterials();
        bool freshOnOpen = false;
        bool startsWithFirstKind = true;
        fillAndSave(Form31, "Button1", [&](FormBase* e) {
            // Read as the editor opens. Although the editor was left on raw materials, an add must
            // show no kind and an empty name.
            freshOnOpen = showsNoKind() && text(e, "Edit1").isEmpty();
            for (int i = 0; i < clicks; ++i) {
                warehouseBox()->click();
                // Every time the box turns on, the combo must start on kind 0, with the combo and
                // its label enabled.
                if (warehouseBox()->isChecked())
                    startsWithFirstKind = kindBox()->currentIndex() == 0 &&
                                          kindBox()->isEnabled() && kindLabel()->isEnabled();
            }
            if (kind >= 0) kindBox()->setCurrentIndex(kind);
            // The name is padded with blanks; the query below uses the trimmed text.
            WindowTest::type(e, "Edit1", QStringLiteral("  ") + name + QStringLiteral(" "));
        });
        // Button5 on the list adds a department.
        click(Form30, "Button5");
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(freshOnOpen);
        QVERIFY(startsWithFirstKind);
        const QString where = QStringLiteral(
            " from cmn_department.department where s_caption='Цех \"Северный\" O''Hara \\ 2'");
        QCOMPARE(m_db->scalar(QStringLiteral("select type") + where), QString::number(type));
        QCOMPARE(m_db->scalar(QStringLiteral("select s_type") + where), sType);
        // A department without a parent is stored with id_parent 0.
        QCOMPARE(m_db->scalar(QStringLiteral("select id_parent") + where), QStringLiteral("0"));
        QVERIFY(deps().locate(QStringLiteral("s_caption"), name));
        QCOMPARE(deps().field(QStringLiteral("s_type")).asString(), sType);
        QCOMPARE(deps().field(QStringLiteral("s_parent")).asString(), QString());
        QVERIFY(!control<Dataset>(Form31, "cb_department")
                     ->isOpen());  // the editor closed its parent list
    }

    // The editor shows the record's kind whatever it showed before; saving writes the parent,
    // the kind and leaves the list on the same record number.
    void editShowsTheKindAndSaves() {
        // Склад ЛКМ is id 11, a raw-materials warehouse under Отдел снабжения.
        QVERIFY(deps().locate(QStringLiteral("s_caption"), QStringLiteral("Склад ЛКМ")));
        const int recNo = deps().recNo();
        // The box is unticked first, so the editor must set it from the record itself.
        if (warehouseBox()->isChecked()) warehouseBox()->click();  // the editor showed no kind
        bool shown = false;
        fillAndSave(Form31, "Button1", [&](FormBase* e) {
            // A Tag other than 1 marks the edit opening.
            shown = e->Tag != 1 && warehouseBox()->isChecked() &&
                    kindBox()->currentText() == QStringLiteral("Склад сырья") &&
                    kindBox()->isEnabled() &&
                    parentBox()->currentText() == QStringLiteral("Отдел снабжения") &&
                    text(e, "Edit2") == QStringLiteral("Порошковые краски");
            type(e, "Edit1", QStringLiteral("Ааа склад ЛКМ"));  // moves to the top of the list
            kindBox()->setCurrentIndex(1);
            parentBox()->setKeyValue(13);
        });
        click(Form30, "Button2");
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(shown);
        // The renamed record sorts to the top, yet the list keeps the same record number.
        QCOMPARE(deps().recNo(), recNo);
        // Kind index 1 is stored as type 1, Склад заготовок; parent 13 comes from the lookup.
        QCOMPARE(
            m_db->scalar(QStringLiteral("select s_caption||'|'||type||'|'||s_type||'|'||id_parent "
                                        "from cmn_department.department where id=11")),
            QStringLiteral("Ааа склад ЛКМ|1|Склад заготовок|13"));

        // A department that is not a warehouse: box off, no kind, and unticking stays -1.
        QVERIFY(deps().locate(QStringLiteral("s_caption"), QStringLiteral("Бухгалтерия")));
        // Бухгалтерия (id 4) is not a warehouse. Clearing its parent stores 0, so the row reads
        // "-1||0".
        fillAndSave(Form31, "Button1", [&](FormBase* e) {
            shown = showsNoKind() && text(e, "Edit2").isEmpty();
            parentBox()->setKeyValue(QVariant());  // no parent chosen
        });
        click(Form30, "Button2");
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(shown);
        QCOMPARE(m_db->scalar(QStringLiteral("select type||'|'||s_type||'|'||id_parent from "
                                             "cmn_department.department where id=4")),
                 QStringLiteral("-1||0"));
        QVERIFY(deps().locate(QStringLiteral("s_caption"), QStringLiteral("Бухгалтерия")));
    }

    void emptyNameIsRefused() {
        const int before = m_db->count(QStringLiteral("from cmn_department.department"));
        // A name made only of blanks is refused, and the editor keeps its input.
        fillAndSave(Form31, "Button1", [](FormBase* e) { type(e, "Edit1", QStringLiteral("  ")); });
        click(Form30, "Button5");
        QVERIFY(Form31->result() != QDialog::Accepted);  // the editor stayed open
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(m_db->count(QStringLiteral("from cmn_department.department")), before);
    }

    void deleteRefusedByTheDatabaseChangesNothing_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("has child departments") << QStringLiteral("Отдел снабжения");
        QTest::newRow("has positions and stock") << QStringLiteral("Склад готовой продукции");
    }
    void deleteRefusedByTheDatabaseChangesNothing() {
        QFETCH(QString, caption);
        QVERIFY(deps().locate(QStringLiteral("s_caption"), caption));
        const int recNo = deps().recNo();
        const int before = m_db->count(QStringLiteral("from cmn_department.department"));
        // The question box comes first and the database error second. The row and the cursor stay
        // in place.
        click(Form30, "Button3");
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Удаление"));
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_db->count(QStringLiteral("from cmn_department.department")), before);
        QCOMPARE(deps().recNo(), recNo);
        QCOMPARE(deps().field(QStringLiteral("s_caption")).asString(), caption);
    }

    void deleteOfAnUnusedDepartment() {
        // Inserts a department with nothing attached to it. The list is reopened so it shows the
        // new row.
        m_db->exec(
            QStringLiteral("insert into cmn_department.department(s_caption, id_parent, type, "
                           "s_type) values ('Яяя временный', 0, -1, '')"));
        reopen(deps());
        QVERIFY(deps().locate(QStringLiteral("s_caption"), QStringLiteral("Яяя временный")));
        click(Form30, "Button3");
        // Only the delete question shows; no error follows.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_db->count(QStringLiteral(
                     "from cmn_department.department where s_caption='Яяя временный'")),
                 0);
    }

    void searchFiltersTheDepartments() {
        // Lowercase "склад" keeps only the captions that start with Склад, so the search is a
        // prefix match that ignores case.
        control<QLineEdit>(Form30, "Edit1")->insert(QStringLiteral("склад"));
        QVERIFY(deps().recordCount() > 0);
        for (int r = 0; r < deps().recordCount(); ++r)
            QVERIFY(deps()
                        .text(r, deps().fieldIndex(QStringLiteral("s_caption")))
                        .startsWith(QStringLiteral("Склад")));
        control<QLineEdit>(Form30, "Edit1")->clear();
        // Clearing the search switches filtering off.
        QVERIFY(!deps().filtered());
    }

    // ---- roles ----

    void readOnlyListButtonsDoNothingAndArrowsMove() {
        const int before = m_db->count(QStringLiteral("from adm_role.roles"));
        roles().first();
        // On the read-only role list, add, edit and delete open no window, show no box and change
        // no row.
        for (const char* button : {"Button5", "Button2", "Button3"}) click(Form32, button);
        QCOMPARE(m_modals, 0);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_db->count(QStringLiteral("from adm_role.roles")), before);
        auto* search = control<QLineEdit>(Form32, "Edit1");
        // Up on the first record stays on record 1, and two Downs then reach record 3.
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(roles().recNo(), 1);
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(roles().recNo(), 3);
        // The search leaves the single role marketing.
        search->insert(QStringLiteral("Марк"));
        QCOMPARE(roles().recordCount(), 1);
        QCOMPARE(roles().field(QStringLiteral("s_name")).asString(), QStringLiteral("marketing"));
    }

    void addRole_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("yesno");
        QTest::newRow("active") << true << QStringLiteral("+");
        QTest::newRow("inactive") << false << QStringLiteral("-");
    }
    // Tag 0 adds; the activity starts today either way.
    void addRole() {
        QFETCH(bool, active);
        QFETCH(QString, yesno);
        // A stale Tag is set so the test shows that opening for add resets Tag to 0 itself.
        Form58->Tag = 5;  // whatever the last caller left
        bool prepared = false;
        fillAndSave(Form58, "Button5", [&](FormBase* e) {
            // An add opens with the active box ticked and both texts empty.
            prepared = e->Tag == 0 && activeBox()->isChecked() && text(e, "Edit1").isEmpty() &&
                       text(e, "Edit2").isEmpty();
            // The system name is stored trimmed, as o'neil.
            type(e, "Edit1", QStringLiteral(" o'neil "));
            type(e, "Edit2", QStringLiteral("Роль \"Д'Артаньян\""));
            activeBox()->setChecked(active);
        });
        click(Form35, "Button1");
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(prepared);
        QCOMPARE(roleValue(QStringLiteral("s_caption"), QStringLiteral("o''neil")),
                 QStringLiteral("Роль \"Д'Артаньян\""));
        // d_begin is today whether the role is saved active or not, and d_end stays empty.
        QCOMPARE(roleValue(QStringLiteral("d_begin"), QStringLiteral("o''neil")), today());
        QCOMPARE(roleValue(QStringLiteral("d_end"), QStringLiteral("o''neil")), QString());
        QVERIFY(roles().locate(QStringLiteral("s_name"), QStringLiteral("o'neil")));
        QCOMPARE(roles().field(QStringLiteral("yesno")).asString(), yesno);
    }

    void editRoleActivityDates_data() {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("dBegin");  // "today" for the day of the save
        QTest::addColumn<QString>("dEnd");
        QTest::addColumn<QString>("yesno");
        // Each row runs on a fresh database. Saving an active role again moves its start to today
        // and leaves no end.
        QTest::newRow("active unchanged restarts today") << "admin" << true << "today"
                                                         << ""
                                                         << "+";
        // Switching a role off keeps its start and ends it today.
        QTest::newRow("switched off keeps start, ends today") << "worker" << false << "2015-01-12"
                                                              << "today"
                                                              << "-";
        // Switching quality on starts it today and clears its end.
        QTest::newRow("switched on again clears the end") << "quality" << true << "today"
                                                          << ""
                                                          << "+";
        // quality, saved inactive again, keeps its start of 2016-03-01 and moves its end to today.
        QTest::newRow("inactive saved again moves the end") << "quality" << false << "2016-03-01"
                                                            << "today"
                                                            << "-";
    }
    void editRoleActivityDates() {
        QFETCH(QString, sName);
        QFETCH(bool, active);
        QFETCH(QString, dBegin);
        QFETCH(QString, dEnd);
        QFETCH(QString, yesno);
        QVERIFY(roles().locate(QStringLiteral("s_name"), sName));
        const int recNo = roles().recNo();
        const QString caption = roles().field(QStringLiteral("s_caption")).asString();
        const bool wasActive = roles().field(QStringLiteral("b_active")).asInteger() != 0;
        bool shown = false;
        fillAndSave(Form58, "Button5", [&](FormBase* e) {
            // The edit opening shows the stored name, caption and activity, with a Tag other than
            // 0.
            shown = e->Tag != 0 && text(e, "Edit1") == sName && text(e, "Edit2") == caption &&
                    activeBox()->isChecked() == wasActive;
            activeBox()->setChecked(active);
        });
        // Button2 on the editable role list edits the current role.
        click(Form35, "Button2");
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(shown);
        const QString t = today();
        QCOMPARE(roleValue(QStringLiteral("d_begin"), sName),
                 dBegin == QLatin1String("today") ? t : dBegin);
        QCOMPARE(roleValue(QStringLiteral("d_end"), sName),
                 dEnd == QLatin1String("today") ? t : dEnd);
        QCOMPARE(roleValue(QStringLiteral("s_caption"), sName), caption);
        QCOMPARE(roles().recNo(), recNo);
        QCOMPARE(roles().field(QStringLiteral("yesno")).asString(), yesno);
    }

    void roleEditorRefusesEmptyFields_data() {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("caption");
        // A system name of one blank and an empty caption are each refused.
        QTest::newRow("no system name") << " "
                                        << "Роль";
        QTest::newRow("no name") << "role"
                                 << "";
    }
    void roleEditorRefusesEmptyFields() {
        QFETCH(QString, sName);
        QFETCH(QString, caption);
        const int before = m_db->count(QStringLiteral("from adm_role.roles"));
        fillAndSave(Form58, "Button5", [&](FormBase* e) {
            type(e, "Edit1", sName);
            type(e, "Edit2", caption);
        });
        click(Form35, "Button1");
        QVERIFY(Form58->result() != QDialog::Accepted);  // the editor stayed open
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(m_db->count(QStringLiteral("from adm_role.roles")), before);
    }
};

QTEST_MAIN(TestDepartments)
#include "tst_departments.moc"
