// The employees list with the person editor, and the staff positions with theirs.
#include <QtTest>

#include "app/forms.h"
#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/persons.h"
#include "reference/positions.h"
#include "ui/DbLookupCombo.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

// Exercises the employee list (Form5) with its person editor (Form2), and the staff-position list
// (Form26) with its editor (Form27), through clicks, typing and callbacks, checking the rows in
// cmn_contractor.person and hrms_staffpos.staffpos afterwards. For each test init gives a fresh
// database, empty visible search boxes on both lists and both datasets reopened unfiltered, and
// cleanup closes them and drops the database. Editors are filled by fillAndSave callbacks, which
// run only once a later click opens the modal editor. Picking goes through TForm5::registerPick
// handlers keyed by caller number, and each test that registers one removes it again with nullptr.
class TestPersons : public WindowTest {
    Q_OBJECT

    Dataset& workers() { return DataModule6->workers; }
    Dataset& positions() { return DataModule6->staffpos; }
    // Fills the person editor and presses "Записать"; the keys are staffpos, department, role.
    void fillPerson(QString f, QString i, QString o, int p, int d, int r) {
        // The lambda copies its arguments because it runs after fillPerson has returned, when the
        // caller's click opens the editor. Capturing by reference would leave it pointing at dead
        // parameters.
        fillAndSave(Form2, "Button1", [=](FormBase* w) {
            type(w, "Edit1", f);
            type(w, "Edit2", i);
            type(w, "Edit3", o);
            control<DbLookupCombo>(w, "LCB_staffpos")->setKeyValue(p);
            control<DbLookupCombo>(w, "LCB_department")->setKeyValue(d);
            // A role key of -1 leaves no role chosen, which is how one of the refused cases is
            // made.
            control<DbLookupCombo>(w, "LCB_roles")->setKeyValue(r);
        });
    }

private slots:
    void initTestCase() {
        installSeams();
        Form5 = new TForm5;
        Form2 = new TForm2;
        Form26 = new TForm26;
        Form27 = new TForm27;
    }

    void init() {
        freshDatabase();
        // The casts give the initializer list one element type. Each list's search box is shown
        // and emptied so that no filter survives from the last test.
        for (ListForm* f : {static_cast<ListForm*>(Form5), static_cast<ListForm*>(Form26)}) {
            f->openForWork();
            control<QLineEdit>(f, "Edit1")->show();
            control<QLineEdit>(f, "Edit1")->clear();
        }
        for (Dataset* ds : {&workers(), &positions()}) {
            ds->close();
            ds->setFiltered(false);
            ds->open();
        }
    }
    void cleanup() {
        Form5->hide();
        workers().close();
        positions().close();
        dropDatabase();
    }

    void newPersonFullName_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("plain") << "Иванов"
                               << "Пётр"
                               << "Ильич"
                               << "Иванов Пётр Ильич";
        // Each part is trimmed on its own and joined with single blanks, while a blank inside a
        // part is kept.
        QTest::newRow("blanks around") << "  Иванов "
                                       << "\tПётр  "
                                       << " Ильич  "
                                       << "Иванов Пётр Ильич";
        QTest::newRow("blank inside a part kept") << "Римский-Корсаков"
                                                  << "Анна Мария"
                                                  << " Ильинична"
                                                  << "Римский-Корсаков Анна Мария Ильинична";
        // Quotes, a backslash and a comment marker must be stored verbatim, not cut or escaped
        // twice.
        QTest::newRow("quotes and backslash") << "O'Neil"
                                              << "\"Джо\""
                                              << "\\Ли;--"
                                              << "O'Neil \"Джо\" \\Ли;--";
    }
    void newPersonFullName() {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, patronymic);
        QFETCH(QString, fullName);
        // Staffpos 9, department 5 and role 6 are checked below as stored keys.
        fillPerson(surname, name, patronymic, 9, 5, 6);
        click(Form5, "Button1");
        // m_boxes[0] is read only when a box exists, so a passing run never indexes an empty list.
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes[0].text));
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Заведение данных нового работника"));
        // The newest person is the one with the highest id.
        const QString where = QStringLiteral(
            "from cmn_contractor.person where id=(select max(id) from cmn_contractor.person)");
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption ") + where), fullName);
        // The three parts are stored trimmed in their own columns, and the check joins them with
        // "|" the same way.
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select s_second_name||'|'||s_first_name||'|'||s_third_name ") +
                     where),
                 surname.trimmed() + '|' + name.trimmed() + '|' + patronymic.trimmed());
        QCOMPARE(
            m_db->scalar(QStringLiteral("select id_staffpos||' '||id_department||' '||id_role ") +
                         where),
            QStringLiteral("9 5 6"));
        // The database's default makes the new person an employee, so the list shows it.
        QVERIFY(column(workers(), "s_caption").contains(fullName));
        // The editor's lookup datasets must be closed again once it is gone.
        for (const char* lookup : {"staffpos", "roles", "department"})
            QVERIFY2(!control<Dataset>(Form2, lookup)->isOpen(), lookup);
    }

    void incompletePersonIsRefused_data() {
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<int>("role");
        QTest::newRow("blank patronymic") << "   " << 6;
        QTest::newRow("no role chosen") << "Ильич" << -1;
    }
    void incompletePersonIsRefused() {
        QFETCH(QString, patronymic);
        QFETCH(int, role);
        const int before = m_db->count(QStringLiteral("from cmn_contractor.person"));
        fillPerson(QStringLiteral("Иванов"), QStringLiteral("Пётр"), patronymic, 9, 5, role);
        click(Form5, "Button1");
        // The editor stayed open, so its result never became Accepted.
        QVERIFY(Form2->result() != QDialog::Accepted);  // the editor stayed open
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(m_db->count(QStringLiteral("from cmn_contractor.person")), before);
    }

    // The editor gets the trimmed parts and the keys of the current person; the list comes
    // back on the same record number although the renamed person moved in the order.
    void editLoadsThePersonAndKeepsThePlace() {
        QVERIFY(workers().locate(QStringLiteral("s_caption"),
                                 QStringLiteral("Громов Виктор Павлович")));
        const int recNo = workers().recNo();
        QString seen;
        fillAndSave(Form2, "Button1", [&](FormBase* w) {
            // Everything the editor shows on opening is joined with "|", to be compared in one
            // check after the modal returns.
            seen = QStringList{w->windowTitle(),
                               text(w, "Edit1"),
                               text(w, "Edit2"),
                               text(w, "Edit3"),
                               control<DbLookupCombo>(w, "LCB_staffpos")->currentText(),
                               control<DbLookupCombo>(w, "LCB_department")->currentText(),
                               control<DbLookupCombo>(w, "LCB_roles")->currentText(),
                               QString::number(Form2->personId())}
                       .join('|');
            // The new surname sorts later, so the person moves in the list's order, and the role
            // changes to key 8.
            type(w, "Edit1", QStringLiteral("Яковлев"));
            control<DbLookupCombo>(w, "LCB_roles")->setKeyValue(8);
        });
        click(Form5, "Button2");
        QCOMPARE(seen,
                 QStringLiteral(
                     "Изменение данных работника|Громов|Виктор|Павлович|Директор|Администрация|"
                     "Администратор|1"));
        QVERIFY(m_boxes.isEmpty());
        // Only the caption and role change; s_code keeps its value.
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption||'|'||id_role||'|'||s_code from "
                                             "cmn_contractor.person where id=1")),
                 QStringLiteral("Яковлев Виктор Павлович|8|1"));
        // The list is back on the record number it had, even though that number now holds another
        // person.
        QCOMPARE(workers().recNo(), recNo);
    }

    void searchByNameOrPosition_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("start of the name") << "Мор" << QStringList{"Морозов Сергей Петрович"};
        QTest::newRow("start of the position")
            << "Мал" << QStringList{"Никитин Максим Александрович", "Орлова Елена Валерьевна"};
        QTest::newRow("inside the name does not match") << "озов" << QStringList{};
        QTest::newRow("quote neither breaks nor widens") << "' or 'a'='a" << QStringList{};
    }
    void searchByNameOrPosition() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        const int all = workers().recordCount();
        type(Form5, "Edit1", typed);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(column(workers(), "s_caption"), found);
        // Clearing the box from code must lift the filter as typing does.
        control<QLineEdit>(Form5, "Edit1")->clear();
        QCOMPARE(workers().recordCount(), all);
    }

    void deletePerson() {
        // The new surname sorts last, so the inserted person becomes the last record.
        m_db->exec(QStringLiteral(
            "insert into cmn_contractor.person(s_caption, id_staffpos, id_department, id_role) "
            "values ('Яшин Лишний Лишнего', 9, 5, 6)"));
        workers().close();
        workers().open();
        workers().last();
        const int last = workers().recNo();
        click(Form5, "Button3");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Удаление"));
        QCOMPARE(m_boxes[0].text, QStringLiteral("Удалить работника?"));
        // The question defaults to No, so Enter alone does not delete.
        QVERIFY(m_boxes[0].defaultNo);
        QCOMPARE(
            m_db->count(QStringLiteral("from cmn_contractor.person where s_caption like 'Яшин%'")),
            0);
        // After the delete the list stands on the new last row, one before the old last.
        QCOMPARE(workers().recNo(), last - 1);
    }

    // Person 8 has work records, position 8 is held by people: the database refuses.
    void deleteRefusedByTheDatabase_data() {
        QTest::addColumn<bool>("person");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::newRow("person with work records") << true << "Фёдоров Алексей Иванович"
                                                  << "cmn_contractor.person";
        QTest::newRow("position held") << false << "Резчик металла"
                                       << "hrms_staffpos.staffpos";
    }
    void deleteRefusedByTheDatabase() {
        QFETCH(bool, person);
        QFETCH(QString, caption);
        QFETCH(QString, table);
        // One test body serves both lists. The dataset and form are chosen by the data row.
        Dataset& list = person ? workers() : positions();
        QVERIFY(list.locate(QStringLiteral("s_caption"), caption));
        const int recNo = list.recNo();
        const int before = m_db->count(QStringLiteral("from ") + table);
        // The cast gives the conditional one type so that either form can be clicked.
        click(person ? static_cast<QObject*>(Form5) : Form26, "Button3");
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Ошибка"));
        // The server's message may be in English or Russian, so either wording of the key
        // violation passes.
        QVERIFY2(m_boxes[1].text.contains(QStringLiteral("foreign key")) ||
                     m_boxes[1].text.contains(QStringLiteral("внешн")),
                 qPrintable(m_boxes[1].text));
        QCOMPARE(m_db->count(QStringLiteral("from ") + table), before);
        // A refused delete must leave the list on the same record.
        QCOMPARE(list.recNo(), recNo);
        // The connection is still usable after the failed transaction.
        list.close();
        list.open();
        QVERIFY(list.locate(QStringLiteral("s_caption"), caption));
    }

    void pickHandsBackToTheCaller() {
        // The caller's id and text start with values of their own, so that leaving without a
        // choice can be seen to change neither.
        int idPerson = 3;
        QLineEdit edit;
        edit.setText(QStringLiteral("прежний"));
        // Caller 43 gets a handler that writes the chosen person's id and caption into these two.
        TForm5::registerPick(43, TForm5::headerHandBack(&idPerson, &edit));
        Form5->show();  // activation
        // picked is set to 1 first, so that its reset to 0 by the choice below is visible.
        Form5->picked = 1;
        Form5->pickFor(43);
        // In pick mode Button2 reads "Выбрать".
        QCOMPARE(control<QPushButton>(Form5, "Button2")->text(), QStringLiteral("Выбрать"));
        // Button4 leaves the list without choosing.
        click(Form5, "Button4");
        QCOMPARE(idPerson, 3);
        QCOMPARE(edit.text(), QStringLiteral("прежний"));

        QVERIFY(workers().locate(QStringLiteral("s_caption"),
                                 QStringLiteral("Орлова Елена Валерьевна")));
        // Choosing the person with id 13 accepts the list and hands back both the id and the full
        // name.
        click(Form5, "Button2");
        QCOMPARE(Form5->result(), int(QDialog::Accepted));
        QCOMPARE(idPerson, 13);
        QCOMPARE(edit.text(), QStringLiteral("Орлова Елена Валерьевна"));
        QCOMPARE(Form5->picked, 0);  // only the work record is told

        // A caller number nobody serves leaves the list open and the caller untouched.
        Form5->pickFor(44);
        // The result is reset to 0, so a wrongly accepted list would show.
        Form5->setResult(0);
        workers().first();
        click(Form5, "Button2");
        QCOMPARE(Form5->result(), 0);
        QCOMPARE(idPerson, 13);
        // Unregistering keeps the handler, which points at this test's locals, from outliving
        // them.
        TForm5::registerPick(43, nullptr);
    }

    // The employee list from the menu after a pick is for ordinary work again: adding,
    // deleting, and "Изменить" rather than "Выбрать".
    void menuListAfterAPick() {
        // The list is left in pick mode for caller 43, which the menu must undo.
        Form5->pickFor(43);
        bool addHidden = true, deleteHidden = true;
        QString caption;
        // The editor is not wanted here. The callback only samples the buttons and rejects.
        m_drive = [&](FormBase* w) {
            addHidden = control<QPushButton>(w, "Button1")->isHidden();
            deleteHidden = control<QPushButton>(w, "Button3")->isHidden();
            caption = control<QPushButton>(w, "Button2")->text();
            return int(QDialog::Rejected);
        };
        Form5->showFromMenu();
        QVERIFY(!addHidden);
        QVERIFY(!deleteHidden);
        QCOMPARE(caption, QStringLiteral("Изменить"));
        QCOMPARE(Form5->Tag, 0);
    }

    // Mode 11 tells the work record through `picked` whether its worker changed; an empty list
    // just closes.
    void pickForTheWorkRecordSetsPicked() {
        int mainWorker = 13;
        // The handler returns true only when the worker differs from the current main one, and
        // then takes it as the new main one.
        TForm5::registerPick(11, [&](const Dataset& w) {
            const int id = int(w.field(QStringLiteral("id")).asInteger());
            if (id == mainWorker) return false;
            mainWorker = id;
            return true;
        });
        Form5->pickFor(11);
        QVERIFY(workers().locate(QStringLiteral("s_caption"),
                                 QStringLiteral("Орлова Елена Валерьевна")));
        // That person's id is 13, the same as mainWorker, so the handler returns false and picked
        // is 0.
        click(Form5, "Button2");
        QCOMPARE(Form5->picked, 0);
        QVERIFY(workers().locate(QStringLiteral("s_caption"),
                                 QStringLiteral("Морозов Сергей Петрович")));
        // This person's id is 10, so the handler returns true, picked becomes 1 and mainWorker 10.
        click(Form5, "Button2");
        QCOMPARE(Form5->picked, 1);
        QCOMPARE(mainWorker, 10);
        // The filter leaves no rows. Button2 must still accept the list, with picked 0 and
        // mainWorker still 10.
        type(Form5, "Edit1", QStringLiteral("Нет такого"));
        Form5->setResult(0);
        click(Form5, "Button2");
        QCOMPARE(Form5->result(), int(QDialog::Accepted));
        QCOMPARE(Form5->picked, 0);
        QCOMPARE(mainWorker, 10);
        TForm5::registerPick(11, nullptr);
    }

    // Without a department the position gets 0 and stays listed through the placeholder row.
    void positionWithoutDepartmentStaysListed() {
        // The department key is cleared before the editor opens, so the new position has none.
        control<DbLookupCombo>(Form27, "p_department")->setKeyValue(QVariant());
        fillAndSave(Form27, "Button1", [](FormBase* w) {
            // Both fields are trimmed, and the apostrophe and quotes are kept as typed.
            type(w, "Edit1", QStringLiteral("  Уборщица O'Hara "));
            type(w, "Edit2", QStringLiteral(" по \"графику\" "));
        });
        click(Form26, "Button1");
        QVERIFY(m_boxes.isEmpty());
        // The SQL doubles the apostrophe of the stored caption to match it.
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select s_description||'|'||id_department from hrms_staffpos.staffpos "
                     "where s_caption='Уборщица O''Hara'")),
                 QStringLiteral("по \"графику\"|0"));
        QVERIFY(positions().locate(QStringLiteral("s_caption"), QStringLiteral("Уборщица O'Hara")));
        // The placeholder department row gives an empty department caption.
        QCOMPARE(positions().field(QStringLiteral("s_dep")).asString(), QString());
        // The search still finds the position, so the row without a department stays in the
        // filtered list too.
        type(Form26, "Edit1", QStringLiteral("Убор"));
        QCOMPARE(column(positions(), "s_caption"), QStringList{QStringLiteral("Уборщица O'Hara")});
    }

    void editPositionKeepsThePlace() {
        QVERIFY(positions().locate(QStringLiteral("s_caption"), QStringLiteral("Гибщик")));
        const int recNo = positions().recNo();
        QString shown;
        fillAndSave(Form27, "Button1", [&](FormBase* w) {
            auto* department = control<DbLookupCombo>(w, "p_department");
            // The editor must open with the position's caption and department shown.
            shown = text(w, "Edit1") + '|' + department->currentText();
            type(w, "Edit1", QStringLiteral("Ящик-гибщик"));
            // The new department key is 7, and the check reads the row by its id.
            department->setKeyValue(7);
        });
        click(Form26, "Button2");
        QCOMPARE(shown, QStringLiteral("Гибщик|Заготовительный цех"));
        QCOMPARE(
            m_db->scalar(QStringLiteral(
                "select s_caption||'|'||id_department from hrms_staffpos.staffpos where id=9")),
            QStringLiteral("Ящик-гибщик|7"));
        QCOMPARE(positions().recNo(), recNo);
        // The editor's department lookup must be closed once it is gone.
        QVERIFY(!control<Dataset>(Form27, "cb_department")->isOpen());
    }
};

QTEST_MAIN(TestPersons)
#include "tst_persons.moc"
