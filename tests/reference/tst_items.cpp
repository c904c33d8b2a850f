// The item list, its editor and the reduced picker, driven through the real windows on a fresh
// database for each test.
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/items.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/FormBase.h"

// Tests the item list, the item editor and the reduced picker. init shows the item list so that
// every test starts from the list that opened when its window showed. cleanup rejects the list and
// drops the pick callback for caller 44 and the process viewer. The helper editor() builds an
// m_drive callback that fills the item editor, sets its three lookups, saves, and reports through
// a bool whether the editor closed. Checks compare the list's visible ids with ids selected
// straight from the table, and read stored columns cast to text, so numbers and booleans compare
// as strings.
class TestItems : public WindowTest {
    Q_OBJECT

    static Dataset& list() { return DataModule6->inventory_items; }
    static QLineEdit* searchBox() { return control<QLineEdit>(Form3, "Edit1"); }
    static DbGrid* grid() { return control<DbGrid>(Form3, "DBGridEh1"); }

    // Collects the ids of the records the dataset shows now, after any filter.
    QSet<qint64> visibleIds() const {
        QSet<qint64> ids;
        const int col = list().fieldIndex(QStringLiteral("id"));
        for (int r = 0; r < list().recordCount(); ++r) ids << list().integer(r, col);
        return ids;
    }
    // string_agg joins the ids with commas. Splitting with empty parts skipped turns a result with
    // no ids into an empty set.
    QSet<qint64> idsWhere(const QString& where) const {
        QSet<qint64> ids;
        for (const QString& s :
             m_db->scalar(QStringLiteral("select string_agg(id::bigint::text, ',') "
                                         "from cmn_inventory_items.inventory_items where ") +
                          where)
                 .split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << s.toLongLong();
        return ids;
    }
    // Fails the test if the id is not in the list, and otherwise leaves that record current.
    void stand(qint64 id) { QVERIFY(list().locate(QStringLiteral("id"), id)); }
    // column may be an expression such as ral::text; it is pasted into the select as it is.
    QString item(qint64 id, const QString& column) const {
        return m_db->scalar(
            QStringLiteral("select %1 from cmn_inventory_items.inventory_items where id=%2")
                .arg(column)
                .arg(id));
    }
    // Text as the code puts it in, past the key filters of the number boxes.
    static void put(const char* edit, const QString& text) {
        control<QLineEdit>(Form7, edit)->setText(text);
    }
    static DbLookupCombo* box(const char* name) { return control<DbLookupCombo>(Form7, name); }

    // The editor filled as a user would and saved; returns whether it closed.
    struct Typed {
        QString name, paint = QString(), length = QString();
        // By default no kind is set, the type is 1 and the unit is 4.
        QVariant kind = QVariant(), type = 1, unit = 4;
    };
    static std::function<int(FormBase*)> editor(const Typed& t, bool* closed) {
        return [t, closed](FormBase* w) {
            // Any other window is rejected without being touched.
            if (w != Form7) return int(QDialog::Rejected);
            put("Edit1", t.name);
            put("Edit3", t.length);
            put("Edit5", t.paint);
            // A kind is set only when one is given, so an unset kind keeps whatever the editor
            // offered.
            if (t.kind.isValid()) box("combo_nomenclature")->setKeyValue(t.kind);
            box("cb_operation_state")->setKeyValue(t.type);
            box("cb_msm")->setKeyValue(t.unit);
            click(Form7, "Button1");
            *closed = Form7->result() == QDialog::Accepted;
            return Form7->result();
        };
    }

private slots:
    void initTestCase() {
        installSeams();
        Form3 = new TForm3;
        Form7 = new TForm7;
        Form303 = new TForm303;
        // Before any showKind the preset kind is 0.
        QCOMPARE(Form3->presetKind(), 0);
    }

    // The list open as the window opens it when it shows.
    void init() {
        freshDatabase();
        Form3->openForWork();
        searchBox()->clear();
        list().close();
        list().setFiltered(false);
        // Showing the window opens the list, in the same way it opens for a user.
        Form3->show();
    }
    void cleanup() {
        Form3->reject();
        TForm3::registerPick(44, {});
        TForm3::registerProcessViewer({});
        dropDatabase();
    }

    void addAndEditStoreTypedValues_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("paint");
        QTest::addColumn<bool>("painted");
        QTest::addColumn<QString>("consumption");
        // Empty paint stores no paint with consumption 0. "0,5" stores painted with 0.5, so the
        // comma is read as a decimal point. A paint of "0" counts as unpainted.
        QTest::newRow("add, no paint") << true << "" << false << "0";
        QTest::newRow("add, paint with comma") << true << "0,5" << true << "0.5";
        QTest::newRow("edit, paint zero") << false << "0" << false << "0";
        QTest::newRow("edit, paint with point") << false << "0.25" << true << "0.25";
    }
    void addAndEditStoreTypedValues() {
        QFETCH(bool, add);
        QFETCH(QString, paint);
        QFETCH(bool, painted);
        QFETCH(QString, consumption);
        // Quotes, backslashes and a percent sign must all be stored as typed.
        const QString name = QStringLiteral("Уголок \"Л\" 'O''Neil' C:\\path\\ 50%");
        const int before = m_db->count(QStringLiteral("from cmn_inventory_items.inventory_items"));
        bool closed = false, listed = false;
        if (add) {
            // "Добавить" of the items of kind 4 offers that kind.
            const auto typed = editor({name, paint, QStringLiteral("1200,5")}, &closed);
            // In the list, "Добавить" opens the editor, which typed fills. The list is checked
            // once the editor returns.
            m_drive = [&](FormBase* w) {
                if (w != Form3) return typed(w);
                click(Form3, "Button1");
                listed = list().isOpen() && list().locate(QStringLiteral("marka"), name);
                return int(QDialog::Rejected);
            };
            // Opens the item list modally for kind 4. Because typed sets no kind, the kind stored
            // is the preset 4.
            Form3->showKind(4);
        } else {
            // 401 is a painted product.
            stand(401);  // painted product
            const int recNo = list().recNo();
            QString shownName, shownUnit;
            QVariant shownKind;
            int shownTag = 0;
            m_drive = [&](FormBase* w) {
                shownName = text(Form7, "Edit1");
                shownKind = box("combo_nomenclature")->keyValue();
                shownTag = Form7->Tag;
                shownUnit = box("cb_msm")->currentText();
                // The edit passes kind 4 itself, so id_nom is 4 in both branches.
                return editor({name, paint, QStringLiteral("1200,5"), 4}, &closed)(w);
            };
            click(Form3, "Button2");
            QCOMPARE(shownName, QStringLiteral("Кронштейн КР-200"));
            QCOMPARE(shownKind.toInt(), 4);
            // The editor is opened for an edit with Tag 2.
            QCOMPARE(shownTag, 2);
            QCOMPARE(shownUnit, QStringLiteral("шт"));
            QCOMPARE(list().recNo(), recNo);
            listed = list().isOpen() && list().locate(QStringLiteral("marka"), name);
        }
        QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));
        QVERIFY(closed);
        QCOMPARE(m_db->count(QStringLiteral("from cmn_inventory_items.inventory_items")),
                 before + (add ? 1 : 0));
        // The new row is taken to be the one with the largest id.
        const QString id = add ? m_db->scalar(QStringLiteral(
                                     "select max(id) from cmn_inventory_items.inventory_items"))
                               : QStringLiteral("401");
        QCOMPARE(item(id.toLongLong(), QStringLiteral("marka")), name);
        QCOMPARE(item(id.toLongLong(), QStringLiteral("ral::text")),
                 painted ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(item(id.toLongLong(), QStringLiteral("ral_cons::float8::text")), consumption);
        // The length "1200,5" is stored in width as 1200.5.
        QCOMPARE(item(id.toLongLong(), QStringLiteral("width::float8::text")),
                 QStringLiteral("1200.5"));
        QCOMPARE(item(id.toLongLong(), QStringLiteral("id_nom")), QStringLiteral("4"));
        QVERIFY2(listed, "the list shows the saved item");
    }

    void refusedInputWritesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QString>("message");
        // Each row is refused with a box whose text contains message: the field's label, or the
        // general refusal.
        QTest::newRow("letters in a number box")
            << "Лист"
            << "12a" << QVariant(1) << QVariant(4) << "Длина (мм)";
        QTest::newRow("two separators") << "Лист"
                                        << "1,2.3" << QVariant(1) << QVariant(4) << "Длина (мм)";
        QTest::newRow("blank name")
            << "   "
            << "" << QVariant(1) << QVariant(4) << "Все поля должны быть заполнены!";
        QTest::newRow("no type") << "Лист"
                                 << "" << QVariant() << QVariant(4) << "Тип";
        QTest::newRow("no unit") << "Лист"
                                 << "" << QVariant(1) << QVariant() << "Ед. изм.";
    }
    void refusedInputWritesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, length);
        QFETCH(QVariant, type);
        QFETCH(QVariant, unit);
        QFETCH(QString, message);
        const int before = m_db->count(QStringLiteral("from cmn_inventory_items.inventory_items"));
        bool closed = true;
        // closed starts true, so only the callback can clear it.
        m_drive = editor({name, QString(), length, QVariant(), type, unit}, &closed);
        click(Form3, "Button1");
        QVERIFY2(!closed, "the editor stays open with its inputs");
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_boxes.first().text.contains(message), qPrintable(m_boxes.first().text));
        // The refused name is still in the editor.
        QCOMPARE(text(Form7, "Edit1"), name);
        QCOMPARE(m_db->count(QStringLiteral("from cmn_inventory_items.inventory_items")), before);
    }

    void numberBoxesIgnoreLetters() {
        QLineEdit* length = control<QLineEdit>(Form7, "Edit3");
        length->clear();
        // Letters are dropped as they are typed, and the comma is kept.
        QTest::keyClicks(length, QStringLiteral("1a2,5x"));
        QCOMPARE(length->text(), QStringLiteral("12,5"));
    }

    // Kinds of nomenclature hand their kind to "Добавить"; every close forgets it, so the
    // menu's list preselects nothing and an unchosen kind is stored as the empty kind.
    void presetKindIsForgottenOnClose() {
        int offeredWhileOpen = 0;
        // Reads the preset kind while the list is open, then rejects the list.
        m_drive = [&](FormBase* w) {
            offeredWhileOpen = Form3->presetKind();
            w->reject();
            return w->result();
        };
        Form3->showKind(5);
        QCOMPARE(offeredWhileOpen, 5);
        // Closing the list sets the preset to -1 and closes its dataset.
        QCOMPARE(Form3->presetKind(), -1);
        QVERIFY(!list().isOpen());
        Form3->show();
        bool closed = false;
        QVariant offered;
        int offeredIndex = 0;
        m_drive = [&](FormBase* w) {
            offered = box("combo_nomenclature")->keyValue();
            offeredIndex = box("combo_nomenclature")->currentIndex();
            return editor({QStringLiteral("Без вида")}, &closed)(w);
        };
        click(Form3, "Button1");
        QVERIFY(m_boxes.isEmpty());
        // Opened from the menu, the kind lookup has no key and no row chosen. The item is then
        // stored with id_nom 0.
        QCOMPARE(offered.toInt(), -1);
        QCOMPARE(offeredIndex, -1);
        QCOMPARE(
            m_db->scalar(QStringLiteral("select id_nom from cmn_inventory_items.inventory_items "
                                        "where marka='Без вида'")),
            QStringLiteral("0"));
    }

    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // the condition on the table
        // Only items with a process match by name; every item of a matching kind shows.
        QTest::newRow("name, processes only") << "кр-2"
                                              << "id in (201, 401)";
        QTest::newRow("kind, with or without a process") << "краск"
                                                         << "id_nom=7";
        QTest::newRow("quote") << "O'B"
                               << "marka like 'O''B%'";
        QTest::newRow("lone quote") << "'"
                                    << "marka like '%''%'";
        QTest::newRow("nothing") << "нет такого"
                                 << "false";
    }
    void search() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Two items whose names hold a quote are given processes, so they can appear in the search
        // results.
        m_db->exec(QStringLiteral(
            "insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_nom, id_msm) "
            "values (901, 'O''Brien bracket', 1, 4, 4), (902, 'O''Brien plate', 1, 4, 4);"
            "insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) "
            "values ('ТП O''Brien', 901, 101), ('ТП O''Brien 2', 902, 101)"));
        list().close();
        list().open();
        type(Form3, "Edit1", typed);
        QCOMPARE(visibleIds(), idsWhere(expected));

        // Erasing the search keeps only the items with a process.
        searchBox()->selectAll();
        // Erasing the search by key leaves the filter on, and only the items that have a process
        // show.
        QTest::keyClick(searchBox(), Qt::Key_Backspace);
        QVERIFY(list().filtered());
        QCOMPARE(visibleIds(),
                 idsWhere(QStringLiteral(
                     "id in (select id_inventory_items from mnf_proc_tech.proc_tech)")));
    }

    void searchBoxArrows() {
        // Typing and then clearing leaves the list unfiltered before the arrows are tried.
        type(Form3, "Edit1", QStringLiteral("кр"));
        searchBox()->clear();
        list().first();
        // Up on the first record stays on record 1, and Down moves to record 2.
        QTest::keyClick(searchBox(), Qt::Key_Up);
        QCOMPARE(list().recNo(), 1);
        QTest::keyClick(searchBox(), Qt::Key_Down);
        QCOMPARE(list().recNo(), 2);
        QTest::keyClicks(searchBox(), QStringLiteral("ab"));
        // Left moves the cursor in the text, from 2 to 1, not the record.
        QTest::keyClick(searchBox(), Qt::Key_Left);
        QCOMPARE(searchBox()->cursorPosition(), 1);
    }

    void titleClickSorts() {
        // The first click on marka sorts it descending, with s_nom ascending second.
        emit grid()->titleClicked(0, QStringLiteral("marka"));
        QCOMPARE(list().sort(), QStringLiteral("marka DESC, s_nom ASC"));
        // A click on another column sorts by that column first and keeps marka ascending after it.
        emit grid()->titleClicked(1, QStringLiteral("s_nom"));
        QCOMPARE(list().sort(), QStringLiteral("s_nom, marka ASC"));
        emit grid()->titleClicked(1, QStringLiteral("s_nom"));
        QCOMPARE(list().sort(), QStringLiteral("s_nom DESC, marka ASC"));
        // A click on column 2, cost_price, leaves the sort as it was.
        emit grid()->titleClicked(2, QStringLiteral("cost_price"));
        QCOMPARE(list().sort(), QStringLiteral("s_nom DESC, marka ASC"));
    }

    void deleteItem_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("deleted");
        // Item 950 is inserted with nothing attached, so it is deleted after a single box.
        QTest::newRow("unused item") << qint64(950) << true;
        // Item 201 is the blank of a process, so the database refuses it and it stays current.
        QTest::newRow("blank of a process") << qint64(201) << false;
    }
    void deleteItem() {
        QFETCH(qint64, id);
        QFETCH(bool, deleted);
        m_db->exec(QStringLiteral(
            "insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_nom, id_msm) "
            "values (950, 'Лишний', 1, 4, 4)"));
        list().close();
        list().open();
        stand(id);
        click(Form3, "Button3");
        QCOMPARE(m_boxes.first().caption, QStringLiteral("Удаление"));
        QCOMPARE(
            m_db->count(
                QStringLiteral("from cmn_inventory_items.inventory_items where id=%1").arg(id)),
            deleted ? 0 : 1);
        if (deleted) {
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY(!list().locate(QStringLiteral("id"), id));
        } else {
            QCOMPARE(m_boxes.size(), 2);
            QCOMPARE(m_boxes.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(list().field(QStringLiteral("id")).asInteger(), id);
        }
    }

    // A request line may only take an item that has a process to make it by.
    void pickForRequestLine_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("handed");
        QTest::newRow("with a process") << qint64(401) << true;
        QTest::newRow("without a process") << qint64(301) << false;
    }
    void pickForRequestLine() {
        QFETCH(qint64, id);
        QFETCH(bool, handed);
        qint64 gotId = 0, gotGds = -1, gotRal = -1;
        // Caller 44 receives the chosen item's id, id_gds and ral.
        TForm3::registerPick(44, [&](const Dataset& item) {
            gotId = item.field(QStringLiteral("id")).asInteger();
            gotGds = item.field(QStringLiteral("id_gds")).asInteger();
            gotRal = item.field(QStringLiteral("ral")).asInteger();
        });
        Form3->pickFor(44);
        stand(id);
        click(Form3, "Button2");
        QCOMPARE(gotId, handed ? id : 0);
        // A handed-back pick closes the list; a refused pick leaves it open on the same item.
        QCOMPARE(list().isOpen(), !handed);  // a handed-back pick closes the list
        if (handed) {
            QVERIFY(m_boxes.isEmpty());
            // Item 401's process gives id_gds 201, and the item is painted (ral 1).
            QCOMPARE(gotGds, 201);
            QCOMPARE(gotRal, 1);
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes.first().text, QStringLiteral("Техпроцесс не найден!"));
            QCOMPARE(list().field(QStringLiteral("id")).asInteger(), id);
        }
        // The process count dataset pt_cnt is closed either way.
        QVERIFY(!control<Dataset>(Form3, "pt_cnt")->isOpen());
    }

    void unknownPickCallerDoesNothing() {
        // Caller 63 has no registration, so Button2 does nothing and the list stays on 402.
        Form3->pickFor(63);
        stand(402);
        click(Form3, "Button2");
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(list().isOpen());
        QCOMPARE(list().field(QStringLiteral("id")).asInteger(), 402);
    }

    void processesOfTheItem() {
        QSet<qint64> shown;
        qint64 viewerId = 0;
        // The viewer records the id it is given and the item ids in proc_tech while the viewer
        // runs.
        TForm3::registerProcessViewer([&](qint64 id, const QString&) {
            viewerId = id;
            Dataset& pt = DataModule6->proc_tech;
            for (int r = 0; r < pt.recordCount(); ++r)
                shown << pt.integer(r, pt.fieldIndex(QStringLiteral("id_inventory_items")));
        });
        stand(201);
        emit grid()->cellButtonClicked(QStringLiteral("tp_cnt"));
        QCOMPARE(viewerId, 201);
        // While the viewer runs, proc_tech holds only the processes of item 201.
        QCOMPARE(shown, QSet<qint64>{201});
        // Afterwards proc_tech is closed and unfiltered.
        QVERIFY(!DataModule6->proc_tech.isOpen());
        QVERIFY(!DataModule6->proc_tech.filtered());
    }

    void reducedListPicksRawMaterial() {
        qint64 got = 0;
        int found = 0;
        QString pickCaption;
        // Caller 3 receives the chosen item's id.
        TForm303::registerPick(
            3, [&](const Dataset& item) { got = item.field(QStringLiteral("id")).asInteger(); });
        m_drive = [&](FormBase* w) {
            if (w != Form303) return int(QDialog::Rejected);
            // "оцинкованный" leaves one item; Button2, captioned Выбрать, hands it back.
            type(Form303, "Edit1", QStringLiteral("оцинкованный"));
            found = Form303->listDataset()->recordCount();
            pickCaption = control<QPushButton>(Form303, "Button2")->text();
            click(Form303, "Button2");
            return Form303->result();
        };
        // The reduced picker is opened for caller 3 with its own list SQL.
        Form303->pickItem(3, Form303->listDataset()->sql());
        QCOMPARE(found, 1);
        QCOMPARE(pickCaption, QStringLiteral("Выбрать"));
        QCOMPARE(got, 102);
        // The picker closes its list, and the registration and search text are cleared for later
        // tests.
        QVERIFY(!Form303->listDataset()->isOpen());
        TForm303::registerPick(3, {});
        control<QLineEdit>(Form303, "Edit1")->clear();
    }
};

QTEST_MAIN(TestItems)
#include "tst_items.moc"
