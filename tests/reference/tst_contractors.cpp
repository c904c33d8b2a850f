// The contractor list and its editor, and the kinds of nomenclature with the item list of a kind.
#include <QCheckBox>
#include <QtTest>

#include "app/forms.h"
#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "reference/nomenclature.h"
#include "ui/DbLookupCombo.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

// Drives the contractor list, the contractor editor, the list of nomenclature kinds and the kind
// editor through their real windows, on a database made fresh before each test and dropped after
// it. Each test usually fills an editor inside a callback given to fillAndSave, clicks the list
// button that shows that editor, and then checks three things: the table rows, the shared datasets
// of DataModule6, and the message boxes gathered in m_boxes. The jur_person and nomenclature
// datasets are shared between windows and survive from test to test. For that reason init reopens
// both unfiltered, with the standard contractor SQL, and cleanup closes them before the database
// is dropped.
class TestContractors : public WindowTest {
    Q_OBJECT

    Dataset& jp() { return DataModule6->jur_person; }
    // The nomenclature dataset holds the kinds; the kind tests locate rows in it by s_caption.
    Dataset& kinds() { return DataModule6->nomenclature; }
    // CheckBox1 on the contractor list is the "Заявки" switch, which replaces the list's SQL while
    // it is checked.
    static QCheckBox* requestsBox() { return control<QCheckBox>(Form34, "CheckBox1"); }
    // The contractor editor gets these texts and "Записать".
    void fillContractor(QString shortName, QString fullName, QString inn, QString ogrn,
                        QString* shownFullName = nullptr) {
        fillAndSave(Form14, "Button5", [=](FormBase* w) {
            // The full name is read before anything is typed. An edit therefore shows the stored
            // full name of the current record, and an add shows an empty text.
            if (shownFullName) *shownFullName = text(w, "Edit1");
            type(w, "Edit2", shortName);
            type(w, "Edit1", fullName);
            type(w, "Edit3", inn);
            type(w, "Edit4", ogrn);
        });
    }

private slots:
    // The windows are created once and kept for every test. Form3 and Form7 are needed because the
    // kinds grid opens the item list, and that list's "Добавить" opens the item editor.
    void initTestCase() {
        installSeams();
        Form34 = new TForm34;
        Form14 = new TForm14;
        Form28 = new TForm28;
        Form29 = new TForm29;
        Form3 = new TForm3;
        Form7 = new TForm7;
    }

    void init() {
        freshDatabase();
        Form34->openForWork();
        // Clears the search left by an earlier test so it cannot narrow the list.
        control<QLineEdit>(Form34, "Edit1")->clear();
        jp().close();
        // The "Заявки" switch swaps the SQL, so the all-contractors text is put back before each
        // test.
        jp().setSql(TDataModule6::jurPersonSql);
        jp().setFiltered(false);
        jp().open();
        kinds().close();
        kinds().setFiltered(false);
        kinds().open();
    }
    void cleanup() {
        // Both shared datasets are closed before dropDatabase, so the next init opens them on the
        // new database.
        jp().close();
        kinds().close();
        dropDatabase();
    }

    // Any part of the short name finds the contractor; a quote neither breaks nor widens.
    void searchContainsAndSurvivesQuotes() {
        // The SQL literal doubles each single quote, so the stored short name is Завод O'Hara. The
        // seeded eight rows become nine.
        m_db->exec(
            QStringLiteral("insert into cmn_contractor.jur_person(s_caption, s_full_caption) "
                           "values ('Завод O''Hara', 'ЗАО \"O''Hara\"')"));
        jp().close();
        jp().open();
        // Lowercase "комплект" finds СтройКомплект, so the search ignores case and matches inside
        // the name.
        type(Form34, "Edit1", QStringLiteral("комплект"));
        QCOMPARE(column(jp(), "s_caption"), QStringList{QStringLiteral("СтройКомплект")});
        // "'Ha" matches only the inserted row, so the quote is searched as plain text.
        type(Form34, "Edit1", QStringLiteral("'Ha"));
        QCOMPARE(column(jp(), "s_caption"), QStringList{QStringLiteral("Завод O'Hara")});
        // This text matches nothing instead of every row, and raises no message box.
        type(Form34, "Edit1", QStringLiteral("' or 'a'='a"));
        QCOMPARE(jp().recordCount(), 0);
        QVERIFY(m_boxes.isEmpty());
        control<QLineEdit>(Form34, "Edit1")->clear();
        // With the search cleared, all nine rows show again: the eight seeded ones plus the
        // inserted one.
        QCOMPARE(jp().recordCount(), 9);
    }

    // "Заявки" lists the suppliers of purchase documents by id; unchecking lists all by short
    // name; closing the list puts the all-contractors text back without opening it.
    void requestsSwitchAndSqlPutBackOnClose() {
        requestsBox()->setChecked(true);
        // Only contractors 4 and 5 are suppliers of purchase documents in the seeded data.
        QCOMPARE(column(jp(), "id"), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
        requestsBox()->setChecked(false);
        // Unchecking gives back all eight rows in short-name order; Вентмонтаж comes first.
        QCOMPARE(jp().recordCount(), 8);
        QCOMPARE(jp().text(0, jp().fieldIndex(QStringLiteral("s_caption"))),
                 QStringLiteral("Вентмонтаж"));

        requestsBox()->setChecked(true);
        // The box is checked again first, so closing must both restore the SQL and uncheck the
        // box.
        click(Form34, "Button4");
        QCOMPARE(jp().sql(), TDataModule6::jurPersonSql);
        QVERIFY(!requestsBox()->isChecked());
        jp().close();
        QVERIFY(!jp().isOpen());
        // Rejecting the window must not open the dataset again.
        Form34->reject();
        QVERIFY(!jp().isOpen());
        QVERIFY(m_boxes.isEmpty());
    }

    void editorStoresTextsExactly_data() {
        QTest::addColumn<int>("tag");
        // Tag 1 adds through Button1; tag 0 edits the current record, id 3, through Button2.
        QTest::newRow("add") << 1;
        QTest::newRow("edit") << 0;
    }
    // Texts are stored as typed: quotes, a backslash, blanks around the full name.
    void editorStoresTextsExactly() {
        QFETCH(int, tag);
        const QString shortName = QStringLiteral("O'Neil \\ \"Сталь\"");
        const QString fullName = QStringLiteral("  ООО \"O'Neil\" \\ сталь  ");
        QVERIFY(jp().locate(QStringLiteral("id"), 3));
        QString shownFullName;
        // The INN also holds a quote. The add row is found by that INN because the add test has no
        // id to search by.
        fillContractor(shortName, fullName, QStringLiteral("12'3"), QStringLiteral("45"),
                       &shownFullName);
        click(Form34, tag == 1 ? "Button1" : "Button2");
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(shownFullName, tag == 1 ? QString() : QStringLiteral("ООО \"Вентмонтаж\""));
        // In SQL the INN 12'3 is written with the quote doubled.
        const QString where = tag == 1 ? QStringLiteral("s_inn='12''3'") : QStringLiteral("id=3");
        QCOMPARE(
            m_db->scalar(QStringLiteral("select s_caption from cmn_contractor.jur_person where ") +
                         where),
            shortName);
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select s_full_caption from cmn_contractor.jur_person where ") +
                     where),
                 fullName);
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select s_ogrn from cmn_contractor.jur_person where ") + where),
                 QStringLiteral("45"));
        QCOMPARE(m_db->count(QStringLiteral("from cmn_contractor.jur_person")), tag == 1 ? 9 : 8);
        // Both the table and the list hold nine rows after an add and eight after an edit.
        QCOMPARE(jp().recordCount(), tag == 1 ? 9 : 8);  // the list was reopened
    }

    void blankFullNameIsRefused() {
        // A full name made only of blanks counts as empty and is refused.
        fillContractor(QStringLiteral("Кратко"), QStringLiteral("   "), QString(), QString());
        click(Form34, "Button1");
        QVERIFY(Form14->result() != QDialog::Accepted);  // the editor stayed open
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(m_db->count(QStringLiteral("from cmn_contractor.jur_person")), 8);
    }

    // A customer of production requests cannot go; the list stays as it was.
    void deleteRefusedByTheDatabaseChangesNothing() {
        QVERIFY(jp().locate(QStringLiteral("id"), 1));
        const int recNo = jp().recNo();
        click(Form34, "Button3");
        // The first box is the question "Удалить строку?", which defaults to No. The second box,
        // captioned Ошибка, shows that the delete went past the question and the database refused
        // it.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Удалить строку?"));
        QVERIFY(m_boxes[0].defaultNo);
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_db->count(QStringLiteral("from cmn_contractor.jur_person")), 8);
        QCOMPARE(jp().recordCount(), 8);
        // A refused delete leaves the cursor on the same record number.
        QCOMPARE(jp().recNo(), recNo);
    }

    // A header caller registers its hand-back; an unregistered number leaves the list open,
    // an empty list closes without handing anything back.
    void pickHandsBackThroughTheRegistration() {
        // 77 and "прежний" are sentinels. They show whether anything was handed back.
        int idJurPerson = 77;
        QLineEdit box;
        box.setText(QStringLiteral("прежний"));
        // Caller 43 gets a callback that writes the chosen id into idJurPerson and a caption into
        // the line edit.
        TForm34::registerPick(43, TForm34::intoHeader(idJurPerson, &box));

        Form34->pickFor(42);
        // Caller 42 has no registration, so Button2 does nothing and the preset result -1 stays.
        Form34->setResult(-1);
        click(Form34, "Button2");
        QCOMPARE(Form34->result(), -1);

        Form34->pickFor(43);
        QVERIFY(jp().locate(QStringLiteral("id"), 7));
        click(Form34, "Button2");
        QCOMPARE(Form34->result(), int(QDialog::Accepted));
        // With record 7 current, its id and caption reach the caller and the window is accepted.
        QCOMPARE(idJurPerson, 7);
        QCOMPARE(box.text(), QStringLiteral("ИП Корнилов Сергей Петрович"));

        idJurPerson = 77;
        box.setText(QStringLiteral("прежний"));
        // The search empties the list. Button2 still accepts the window, but the sentinels stay as
        // they were.
        type(Form34, "Edit1", QStringLiteral("нет такого"));
        QCOMPARE(jp().recordCount(), 0);
        Form34->setResult(-1);
        click(Form34, "Button2");
        QCOMPARE(Form34->result(), int(QDialog::Accepted));
        QCOMPARE(idJurPerson, 77);
        QCOMPARE(box.text(), QStringLiteral("прежний"));
        // Removes the registration so that caller 43 does nothing in later tests.
        TForm34::registerPick(43, nullptr);
        Form34->openForWork();
    }

    // The items of a kind: exactly that kind's items, "Добавить" preset to the kind, and the
    // shared dataset left unfiltered afterwards.
    void itemListOfAKind() {
        QVERIFY(kinds().locate(QStringLiteral("s_caption"), QStringLiteral("Лотки")));
        const qint64 id = kinds().field(QStringLiteral("id")).asInteger();
        QStringList shown;
        QList<qint64> offered;  // the keys of the item editor's lookup boxes on "Добавить"
        // Every modal window passes through this callback. In the item list it records the shown
        // ids, marks any item of another kind as "foreign", and clicks "Добавить". In the item
        // editor it collects the keys of all lookup boxes. Returning Rejected closes each window
        // without saving.
        m_drive = [&](FormBase* w) {
            if (w == Form3) {
                Dataset& items = DataModule6->inventory_items;
                for (int r = 0; r < items.recordCount(); ++r)
                    shown << items.text(r, items.fieldIndex(QStringLiteral("id")));
                for (int r = 0; r < items.recordCount(); ++r)
                    if (items.integer(r, items.fieldIndex(QStringLiteral("id_nom"))) != id)
                        shown << QStringLiteral("foreign");
                click(w, "Button1");
            } else if (w == Form7) {
                for (const DbLookupCombo* box : w->findChildren<DbLookupCombo*>())
                    offered << box->keyValue().toLongLong();
            }
            return int(QDialog::Rejected);
        };
        // The cell button on the kinds grid opens the item list for the current kind, Лотки.
        emit control<DbGrid>(Form28, "DBGridEh1")->cellButtonClicked(QString());
        // If the check fails, the message gives how many keys were offered.
        QVERIFY2(offered.contains(id), qPrintable(QString::number(offered.size())));
        QCOMPARE(
            shown.size(),
            m_db->count(QStringLiteral("from cmn_inventory_items.inventory_items where id_nom=") +
                        QString::number(id)));
        QVERIFY(!shown.isEmpty());
        QVERIFY(!shown.contains(QStringLiteral("foreign")));
        Dataset& items = DataModule6->inventory_items;
        // Afterwards the item dataset is closed, with no filter text and filtering off.
        QVERIFY(!items.isOpen());
        QVERIFY(!items.filtered());
        QVERIFY(items.filter().isEmpty());
    }

    void kindEditorSavesTheDepartment_data() {
        // Tag 1 adds through Button5 and tag 0 edits through Button2. An invalid department means
        // none is chosen, and stored is the expected id_department.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QVariant>("department");
        QTest::addColumn<int>("stored");
        QTest::newRow("add without department") << 1 << QVariant() << 0;
        QTest::newRow("add to a warehouse") << 1 << QVariant(11) << 11;
        // The edit row changes Упаковка, which shows Склад сырья as its department.
        QTest::newRow("edit, department taken away") << 0 << QVariant() << 0;
    }
    // A kind saved without a department gets the "none" department and stays listed.
    void kindEditorSavesTheDepartment() {
        QFETCH(int, tag);
        QFETCH(QVariant, department);
        QFETCH(int, stored);
        // The name is typed with outer blanks. The query and the locate use the trimmed text, so
        // the blanks are dropped on save.
        const QString name = QStringLiteral(" Тара 'О\"Брайен' ");
        QVERIFY(kinds().locate(QStringLiteral("s_caption"), QStringLiteral("Упаковка")));
        QString shownDepartment;
        fillAndSave(Form29, "Button1", [&](FormBase* w) {
            auto* box = control<DbLookupCombo>(w, "p_department");
            shownDepartment = box->currentText();
            type(w, "Edit1", name);
            box->setKeyValue(department);
        });
        click(Form28, tag == 1 ? "Button5" : "Button2");
        QVERIFY(m_boxes.isEmpty());
        if (tag == 0) QCOMPARE(shownDepartment, QStringLiteral("Склад сырья"));
        // A kind saved without a department is stored with id_department 0.
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select id_department from cmn_inventory_items.nomenclature "
                                    "where s_caption='Тара ''О\"Брайен'''")),
                 QString::number(stored));
        QVERIFY(kinds().locate(QStringLiteral("s_caption"), name.trimmed()));
        // After saving, the editor has closed its department lookup dataset.
        QVERIFY(!control<Dataset>(Form29, "cb_department")->isOpen());
    }
};

QTEST_MAIN(TestContractors)
#include "tst_contractors.moc"
