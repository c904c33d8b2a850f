// The process list, the process editor and the operation editor, driven through the real
// windows on a fresh database for each test.
#include <QtTest>

#include "app/forms.h"
#include "app/ui/FormBase.h"
#include "app/ui/Messages.h"
#include "common/TestDb.h"
#include "data/DataModule.h"
#include "reference/operation_editor.h"
#include "reference/operations.h"
#include "reference/processes.h"

class TestProcesses : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    QList<MessageRecord> m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    // What the user does in each window shown modally; windows without an entry just close.
    QHash<FormBase*, std::function<void()>> m_user;
    QList<FormBase*> m_shown;
    // The item picker: what it was asked for and what the user chooses.
    struct PickRequest {
        TForm33::ItemList list;
        int tag;
        QString sql;
    };
    QList<PickRequest> m_picks;

    QStringList boxTexts() const {
        QStringList texts;
        for (const MessageRecord& m : m_boxes) texts << m.text;
        return texts;
    }

    // The item picker standing on the item with this id and choosing it, as the lists do.
    void chooseItemNext(int id, const QString& marka) {
        Form33->pickItem = [this, id, marka](TForm33::ItemList list, int tag, const QString& sql) {
            m_picks << PickRequest{list, tag, sql};
            if (tag == 33) {
                Form33->Edit2->setText(marka);
                Form33->Edit3->setText(marka);
                Form33->id_ii = id;
            } else if (tag == 3) {
                Form33->Edit4->setText(marka);
                Form33->id_gds = id;
            }
        };
    }

    // The type picker of the operation editor choosing the type with this id.
    void chooseTypeInPicker(int typeId) {
        m_user[Form8] = [typeId] {
            QVERIFY(DataModule6->operation_type.locate(QStringLiteral("id"), typeId));
            Form8->Button2->click();
        };
    }

    // Opens the existing process with this id from the process list; the user acts in the
    // editor through the given function.
    void editProcess(int id, std::function<void()> inEditor) {
        DataModule6->proc_tech.open();
        QVERIFY(DataModule6->proc_tech.locate(QStringLiteral("id"), id));
        m_user[Form33] = std::move(inEditor);
        Form4->Button2->click();
    }

private slots:
    void initTestCase() {
        DataModule6 = new TDataModule6;
        Messages::setResponder([this](const MessageRecord& m) {
            m_boxes << m;
            return m.buttons == MsgButtons::YesNo ? m_answer : QMessageBox::Ok;
        });
        FormBase::setModalHook([this](FormBase* w) {
            m_shown << w;
            if (auto user = m_user.value(w)) user();
            return int(QDialog::Rejected);
        });
        m_db = std::make_unique<TestDb>();
        DataModule6->reconnect(m_db->connectionString());
        Form4 = new TForm4;
        Form33 = new TForm33;
        Form10 = new TForm10;
        Form8 = new TForm8;
    }

    void init() {
        if (!m_db) m_db = std::make_unique<TestDb>();
        DataModule6->reconnect(m_db->connectionString());
        DataModule6->delim = QStringLiteral(".");
        m_boxes.clear();
        m_shown.clear();
        m_user.clear();
        m_picks.clear();
        m_answer = QMessageBox::Yes;
        Form4->Tag = 0;
        Form4->Edit1->clear();
    }

    void cleanup() {
        DataModule6->proc_tech.close();
        DataModule6->operation.close();
        DataModule6->ADO_DB.close();
        m_db.reset();
    }

    void newProcessKeepsTheIdOfItsOwnInsert() {
        // Every insert brings a second process along, as a neighbour's save would at the same
        // moment: neither the sequence's last value nor the largest id is this process.
        m_db->exec(QStringLiteral(
            "create function mnf_proc_tech.t_neighbour() returns trigger language plpgsql as $$ "
            "begin if new.s_caption <> 'сосед' then insert into mnf_proc_tech.proc_tech(s_caption, "
            "id_inventory_items, id_gds) values ('сосед', new.id_inventory_items, new.id_gds); end if; "
            "return null; end $$; create trigger neighbour after insert on mnf_proc_tech.proc_tech "
            "for each row execute function mnf_proc_tech.t_neighbour()"));
        const QString name = QStringLiteral("ТП \"Угол\" 'М' 50% a:b \\n");
        DataModule6->proc_tech.open();
        m_user[Form33] = [&] {
            QCOMPARE(Form33->Tag, 1);
            QVERIFY(!Form33->Button1->isEnabled());
            chooseItemNext(401, QStringLiteral("Кронштейн КР-200"));
            Form33->Button5->click();
            chooseItemNext(201, QStringLiteral("Заготовка кронштейна КР-200"));
            Form33->Button7->click();
            Form33->Edit3->setText(name);
            Form33->Button6->click();
        };
        Form4->Button1->click();

        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Сохранить изменения?")});
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Сохраннение"));
        const int stored = m_db->scalar(QStringLiteral(
            "select id from mnf_proc_tech.proc_tech where s_caption <> 'сосед' and id > 9")).toInt();
        QVERIFY(stored > 9);
        QCOMPARE(Form33->id_proc_tech, stored);
        QVERIFY(m_db->scalar(QStringLiteral("select max(id) from mnf_proc_tech.proc_tech")).toInt() > stored);
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption || '|' || id_inventory_items || '|' || "
                                             "id_gds from mnf_proc_tech.proc_tech where id=%1").arg(stored)),
                 name + QStringLiteral("|401|201"));
        QCOMPARE(Form33->GroupBox1->title(), QStringLiteral("Техпроцесс № %1").arg(stored));
        QCOMPARE(Form33->Tag, 0);
        QCOMPARE(DataModule6->operation.param(QStringLiteral("id_proc_tech")).toInt(), stored);
        QVERIFY(Form33->Button1->isEnabled() && Form33->Button4->isEnabled());
        // The pickers: products without raw materials, the material from every type.
        QCOMPARE(m_picks.size(), 2);
        QCOMPARE(m_picks[0].tag, 33);
        QCOMPARE(m_db->count(QStringLiteral("from (%1) q where q.id_type = 0").arg(m_picks[0].sql)), 0);
        QVERIFY(m_picks[1].list == TForm33::ItemList::Shared && m_picks[1].tag == 3);
        QVERIFY(m_db->count(QStringLiteral("from (%1) q where q.id_type = 0").arg(m_picks[1].sql)) > 0);
    }

    void saveOfExistingProcess_data() {
        QTest::addColumn<QString>("caption");  // typed into "Наименование ТП:"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asksAgain");  // on "Сохранить и выйти" after "Сохранить"
        const QString old = QStringLiteral("ТП кронштейн КР-200");
        const QString ask = QStringLiteral("Сохранить изменения?");
        QTest::newRow("unchanged asks nothing") << old << int(QMessageBox::Yes) << QStringList{} << old << false;
        QTest::newRow("changed, yes") << QStringLiteral("ТП 'новый'") << int(QMessageBox::Yes)
                                      << QStringList{ask} << QStringLiteral("ТП 'новый'") << false;
        QTest::newRow("changed, no") << QStringLiteral("ТП новый") << int(QMessageBox::No)
                                     << QStringList{ask} << old << true;
        QTest::newRow("blank name") << QStringLiteral("  ") << int(QMessageBox::Yes)
                                    << QStringList{QStringLiteral("Все поля должны быть заполнены.")} << old
                                    << true;
    }
    void saveOfExistingProcess() {
        QFETCH(QString, caption);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(QString, stored);
        QFETCH(bool, asksAgain);
        m_answer = QMessageBox::StandardButton(answer);
        bool closed = false;
        editProcess(1, [&] {
            QCOMPARE(Form33->Edit3->text(), QStringLiteral("ТП кронштейн КР-200"));
            QCOMPARE(Form33->Edit2->text(), QStringLiteral("Кронштейн КР-200"));
            QCOMPARE(Form33->GroupBox1->title(), QStringLiteral("Техпроцесс № 1"));
            Form33->Edit3->setText(caption);
            Form33->Button6->click();
            QCOMPARE(boxTexts(), boxes);
            // Once saved, a second save without further change asks nothing more.
            Form33->Button4->click();
            QCOMPARE(boxTexts(), asksAgain ? boxes + boxes : boxes);
            closed = Form33->result() == QDialog::Accepted;
        });
        QVERIFY(closed);
        QCOMPARE(m_db->scalar(QStringLiteral("select s_caption from mnf_proc_tech.proc_tech where id=1")), stored);
        QCOMPARE(m_db->count(QStringLiteral("from mnf_proc_tech.proc_tech")), 9);
    }

    void newProcessWithMissingPartsWritesNothing() {
        m_user[Form33] = [&] {
            Form33->Button6->click();  // all empty: nothing at all
            QVERIFY(m_boxes.isEmpty());
            Form33->Edit3->setText(QStringLiteral("ТП без материала"));
            chooseItemNext(401, QStringLiteral("Кронштейн КР-200"));
            Form33->Button5->click();
            Form33->Edit3->setText(QStringLiteral("ТП без материала"));
            Form33->Button6->click();
            Form33->Button1->click();  // disabled until saved
        };
        DataModule6->proc_tech.open();
        Form4->Button1->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Все поля должны быть заполнены.")});
        QCOMPARE(m_db->count(QStringLiteral("from mnf_proc_tech.proc_tech")), 9);
        QCOMPARE(Form33->id_proc_tech, 0);
    }

    void processForOneItemPresetsTheProduct() {
        Form4->Tag = 2;
        Form4->item_id = 402;
        Form4->item_caption = QStringLiteral("Кронштейн КР-300");
        m_user[Form33] = [&] {
            QCOMPARE(Form33->Tag, 11);
            QCOMPARE(Form33->Edit2->text(), QStringLiteral("Кронштейн КР-300"));
            QCOMPARE(Form33->Edit3->text(), QString());
            QCOMPARE(Form33->id_ii, 402);
            chooseItemNext(202, QStringLiteral("Заготовка кронштейна КР-300"));
            Form33->Button7->click();
        };
        DataModule6->proc_tech.open();
        Form4->Button1->click();
        QCOMPARE(m_picks.size(), 1);
        QVERIFY(m_picks[0].list == TForm33::ItemList::Own && m_picks[0].tag == 3);
        const QString from = QStringLiteral("from (%1) q").arg(m_picks[0].sql);
        QCOMPARE(m_db->count(from + QStringLiteral(" where q.id_type in (1, 3)")), 0);
        QVERIFY(m_db->count(from + QStringLiteral(" where q.id_type in (0, 2)")) > 0);
    }

    void operationsAndTotalOfAProcess() {
        editProcess(3, [&] {
            const Dataset& ops = DataModule6->operation;
            QCOMPARE(ops.recordCount(), 4);
            QStringList order;
            for (int r = 0; r < ops.recordCount(); ++r)
                order << ops.text(r, ops.fieldIndex(QStringLiteral("orderby")));
            QCOMPARE(order, (QStringList{"1", "2", "3", "4"}));
            QCOMPARE(Form33->full_price.field(QStringLiteral("full_price")).asFloat(), 54.625);
        });
        QVERIFY(m_shown.contains(Form33));
        QVERIFY(!DataModule6->operation.isOpen() && !Form33->full_price.isOpen());
        QCOMPARE(DataModule6->proc_tech.field(QStringLiteral("id")).asInteger(), 3);
    }

    void newOperationPosition_data() {
        QTest::addColumn<int>("process");
        QTest::addColumn<QString>("position");
        QTest::newRow("without operations") << 0 << "1";
        QTest::newRow("highest position 4") << 3 << "5";
    }
    void newOperationPosition() {
        QFETCH(int, process);
        QFETCH(QString, position);
        if (process == 0) {
            m_db->exec(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, "
                                      "id_gds) values ('пустой', 405, 104)"));
            process = m_db->scalar(QStringLiteral(
                "select id from mnf_proc_tech.proc_tech where s_caption='пустой'")).toInt();
        }
        QString shownPosition;
        m_user[Form10] = [&] {
            QCOMPARE(Form10->Tag, 1);
            shownPosition = Form10->Edit1->text();
            QVERIFY(Form10->Edit2->text().isEmpty());
            QCOMPARE(Form10->cb_operation_state->currentText(), QStringLiteral("Готовая продукция"));
        };
        editProcess(process, [] { Form33->Button1->click(); });
        QCOMPARE(shownPosition, position);
    }

    void newOperationNeedsProductAndMaterial() {
        m_user[Form33] = [] { Form33->Button1Click(); };
        DataModule6->proc_tech.open();
        Form4->Button1->click();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Необходимо выбрать изделие и материал.")});
        QVERIFY(!m_shown.contains(Form10));
    }

    void operationPrice_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stored");  // empty: refused, nothing written
        QTest::newRow("comma") << "12,5" << "12.5";
        QTest::newRow("point") << "7.25" << "7.25";
        QTest::newRow("empty is 0") << "" << "0";
        QTest::newRow("letters") << "12a" << "";
    }
    void operationPrice() {
        QFETCH(QString, price);
        QFETCH(QString, stored);
        chooseTypeInPicker(6);
        m_user[Form10] = [&] {
            Form10->Button4->click();
            QCOMPARE(Form10->Edit2->text(), QStringLiteral("Покраска"));
            Form10->Edit3->setText(price);
            Form10->Button3->click();
        };
        editProcess(3, [] {
            Form33->Button1->click();
            QVERIFY(Form33->full_price.isOpen());
        });
        const QString written = m_db->scalar(QStringLiteral(
            "select price::numeric || '|' || id_type || '|' || id_state || '|' || id_inventory_items "
            "from mnf_operation.operation where id_proc_tech=3 and orderby=5"));
        if (stored.isEmpty()) {
            QCOMPARE(written, QString());
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        } else {
            QCOMPARE(written.section('|', 0, 0).toDouble(), stored.toDouble());
            QCOMPARE(written.section('|', 1), QStringLiteral("6|0|403"));
        }
    }

    void changeOfAnOperation() {
        m_user[Form10] = [&] {
            QCOMPARE(Form10->Tag, 0);
            QCOMPARE(Form10->Edit1->text(), QStringLiteral("2"));
            QVERIFY(!Form10->Edit2->text().isEmpty());
            Form10->cb_operation_state->setKeyValue(1);
            Form10->Edit1->setText(QStringLiteral("7"));
            Form10->Edit3->setText(QStringLiteral("3,75"));
            Form10->Button3->click();
        };
        const QString id = m_db->scalar(QStringLiteral(
            "select id from mnf_operation.operation where id_proc_tech=1 and orderby=2"));
        double total = 0;
        editProcess(1, [&] {
            DataModule6->operation.setRecNo(2);
            Form33->Button2->click();
            total = Form33->full_price.field(QStringLiteral("full_price")).asFloat();
        });
        QCOMPARE(m_db->scalar(QStringLiteral("select orderby || '|' || price::numeric::float8 || '|' || "
                                             "id_state from mnf_operation.operation where id=%1").arg(id)),
                 QStringLiteral("7|3.75|1"));
        QCOMPARE(total, m_db->scalar(QStringLiteral(
            "select sum(price) from mnf_operation.operation where id_proc_tech=1")).toDouble());
    }

    void deleteOfAnOperationAsksFirst() {
        // Process 9's operations have no work records, so the database lets them go.
        const QString where = QStringLiteral("from mnf_operation.operation where id_proc_tech=9");
        m_answer = QMessageBox::No;
        editProcess(9, [] { Form33->Button3->click(); });
        QCOMPARE(m_db->count(where), 2);
        m_answer = QMessageBox::Yes;
        double total = -1;
        editProcess(9, [&] {
            Form33->Button3->click();
            total = Form33->full_price.field(QStringLiteral("full_price")).asFloat();
        });
        QCOMPARE(m_db->count(where), 1);
        QCOMPARE(total, m_db->scalar(QStringLiteral("select sum(price) ") + where).toDouble());
        QCOMPARE(m_boxes.last().text, QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?"));
    }
};

QTEST_MAIN(TestProcesses)
#include "tst_processes.moc"
