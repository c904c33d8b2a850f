// The shared list behaviours, tried once on the list of operation types, its editor and the
// type picker of the operation editor.
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/operation_editor.h"
#include "reference/operations.h"
#include "ui/DbGrid.h"
#include "ui/FormBase.h"

// Drives the list of operation types (Form8), its editor (Form9) and the type picker of the
// operation editor (Form10) with simulated clicks and keys, then checks the list's dataset and the
// database. Every test starts from the state init builds: a fresh database, a visible and empty
// search box, and the list reopened unfiltered. cleanup drops that database again, so no filter,
// position or row carries over between tests. Modal windows are answered by callbacks the tests
// set, m_drive or the per-window m_on entries, and question boxes by m_answer. The message boxes
// that come up are checked through m_boxes.
class TestOperations : public WindowTest {
    Q_OBJECT

    static Dataset& list() { return DataModule6->operation_type; }
    static QLineEdit* searchBox() { return control<QLineEdit>(Form8, "Edit1"); }
    // The editor of types: the caption typed (past any key filter) and "Записать".
    static int typeCaption(FormBase* w, const QString& caption) {
        // Any other window is rejected untouched, so this callback can answer whatever modal
        // opens. The result is read after the click, so a refused save shows as a result other
        // than Accepted.
        if (w != Form9) return int(QDialog::Rejected);
        control<QLineEdit>(Form9, "Edit1")->setText(caption);
        click(Form9, "Button1");
        return Form9->result();
    }

private slots:
    void initTestCase() {
        installSeams();
        // The forms are built once for the whole run and reused, which is why init and cleanup
        // reset their state rather than recreate them.
        Form8 = new TForm8;
        Form9 = new TForm9;
        Form10 = new TForm10;
    }

    void init() {
        freshDatabase();
        Form8->openForWork();
        // The type picker hides the search box, so it is shown again for the tests that type into
        // it.
        searchBox()->show();
        searchBox()->clear();
        list().close();
        // Filtering is switched off while the dataset is closed, so the reopened list holds every
        // row whatever an earlier search left.
        list().setFiltered(false);
        list().open();
        Form8->show();
    }
    void cleanup() {
        Form8->hide();
        list().close();
        // The pick test opens the operations with a parameter, so that dataset is closed here too
        // before the database goes.
        DataModule6->operation.close();
        dropDatabase();
    }

    void searchFiltersAndClears() {
        const int all = list().recordCount();
        // Lower-case "св" must match captions starting with "Св", which makes the search
        // case-insensitive and anchored at the start.
        type(Form8, "Edit1", QStringLiteral("св"));
        QVERIFY(list().recordCount() > 0);
        for (const QString& c : column(list(), "s_caption"))
            QVERIFY2(c.startsWith(QStringLiteral("Св")), qPrintable(c));
        // Two Backspaces empty the box, and that must switch the filter off and bring back the
        // full count.
        QTest::keyClick(searchBox(), Qt::Key_Backspace);
        QTest::keyClick(searchBox(), Qt::Key_Backspace);
        QVERIFY(!list().filtered());
        QCOMPARE(list().recordCount(), all);
    }

    // A quote in the search box must neither break the list nor let every row through.
    void quoteInSearchNeitherBreaksNorWidens() {
        // The apostrophe is doubled inside the SQL literal, so the stored caption holds a single
        // quote.
        m_db->exec(QStringLiteral(
            "insert into mnf_operation.operation_type(s_caption) values ('O''Brien гибка')"));
        list().close();
        list().open();
        type(Form8, "Edit1", QStringLiteral("O'B"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(column(list(), "s_caption"), QStringList{QStringLiteral("O'Brien гибка")});
        // Quote-laden text must come through as plain text: no error box, and since no caption
        // starts with it, no rows.
        type(Form8, "Edit1", QStringLiteral("' or 'a'='a"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(list().recordCount(), 0);
    }

    void arrowsMoveTheListAndOtherKeysDoNothing() {
        // Typing and erasing "ab" leaves the box empty and the list unfiltered before the arrows
        // are tried.
        QTest::keyClicks(searchBox(), QStringLiteral("ab"));
        QTest::keyClick(searchBox(), Qt::Key_Backspace);
        QTest::keyClick(searchBox(), Qt::Key_Backspace);
        list().first();
        QTest::keyClick(searchBox(), Qt::Key_Up);
        // Up on the first record stays on record 1, and Down then moves to record 2. The grid's
        // row index is 0-based, so it follows to row 1.
        QCOMPARE(list().recNo(), 1);
        QTest::keyClick(searchBox(), Qt::Key_Down);
        QCOMPARE(list().recNo(), 2);
        QCOMPARE(control<DbGrid>(Form8, "DBGrid1")->currentIndex().row(), 1);
        searchBox()->setText(QStringLiteral("Рез"));
        searchBox()->setCursorPosition(3);
        // With the cursor at 3, Left and Home must be swallowed: the position stays 3.
        QTest::keyClick(searchBox(), Qt::Key_Left);
        QTest::keyClick(searchBox(), Qt::Key_Home);
        QCOMPARE(searchBox()->cursorPosition(), 3);
    }

    // After an edit the list stands on the same record number, even though the edited type
    // moved to the end of the alphabetical list.
    void editKeepsTheRecordNumber() {
        list().setRecNo(2);
        // The id is kept as text to build the SQL check, because the record number no longer
        // points at this row once it is re-sorted.
        const QString id = QString::number(list().field(QStringLiteral("id")).asInteger());
        m_drive = [](FormBase* w) {
            // The blanks around the caption must be trimmed, and the quotes, backslash and
            // apostrophe stored as they are.
            return typeCaption(w, QStringLiteral("  Яхтенная \"полировка\" \\ O'Neil  "));
        };
        click(Form8, "Button2");
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(list().recNo(), 2);
        QCOMPARE(m_db->scalar(QStringLiteral(
                                  "select s_caption from mnf_operation.operation_type where id=") +
                              id),
                 QStringLiteral("Яхтенная \"полировка\" \\ O'Neil"));
    }

    void emptyNameIsRefused() {
        const int before = m_db->count(QStringLiteral("from mnf_operation.operation_type"));
        bool stayedOpen = false;
        // Three blanks count as empty. The callback notes that the editor did not accept, then
        // rejects so that the modal returns.
        m_drive = [&](FormBase* w) {
            stayedOpen = typeCaption(w, QStringLiteral("   ")) != QDialog::Accepted;
            return int(QDialog::Rejected);
        };
        click(Form8, "Button1");
        QVERIFY(stayedOpen);
        // Exactly one box, the refusal, and the row count unchanged.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(m_db->count(QStringLiteral("from mnf_operation.operation_type")), before);
    }

    void deleteAsksAndKeepsThePlace() {
        // The caption is chosen to sort after every other, so the new row becomes the last record.
        m_db->exec(QStringLiteral(
            "insert into mnf_operation.operation_type(s_caption) values ('Яяя лишняя')"));
        list().close();
        list().open();
        list().last();
        const int last = list().recNo();
        m_answer = QMessageBox::No;
        click(Form8, "Button3");
        // After the No answer the count still equals the last record number, so nothing was
        // deleted.
        QCOMPARE(list().recordCount(), last);
        m_answer = QMessageBox::Yes;
        click(Form8, "Button3");
        // Both presses asked, so the second question is the second box.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Удаление"));
        QCOMPARE(m_boxes[1].text, QStringLiteral("Удалить строку?"));
        QCOMPARE(m_db->count(QStringLiteral(
                     "from mnf_operation.operation_type where s_caption='Яяя лишняя'")),
                 0);
        // Example: with 6 rows, last is 6 and after the delete the list stands on 5.
        QCOMPARE(list().recNo(), last - 1);  // the new last row
    }

    void deleteRefusedByTheDatabaseChangesNothing() {
        // "Покраска" is expected to be in use by operations, so the database refuses the delete.
        QVERIFY(list().locate(QStringLiteral("s_caption"), QStringLiteral("Покраска")));
        const int before = m_db->count(QStringLiteral("from mnf_operation.operation_type"));
        click(Form8, "Button3");
        // The first box is the delete question, the second the database error, whose text names
        // the referencing table.
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_boxes[1].text.contains(QStringLiteral("operation")),
                 qPrintable(m_boxes[1].text));
        QCOMPARE(m_db->count(QStringLiteral("from mnf_operation.operation_type")), before);
    }

    // The "..." of the operation editor: leaving the picker keeps the editor's type, a choice
    // replaces it and is what the editor stores.
    void typePickHandsBackAndExitLeavesTheCaller() {
        Dataset& ops = DataModule6->operation;
        ops.close();
        // Only the operations of process 1 are opened, and the first of them is the one edited.
        ops.setParam(QStringLiteral("id_proc_tech"), 1);
        ops.open();
        const QString id = QString::number(ops.field(QStringLiteral("id")).asInteger());
        const QString before = ops.field(QStringLiteral("s_type")).asString();
        // The starting type must differ from "Сварка", or the later check would not prove that the
        // pick replaced it.
        QVERIFY(before != QStringLiteral("Сварка"));
        Form10->openForEditing(ops, 401);
        driveByWindow();
        // First pick: leave the list with ButtonExit, after which the editor must still show its
        // former type.
        m_on[Form8] = acting([] { click(Form8, "ButtonExit"); });
        click(Form10, "Button4");
        QCOMPARE(text(Form10, "Edit2"), before);
        int picked = 0;
        // Second pick: stand on "Сварка" and press Button2, which in picker mode chooses and
        // accepts the list.
        m_on[Form8] = acting([&] {
            QVERIFY(list().locate(QStringLiteral("s_caption"), QStringLiteral("Сварка")));
            click(Form8, "Button2");
            picked = Form8->result();
        });
        click(Form10, "Button4");
        QCOMPARE(text(Form10, "Edit2"), QStringLiteral("Сварка"));
        QCOMPARE(picked, int(QDialog::Accepted));
        // Button3 stores the operation. The stored id_type must be the key of the picked type, not
        // its caption.
        click(Form10, "Button3");
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select id_type from mnf_operation.operation where id=") + id),
                 QStringLiteral("4"));
    }

    // The type picker hides the search box and takes the default from "Изменить"; the menu's
    // list afterwards is the ordinary one, whose "Изменить" opens the editor of the type.
    void menuListAfterATypePick_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("left without choosing") << false;
        QTest::newRow("type chosen") << true;
    }
    void menuListAfterATypePick() {
        QFETCH(bool, choose);
        driveByWindow();
        // The list is first used as a picker, left either way, before it is opened from the menu.
        m_on[Form8] = acting([choose] { click(Form8, choose ? "Button2" : "ButtonExit"); });
        click(Form10, "Button4");
        QVERIFY(m_shown.size() == 1 && m_shown.first() == Form8);

        QString caption;
        // The flags start true, so if the callback never runs the checks below fail.
        bool isDefault = true, searchHidden = true, addHidden = true, deleteHidden = true;
        // This runs when the menu shows the list. It samples the buttons and search box, then
        // edits "Сварка" so that the type editor opens.
        m_on[Form8] = acting([&] {
            caption = control<QPushButton>(Form8, "Button2")->text();
            isDefault = control<QPushButton>(Form8, "Button2")->isDefault();
            searchHidden = searchBox()->isHidden();
            addHidden = control<QPushButton>(Form8, "Button1")->isHidden();
            deleteHidden = control<QPushButton>(Form8, "Button3")->isHidden();
            QVERIFY(list().locate(QStringLiteral("s_caption"), QStringLiteral("Сварка")));
            click(Form8, "Button2");
        });
        QString edited;
        m_on[Form9] = acting([&] { edited = text(Form9, "Edit1"); });
        Form8->showFromMenu();
        QCOMPARE(caption, QStringLiteral("Изменить"));
        // "Изменить" must not stay the default button, or Enter in the search box would open the
        // editor.
        QVERIFY(!isDefault);
        QVERIFY(!searchHidden);
        QVERIFY(!addHidden && !deleteHidden);
        QVERIFY(m_shown.last() == Form9);
        QCOMPARE(Form9->Tag, 2);
        QCOMPARE(edited, QStringLiteral("Сварка"));
    }

    // The list of types and its editor open where the user left them, not in the middle of
    // the screen.
    void windowsStayWhereTheyWere_data() {
        QTest::addColumn<int>("window");
        QTest::newRow("Операции") << 8;
        QTest::newRow("Ведение оераций") << 9;
    }
    void windowsStayWhereTheyWere() {
        QFETCH(int, window);
        FormBase* w = window == 8 ? static_cast<FormBase*>(Form8) : Form9;
        w->hide();
        // Any point away from the centre works. After show the window must still be there and not
        // be re-centred.
        const QPoint left(7, 9);
        w->move(left);
        w->show();
        QCOMPARE(w->pos(), left);
        w->hide();
    }
};

QTEST_MAIN(TestOperations)
#include "tst_operations.moc"
