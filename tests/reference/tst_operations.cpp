// The shared list behaviours, tried once on the list of operation types, and its editor.
#include <QtTest>

#include "app/forms.h"
#include "app/ui/FormBase.h"
#include "app/ui/Messages.h"
#include "common/TestDb.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/operation_editor.h"
#include "reference/operations.h"

class TestOperations : public WindowTest {
    Q_OBJECT


    Dataset& list() { return DataModule6->operation_type; }
    QStringList captions() {
        QStringList out;
        for (int r = 0; r < list().recordCount(); ++r)
            out << list().text(r, list().fieldIndex(QStringLiteral("s_caption")));
        return out;
    }
    // Each change of the box is a keystroke for the search; the test's key events know no
    // Cyrillic, so the text is put in as a whole.
    void type(const QString& text) {
        Form8->Edit1->clear();
        Form8->Edit1->insert(text);
    }

private slots:
    void initTestCase() {
        installSeams();
        Form8 = new TForm8;
        Form9 = new TForm9;
        Form10 = new TForm10;
    }

    void init() {
        freshDatabase();
        Form8->enterNormalMode();
        Form8->Edit1->show();
        Form8->Edit1->clear();
        list().close();
        list().setFiltered(false);
        list().open();
        Form8->show();
    }
    void cleanup() {
        Form8->hide();
        list().close();
        dropDatabase();
    }

    void searchFiltersAndClears() {
        const int all = list().recordCount();
        type(QStringLiteral("св"));
        QVERIFY(list().recordCount() > 0);
        for (const QString& c : captions()) QVERIFY2(c.startsWith(QStringLiteral("Св")), qPrintable(c));
        QTest::keyClick(Form8->Edit1, Qt::Key_Backspace);
        QTest::keyClick(Form8->Edit1, Qt::Key_Backspace);
        QVERIFY(!list().filtered());
        QCOMPARE(list().recordCount(), all);
    }

    // A quote in the search box must neither break the list nor let every row through.
    void quoteInSearchNeitherBreaksNorWidens() {
        m_db->exec(QStringLiteral("insert into mnf_operation.operation_type(s_caption) values ('O''Brien гибка')"));
        list().close();
        list().open();
        type(QStringLiteral("O'B"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(captions(), QStringList{QStringLiteral("O'Brien гибка")});
        type(QStringLiteral("' or 'a'='a"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(list().recordCount(), 0);
    }

    void arrowsMoveTheListAndOtherKeysDoNothing() {
        QTest::keyClicks(Form8->Edit1, QStringLiteral("ab"));
        QTest::keyClick(Form8->Edit1, Qt::Key_Backspace);
        QTest::keyClick(Form8->Edit1, Qt::Key_Backspace);
        list().first();
        QTest::keyClick(Form8->Edit1, Qt::Key_Up);
        QCOMPARE(list().recNo(), 1);
        QTest::keyClick(Form8->Edit1, Qt::Key_Down);
        QCOMPARE(list().recNo(), 2);
        QCOMPARE(DBGridRow(), 1);
        Form8->Edit1->setText(QStringLiteral("Рез"));
        Form8->Edit1->setCursorPosition(3);
        QTest::keyClick(Form8->Edit1, Qt::Key_Left);
        QTest::keyClick(Form8->Edit1, Qt::Key_Home);
        QCOMPARE(Form8->Edit1->cursorPosition(), 3);
    }

    // After an edit the list stands on the same record number, even though the edited type
    // moved to the end of the alphabetical list.
    void editKeepsTheRecordNumber() {
        list().setRecNo(2);
        const QString id = QString::number(list().field(QStringLiteral("id")).asInteger());
        m_drive = [](FormBase* w) {
            auto* editor = qobject_cast<TForm9*>(w);
            if (!editor) return int(QDialog::Rejected);
            editor->Edit1->setText(QStringLiteral("  Яхтенная \"полировка\" \\ O'Neil  "));
            editor->Button1->click();
            return editor->result();
        };
        Form8->Button2->click();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(list().recNo(), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption from mnf_operation.operation_type where id=") + id),
                 QStringLiteral("Яхтенная \"полировка\" \\ O'Neil"));
    }

    void emptyNameIsRefused() {
        const int before = m_db->count(QStringLiteral("from mnf_operation.operation_type"));
        bool stayedOpen = false;
        m_drive = [&](FormBase* w) {
            auto* editor = qobject_cast<TForm9*>(w);
            editor->Edit1->setText(QStringLiteral("   "));
            editor->Button1->click();
            stayedOpen = editor->result() != QDialog::Accepted;
            return int(QDialog::Rejected);
        };
        Form8->Button1->click();
        QVERIFY(stayedOpen);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(m_db->count(QStringLiteral("from mnf_operation.operation_type")), before);
    }

    void deleteAsksAndKeepsThePlace() {
        m_db->exec(QStringLiteral("insert into mnf_operation.operation_type(s_caption) values ('Яяя лишняя')"));
        list().close();
        list().open();
        list().last();
        const int last = list().recNo();
        m_answer = QMessageBox::No;
        Form8->Button3->click();
        QCOMPARE(list().recordCount(), last);
        m_answer = QMessageBox::Yes;
        Form8->Button3->click();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Удаление"));
        QCOMPARE(m_boxes[1].text, QStringLiteral("Удалить строку?"));
        QCOMPARE(m_db->count(QStringLiteral("from mnf_operation.operation_type where s_caption='Яяя лишняя'")), 0);
        QCOMPARE(list().recNo(), last - 1);  // the new last row
    }

    void deleteRefusedByTheDatabaseChangesNothing() {
        QVERIFY(list().locate(QStringLiteral("s_caption"), QStringLiteral("Покраска")));
        const int before = m_db->count(QStringLiteral("from mnf_operation.operation_type"));
        Form8->Button3->click();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_boxes[1].text.contains(QStringLiteral("operation")), qPrintable(m_boxes[1].text));
        QCOMPARE(m_db->count(QStringLiteral("from mnf_operation.operation_type")), before);
    }

    void pickModeHandsBackAndExitLeavesTheCaller() {
        Form10->id_type = 77;
        Form10->Edit2->setText(QStringLiteral("прежняя"));
        Form8->enterPickMode(3);  // any caller number means the operation editor
        Form8->ButtonExit->click();
        QCOMPARE(Form10->id_type, 77);
        QCOMPARE(Form10->Edit2->text(), QStringLiteral("прежняя"));
        QVERIFY(list().locate(QStringLiteral("s_caption"), QStringLiteral("Сварка")));
        Form8->Button2->click();
        QCOMPARE(Form10->Edit2->text(), QStringLiteral("Сварка"));
        QCOMPARE(Form10->id_type, 4);
        QCOMPARE(Form8->result(), int(QDialog::Accepted));
    }

private:
    int DBGridRow() { return Form8->DBGrid1->currentIndex().row(); }
};

QTEST_MAIN(TestOperations)
#include "tst_operations.moc"
