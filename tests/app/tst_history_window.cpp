// The history window: opened from a grid row's context menu for that row, and from a
// request's lines window for the request and all its lines, deleted ones too; fields under the
// titles the window the user came from gives them.
#include <QAction>
#include <QtTest>

#include "app/forms.h"
#include "app/history.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "production/requests.h"
#include "reference/items.h"
#include "ui/DbGrid.h"

class TestHistoryWindow : public WindowTest {
    Q_OBJECT

    // The rows the history window shows, "action|record|field|from|to", top first.
    QStringList m_rows;

    void captureHistory(std::function<void(FormBase*)> also = {}) {
        m_on[Form81] = [this, also](FormBase* w) {
            Dataset& ds = *control<Dataset>(w, "change_log");
            const QStringList action = column(ds, "action"), record = column(ds, "record"),
                              field = column(ds, "field"), from = column(ds, "old_value"),
                              to = column(ds, "new_value");
            m_rows.clear();
            for (int i = 0; i < action.size(); ++i)
                m_rows << QStringList{action[i], record[i], field[i], from[i], to[i]}.join(u'|');
            if (also) also(w);
            return int(QDialog::Rejected);
        };
    }

private slots:
    void initTestCase() {
        installSeams();
        Form3 = new TForm3;
        Form42 = new TForm42;
        Form81 = new TForm81;
        installRowHistory();
    }
    void init() {
        freshDatabase();
        driveByWindow();
    }
    void cleanup() {
        DataModule6->inventory_items.close();
        DataModule6->app_doc.close();
        dropDatabase();
    }

    // The item list's row: its own changes only, newest first, a field the list shows under
    // the list's title and one it does not under its column name; the search box narrows them.
    void rowFromTheContextMenu() {
        const QString code = m_db->scalar(QStringLiteral(
            "select s_code from cmn_inventory_items.inventory_items where id = 101"));
        m_db->exec(QStringLiteral(
            "update cmn_inventory_items.inventory_items set marka = 'Лист 3 мм', cost_price = 90 "
            "where id = 101; update cmn_inventory_items.inventory_items set s_code = 'L3' where "
            "id = 101; update cmn_inventory_items.inventory_items set marka = 'Чужой лист' where "
            "id = 102"));
        Dataset& items = DataModule6->inventory_items;
        items.open();
        QVERIFY(items.locate(QStringLiteral("id"), 101));
        QStringList searched;
        captureHistory([&searched](FormBase* w) {
            type(w, "Edit1", QStringLiteral("Себес"));
            searched = column(*control<Dataset>(w, "change_log"), "field");
        });

        auto* action = control<DbGrid>(Form3, "DBGridEh1")->findChild<QAction*>("rowHistory");
        QVERIFY(action && action->isVisible());
        action->trigger();

        QVERIFY2(m_rows.size() > 3, qPrintable(m_rows.join(u'\n')));
        QCOMPARE(m_rows.mid(0, 3),
                 (QStringList{QStringLiteral("Изменение|Запись 101|s_code|%1|L3").arg(code),
                              QStringLiteral("Изменение|Запись 101|Наименование|Лист г/к 2 мм "
                                             "Ст3|Лист 3 мм"),
                              QStringLiteral("Изменение|Запись 101|Себес.|85.625|90")}));
        // The demo plant's own entry of the item, and nothing of any other row.
        QVERIFY(m_rows.last().startsWith(QStringLiteral("Добавление|Запись 101|")));
        for (const QString& row : std::as_const(m_rows))
            QVERIFY2(row.section(u'|', 1, 1) == QStringLiteral("Запись 101") &&
                         !row.contains(QStringLiteral("Чужой")),
                     qPrintable(row));
        // The change typed for, and the demo plant's first cost price.
        QCOMPARE(searched, (QStringList{QStringLiteral("Себес."), QStringLiteral("Себес.")}));

        // A grid nobody told its table offers no history.
        DbGrid plain;
        const auto* none = plain.findChild<QAction*>("rowHistory");
        QVERIFY(!none || !none->isVisible());
    }

    // The request's lines window: the request's header change under its label, a line added
    // and a line deleted under the lines' titles, and no line of another request.
    void documentWithItsLines() {
        m_db->exec(QStringLiteral(
            "update mnf_app.app_doc set d_out = '2030-01-31' where id = 1; "
            "insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, id_ral, id_gds, price, "
            "cost_price, master_id) values (1, 405, 7, 0, 104, 120, 88, 0); "
            "delete from mnf_app.app_spec where id = 2; "
            "update mnf_app.app_spec set cnt = cnt + 1 where id_app_doc = 2"));
        const QString added = m_db->scalar(QStringLiteral(
            "select max(id) from mnf_app.app_spec where id_app_doc = 1 and cnt = 7"));
        const QString oldOut = m_db->scalar(QStringLiteral(
            "select old_values ->> 'd_out' from adm_history.change_log where table_name = "
            "'app_doc' and row_key = '1' and action = 'UPDATE'"));
        Dataset& docs = DataModule6->app_doc;
        docs.open();
        QVERIFY(docs.locate(QStringLiteral("id"), 1));
        captureHistory();
        m_on[Form42] = acting([] { click(Form42, "historyButton"); });
        Form42->showLinesOf(docs);

        const QString lineAdded = QStringLiteral("Добавление|Строка %1|").arg(added);
        // Newest first: the deleted line is the last change of this request.
        QVERIFY2(m_rows.value(0).startsWith(QStringLiteral("Удаление|Строка 2|")),
                 qPrintable(m_rows.value(0)));
        QVERIFY(m_rows.contains(
            QStringLiteral("Изменение|Заявка 1|Дата отгр.|%1|2030-01-31").arg(oldOut)));
        QVERIFY(m_rows.contains(lineAdded + QStringLiteral("Количество||7")));
        QVERIFY(m_rows.contains(QStringLiteral("Удаление|Строка 2|Количество|50|")));
        for (const QString& row : std::as_const(m_rows)) {
            const QString record = row.section(u'|', 1, 1);
            QVERIFY2(record == QStringLiteral("Заявка 1") || record == QStringLiteral("Строка 1") ||
                         record == QStringLiteral("Строка 2") ||
                         record == QStringLiteral("Строка %1").arg(added),
                     qPrintable(row));
        }
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
