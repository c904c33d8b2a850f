// The raw-materials warehouse: the stock list, the receipt-order journal with its header
// editor, and the lines of an order with their acceptance into stock.

#include <QCheckBox>
#include <QCollator>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <optional>

#include "app/forms.h"
#include "common/OtherWorkstation.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "warehouse/raw_stock.h"
#include "warehouse/receipt_lines.h"
#include "warehouse/receipts.h"

namespace {

// Drives the raw-materials warehouse windows (the stock list, the receipt journal, its header
// editor, the order lines window, the line editor, the item and contractor lists and the
// purchase-line picker) against a database that init rebuilds for every test. Helpers write orders
// and lines straight into the database and read stock, cost price, line and purchase state back as
// slash-joined strings that the tests compare whole. A test first stores in m_on what should be
// done inside each window it expects. It then opens the starting window and, once that window
// returns, checks the values captured inside, the message boxes collected in m_boxes and the
// database. The windows are created once in initTestCase and shared by every test, as are the
// DataModule6 datasets, so cleanup puts those datasets back after each test.
const QColor rose(255, 238, 238);

// Reads the background of column 0 in the window's DBGridEh1 grid; an invalid QColor() means the
// row has no background of its own, which is how the tests tell an uncoloured row from a rose one.
QColor rowColour(const QObject* window, int row) {
    auto* grid = window->findChild<DbGrid*>(QStringLiteral("DBGridEh1"));
    return grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
}

// The order lines dataset lives inside Form38, not on DataModule6, so it is looked up by its
// object name.
Dataset& lines() { return *Form38->findChild<Dataset*>(QStringLiteral("spec_in")); }

}  // namespace

class TestReceipts : public WindowTest {
    Q_OBJECT

    Dataset& orders() { return DataModule6->stock_in; }

    // Inserts an order dated today into the given warehouse with contractor 4 and document '5',
    // and returns its id.
    int newOrder(int warehouse) {
        return m_db
            ->scalar(QStringLiteral("insert into stk_stocks.stock_in (date_in, id_department, "
                                    "id_jur_pers, id_accomp_doc) values (current_date, %1, 4, "
                                    "'5') returning id")
                         .arg(warehouse))
            .toInt();
    }
    // A line of order `order`; with a purchase line, taken from it (which is then in state 2).
    int newLine(int order, int item, const QString& quantity, const QString& price,
                int purchaseLine = 0) {
        // Marks the purchase line as state 2 before the receipt line refers to it, so the pair
        // matches what taking it into an order would leave.
        if (purchaseLine)
            m_db->exec(QStringLiteral("update stk_purchase.purchase_spec set state=2 where id=%1")
                           .arg(purchaseLine));
        // Takes the unit from the item's own id_msm, so callers pass only the item, quantity and
        // price; a purchaseLine of 0 is written as NULL.
        return m_db
            ->scalar(QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, "
                                    "cnt_gds, price, id_purchase_spec) select %1, id, id_msm, %2, "
                                    "%3, %4 from cmn_inventory_items.inventory_items where id=%5 "
                                    "returning id")
                         .arg(order)
                         .arg(quantity, price,
                              purchaseLine ? QString::number(purchaseLine) : QStringLiteral("NULL"))
                         .arg(item))
            .toInt();
    }
    // The lines window of `order`, opened as the journal opens it, with `user` acting in it.
    void inLinesOf(int order, std::function<void()> user) {
        // The journal dataset has to be open and standing on the order because showLinesOf reads
        // the order from it.
        orders().open();
        QVERIFY(orders().locate(QStringLiteral("id"), order));
        // The handler is registered before the lines window is shown, so it is in place when the
        // window comes up.
        m_on[Form38] = acting(std::move(user));
        Form38->showLinesOf(orders());
        // The journal dataset is closed again, so a following check or test finds it in the state
        // the menu leaves it.
        orders().close();
    }
    QString stockOf(int item) {
        // One "warehouse/count/price" entry per stock row of the item, ordered by warehouse and
        // separated by spaces; trim_scale drops trailing zeros and the price is rounded to 4
        // places, e.g. "10/3250/85.6903 11/100/85.6903".
        return m_db->scalar(
            QStringLiteral("select string_agg(concat_ws('/', id_stock, "
                           "trim_scale(count), trim_scale(round(price, 4))), ' ' "
                           "order by id_stock) from stk_stocks.stock where id_ii=") +
            QString::number(item));
    }
    // The item's cost price, rounded to 4 places with trailing zeros dropped, so 85.625 reads
    // "85.625".
    QString costOf(int item) {
        return m_db->scalar(QStringLiteral("select trim_scale(round(cost_price, 4)) from "
                                           "cmn_inventory_items.inventory_items where id=") +
                            QString::number(item));
    }
    // The line as "item/unit/quantity/price/accept"; the boolean prints as t or f, which is why
    // callers test acceptance with endsWith("/t").
    QString lineRow(int line) {
        return m_db->scalar(QStringLiteral("select concat_ws('/', id_gds, id_msm, "
                                           "trim_scale(cnt_gds), trim_scale(price), accept) from "
                                           "stk_stocks.spec_in where id=") +
                            QString::number(line));
    }
    // "line state/line accept/document state" for a purchase line and its purchase document; the
    // tests treat 1/f/1 as still to buy and 2/t/2 as done.
    QString purchaseState(int purchaseLine) {
        return m_db->scalar(QStringLiteral("select concat_ws('/', ps.state, ps.accept, pd.state) "
                                           "from stk_purchase.purchase_spec ps join "
                                           "stk_purchase.purchase_doc pd on pd.id = "
                                           "ps.id_purchase_doc where ps.id=") +
                            QString::number(purchaseLine));
    }
    // In the header editor: the supplier chosen through the contractor list.
    void pickSupplier(FormBase* header, int contractor) {
        m_on[Form34] = acting([this, contractor] {
            QVERIFY(DataModule6->jur_person.locate(QStringLiteral("id"), contractor));
            click(Form34, "Button2");
        });
        click(header, "Button3");
    }
    void refuseUpdateOf(const QString& table, const QString& when) {
        // Installs a trigger that raises an exception on each matching row update, so a test can
        // make one statement of a multi-statement operation fail on the server.
        m_db->exec(
            QStringLiteral("create function public.refuse() returns trigger language plpgsql as "
                           "$$ begin raise exception 'отказ сервера'; end $$;"
                           "create trigger refuse before update on %1 for each row when (%2) "
                           "execute function public.refuse()")
                .arg(table, when));
    }

private slots:
    void initTestCase() {
        // Installed before any form is constructed, so the forms made below already see it.
        installSeams();
        Form3 = new TForm3;
        Form34 = new TForm34;
        Form36 = new TForm36;
        Form37 = new TForm37;
        Form38 = new TForm38;
        Form39 = new TForm39;
        Form40 = new TForm40;
        Form65 = new TForm65;
    }
    void init() {
        // Every test starts from a new database and then drives the application through its
        // windows.
        freshDatabase();
        driveByWindow();
    }
    void cleanup() {
        // The stock list filter and the shared datasets are reset, because the DataModule6
        // datasets survive from one test to the next.
        DataModule6->stock.setFiltered(false);
        DataModule6->stock.close();
        orders().close();
        dropDatabase();
    }

    // Whatever order the last visit left, the balances come by item name; rows with neither
    // stock nor reserve are hidden only while the window shows.
    void stockListFromMenu() {
        // One item is left with neither stock nor reserve, which the list should hide, and another
        // with reserve only, which it should still show.
        m_db->exec(TestDb::withoutStockCheck(
            QStringLiteral("update stk_stocks.stock set count=0, reserve=0 where id_ii=107;"
                           "update stk_stocks.stock set count=0, reserve=5 where id_ii=106")));
        // A descending sort is left on the dataset on purpose, to check that the window sorts by
        // name itself rather than keeping what it finds.
        DataModule6->stock.setSort(QStringLiteral("ii_caption DESC"));
        QStringList shown;
        m_on[Form36] = acting([&] { shown = column(DataModule6->stock, "ii_caption"); });
        Form36->showFromMenu();
        QStringList sorted = shown;
        // The expected order uses Russian collation, the same way the names are expected to be
        // ordered in the window.
        QCollator russian{QLocale(QLocale::Russian)};
        std::sort(sorted.begin(), sorted.end(),
                  [&](const QString& a, const QString& b) { return russian.compare(a, b) < 0; });
        QCOMPARE(shown, sorted);
        QVERIFY(!shown.contains(QStringLiteral("Коробка картонная 600x400")));
        QVERIFY(shown.contains(QStringLiteral("Гайка М8 оцинк.")));
        QVERIFY(!shown.contains(QStringLiteral("Кронштейн КР-200")));  // finished goods
        // After the window closes the dataset must be closed and unfiltered, so other windows that
        // use it do not inherit the hiding.
        QVERIFY(!DataModule6->stock.isOpen());
        QVERIFY(!DataModule6->stock.filtered());
    }

    // The journal from the stock list: rose for an order with lines still to accept, title
    // clicks that toggle the date and keep the contractor ascending.
    void journalColoursAndSorts() {
        // Dating the empty order ten days back places it between order 2 (three days old) and
        // order 1 in the newest-first journal.
        const int empty = newOrder(10);
        m_db->exec(QStringLiteral("update stk_stocks.stock_in set date_in=current_date-10 where "
                                  "id=%1")
                       .arg(empty));
        QStringList afterTwoDateClicks, afterTwoContractorClicks, initial;
        QList<QColor> colours;
        // Button1 of the stock list opens the journal, whose own handler then runs.
        m_on[Form36] = acting([] { click(Form36, "Button1"); });
        m_on[Form37] = acting([&] {
            Dataset& ds = DataModule6->stock_in;
            initial = column(ds, "id");
            for (int r = 0; r < ds.recordCount(); ++r) colours << rowColour(Form37, r);
            auto* grid = control<DbGrid>(Form37, "DBGridEh1");
            // Two clicks on the date title must toggle the order there and back, leaving the ids
            // as they were at first.
            emit grid->titleClicked(0, QStringLiteral("date_in"));
            emit grid->titleClicked(0, QStringLiteral("date_in"));
            afterTwoDateClicks = column(ds, "id");
            // Two clicks on the contractor title must give the same ascending order both times, so
            // the second click does not reverse it.
            emit grid->titleClicked(3, QStringLiteral("jp_caption"));
            const QStringList once = column(ds, "jp_caption");
            emit grid->titleClicked(3, QStringLiteral("jp_caption"));
            afterTwoContractorClicks = column(ds, "jp_caption");
            QCOMPARE(afterTwoContractorClicks, once);
        });
        Form36->showFromMenu();
        // Order 2 (three days old) has a line not accepted; order 1 and the new empty one
        // have none.
        QCOMPARE(initial, QStringList({"2", QString::number(empty), "1"}));
        // Only the first row, order 2, is rose; the other two have no background.
        QCOMPARE(colours, QList<QColor>({rose, QColor(), QColor()}));
        QCOMPARE(afterTwoDateClicks, initial);
        QCOMPARE(afterTwoContractorClicks,
                 QStringList(
                     {"ООО \"Лакокраска\"", "ООО \"Металлснаб-Урал\"", "ООО \"Металлснаб-Урал\""}));
        QVERIFY(!orders().isOpen());
    }

    // Blanks received from the blanks shop into the blanks warehouse come from department 5,
    // which shares its number with a supplier: the journal names the department there and
    // the supplier on a bought order.
    void journalNamesTheSourceOfEachOrder() {
        // Warehouse 12 with contractor 5: the journal must show the department numbered 5, not the
        // supplier that shares that number.
        const int fromShop =
            m_db->scalar(QStringLiteral("insert into stk_stocks.stock_in (date_in, id_department, "
                                        "id_jur_pers, id_accomp_doc) values (current_date, 12, "
                                        "5, '0') returning id"))
                .toInt();
        QString shop, supplier;
        m_on[Form37] = acting([&] {
            QVERIFY(orders().locate(QStringLiteral("id"), fromShop));
            // The caption is read inside the window, while the journal dataset is open and joined.
            shop = orders().field(QStringLiteral("jp_caption")).asString();
            QVERIFY(orders().locate(QStringLiteral("id"), 1));
            supplier = orders().field(QStringLiteral("jp_caption")).asString();
        });
        Form37->showJournal();
        QCOMPARE(shop, QStringLiteral("Заготовительный цех"));
        QCOMPARE(supplier, QStringLiteral("ООО \"Лакокраска\""));
    }

    // Back from the lines the journal shows their acceptance, still standing on the order.
    void journalAfterAcceptance() {
        QColor before, after;
        int recNo = 0;
        m_on[Form38] = acting([] {
            QVERIFY(lines().locate(QStringLiteral("id"), 3));
            doubleClickRow(Form38, "DBGridEh1");
        });
        // Order 2 is read before and after the double click that opens its lines, so the same grid
        // row can be compared.
        m_on[Form37] = acting([&] {
            QVERIFY(orders().locate(QStringLiteral("id"), 2));
            recNo = orders().recNo();
            before = rowColour(Form37, recNo - 1);
            doubleClickRow(Form37, "DBGridEh1");
            // The journal must still stand on order 2 after it refreshes.
            QCOMPARE(orders().field(QStringLiteral("id")).asInteger(), 2);
            after = rowColour(Form37, orders().recNo() - 1);
        });
        Form37->showJournal();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(before, rose);
        QCOMPARE(after, QColor());
        // Item 105 ends with 5000 in warehouse 10 at 4.2, and no message box was shown along the
        // way.
        QCOMPARE(stockOf(105), QStringLiteral("10/5000/4.2"));
    }

    // Each order on its own merits, whatever was tried before it; the lines go with the order
    // and the purchase lines they were taken from are to be bought again.
    void deleteOrders() {
        const int order = newOrder(10);
        newLine(order, 101, "1000", "84", 2);
        newLine(order, 105, "10", "4");
        m_on[Form37] = acting([&] {
            // Order 2 and order 1 have accepted lines and must be refused; the new order lies
            // between them, which checks that an earlier refusal does not affect the next try.
            for (int id : {2, order, 1}) {
                QVERIFY(orders().locate(QStringLiteral("id"), id));
                click(Form37, "Button3");
            }
        });
        Form37->showJournal();
        const QString refusal =
            QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно.");
        QCOMPARE(boxTexts(),
                 QStringList(
                     {refusal, "Удалить ордер (будут удалены все строки спецификации)?", refusal}));
        // The delete question defaults to No.
        QVERIFY(m_boxes[1].defaultNo);
        // Only the new order is gone; orders 1 to 4 remain.
        QCOMPARE(m_db->scalar("select string_agg(id::text, ' ' order by id) from "
                              "stk_stocks.stock_in"),
                 QStringLiteral("1 2 3 4"));
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=") +
                             QString::number(order)),
                 0);
        QCOMPARE(purchaseState(2), QStringLiteral("1/f/1"));
    }

    // A line accepted on another workstation after the question was answered keeps its order.
    void deleteOrderWhoseLineIsAcceptedMeanwhile() {
        const int order = newOrder(10);
        const int line = newLine(order, 105, "10", "4");
        // Called for every message box; when the Yes/No question comes up, the line is accepted in
        // the database before the deletion goes ahead, as another workstation would do.
        m_onBox = [&](const MessageRecord& m) {
            if (m.buttons == MsgButtons::YesNo)
                m_db->exec(QStringLiteral("update stk_stocks.spec_in set accept=true where id=") +
                           QString::number(line));
        };
        m_on[Form37] = acting([&] {
            QVERIFY(orders().locate(QStringLiteral("id"), order));
            click(Form37, "Button3");
        });
        Form37->showJournal();
        // The question is followed by the refusal, so the deletion checks acceptance again after
        // the answer and does not delete.
        QCOMPARE(boxTexts().size(), 2);
        QVERIFY(boxTexts().last().startsWith(QStringLiteral("У ордера есть принятые")));
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=") +
                             QString::number(order)),
                 1);
    }

    // The header editor: the supplier from the contractors with purchase documents, the
    // warehouse and the accompanying document, which is stored as typed.
    void saveOrderHeader_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<int>("contractor");  // 0: none picked
        QTest::addColumn<int>("warehouse");   // -1: none chosen
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");  // contractor/warehouse/document of the order
        // No document typed is stored as "0"; contractor 5 and warehouse 11 are kept as chosen.
        QTest::newRow("new, no document") << true << 5 << 11 << ""
                                          << ""
                                          << "5/11/0";
        // The document is stored as typed text, so "007" keeps its leading zeros.
        QTest::newRow("new, leading zeros") << true << 4 << 10 << "007"
                                            << ""
                                            << "4/10/007";
        // Without a supplier or a warehouse the editor refuses, and no new order appears, which
        // the empty "stored" stands for.
        QTest::newRow("new, no supplier") << true << 0 << 10 << "1"
                                          << "Все поля должны быть заполнены!"
                                          << "";
        QTest::newRow("new, no warehouse") << true << 4 << -1 << "1"
                                           << "Все поля должны быть заполнены!"
                                           << "";
        QTest::newRow("changed, leading zeros") << false << 5 << 11 << "0070"
                                                << ""
                                                << "5/11/0070";
        // Editing order 2 without picking a contractor keeps its contractor 4, and an erased
        // document becomes "0".
        QTest::newRow("changed, document erased") << false << 0 << 10 << ""
                                                  << ""
                                                  << "4/10/0";
    }
    void saveOrderHeader() {
        QFETCH(bool, adding);
        QFETCH(int, contractor);
        QFETCH(int, warehouse);
        QFETCH(QString, document);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        // The highest order id before the test, used later to find the order the editor inserts,
        // if any.
        const QString lastOrder = m_db->scalar("select max(id) from stk_stocks.stock_in");
        QStringList suppliers;
        bool suppliersOnly = false;
        QString number, shownContractor;
        m_on[Form37] = acting([&] {
            QVERIFY(orders().locate(QStringLiteral("id"), 2));
            // Button1 adds a new order and Button2 edits the current one, order 2.
            click(Form37, adding ? "Button1" : "Button2");
        });
        // Unlike acting handlers, this one returns the dialog result itself, so the editor's
        // outcome reaches the journal.
        m_on[Form39] = [&](FormBase* w) {
            number = text(w, "Edit1");
            shownContractor = text(w, "Edit3");
            // A supplier is picked only when the row names one; picking it opens the contractor
            // list through Button3.
            if (contractor) {
                m_on[Form34] = acting([&] {
                    suppliers = column(DataModule6->jur_person, "id");
                    suppliersOnly = control<QCheckBox>(Form34, "CheckBox1")->isChecked();
                    QVERIFY(DataModule6->jur_person.locate(QStringLiteral("id"), contractor));
                    click(Form34, "Button2");
                });
                click(w, "Button3");
            }
            // A key value of -1 leaves no warehouse chosen.
            control<DbLookupCombo>(w, "cb_department")->setKeyValue(warehouse);
            type(w, "Edit2", document);
            // The result is reset to Rejected before saving, so a save that stops at a message box
            // returns Rejected rather than an earlier result.
            w->setResult(QDialog::Rejected);
            click(w, "Button1");
            return w->result();
        };
        Form37->showJournal();
        // A new order shows an empty number and contractor; editing shows order 2 and its
        // contractor.
        QCOMPARE(number, adding ? QString() : QStringLiteral("2"));
        QCOMPARE(shownContractor, adding ? QString() : QStringLiteral("ООО \"Металлснаб-Урал\""));
        if (contractor) {
            // When picking, the list offers only contractors 4 and 5, with the suppliers-only box
            // checked.
            QCOMPARE(suppliers, QStringList({"4", "5"}));
            QVERIFY(suppliersOnly);
            // Whoever opens the contractors next sees all of them.
            QCOMPARE(DataModule6->jur_person.sql(), TDataModule6::jurPersonSql);
        }
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        // For a new order, the row is the one above the old maximum id; when none was inserted the
        // query yields nothing and compares equal to an empty "stored".
        const QString which =
            adding ? QStringLiteral("(select max(id) from stk_stocks.stock_in where id>%1)")
                         .arg(lastOrder)
                   : QStringLiteral("2");
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', id_jur_pers, id_department, "
                                             "id_accomp_doc) from stk_stocks.stock_in where id=") +
                              which),
                 stored);
        // A saved new order is dated today.
        if (adding && !stored.isEmpty())
            QCOMPARE(m_db->scalar(QStringLiteral("select date_in = current_date from "
                                                 "stk_stocks.stock_in where id=") +
                                  which),
                     QStringLiteral("t"));
    }

    // Acceptance by a double click: the line's quantity into the order's warehouse, the
    // weighted average price into every row of the item and into its cost price.
    void acceptLine_data() {
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("purchaseLine");
        QTest::addColumn<QString>("before");     // %1: the line
        QTest::addColumn<QString>("elsewhere");  // while the window shows; %1: the line
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stockAfter");
        QTest::addColumn<QString>("costAfter");
        QTest::addColumn<QString>("purchaseAfter");
        QTest::addColumn<bool>("acceptedAfter");
        // (85.625 * 3300 + 90 * 50) / 3350
        QTest::newRow("item in two warehouses")
            << 10 << 101 << "50"
            << "90" << 0
            << "insert into stk_stocks.stock (id_stock, id_ii, count, price) values (11, 101, 100, "
               "85.625)"
            << ""
            << ""
            << "10/3250/85.6903 11/100/85.6903"
            << "85.6903"
            << "" << true;
        // (85.625 * 3200 + 80 * 100) / 3300
        QTest::newRow("first row in this warehouse") << 11 << 101 << "100"
                                                     << "80" << 0 << ""
                                                     << ""
                                                     << ""
                                                     << "10/3200/85.4545 11/100/85.4545"
                                                     << "85.4545"
                                                     << "" << true;
        // With no stock rows, the line's own quantity and price become the only row, and the cost
        // price is 37.5.
        QTest::newRow("no stock anywhere")
            << 10 << 107 << "40"
            << "37.5" << 0 << "delete from stk_stocks.stock where id_ii=107"
            << ""
            << ""
            << "10/40/37.5"
            << "37.5"
            << "" << true;
        // (85.625 * 3200 + 84 * 1000) / 4200; the purchase line and its request are done.
        QTest::newRow("from a purchase line") << 10 << 101 << "1000"
                                              << "84" << 2 << ""
                                              << ""
                                              << ""
                                              << "10/4200/85.2381"
                                              << "85.2381"
                                              << "2/t/2" << true;
        // Stock of -40 plus a line of 40 totals zero, so no average can be computed: an error is
        // shown and stock, cost (38) and the line stay as they were.
        QTest::newRow("stock and line make nothing")
            << 10 << 107 << "40"
            << "37.5" << 0
            << TestDb::withoutStockCheck("update stk_stocks.stock set count=-40 where id_ii=107")
            << ""
            << "Невозможно рассчитать среднюю цену: количество ТМЦ на складах вместе со строкой "
               "равно нулю!"
            << "10/-40/38"
            << "38"
            << "" << false;
        // A line already accepted is not accepted again: the double click changes nothing, the
        // stock in warehouse 10 stays 3200 at 85.625 and no box is shown.
        QTest::newRow("accepted before")
            << 10 << 101 << "50"
            << "90" << 0 << "update stk_stocks.spec_in set accept=true where id=%1"
            << ""
            << ""
            << "10/3200/85.625"
            << "85.625"
            << "" << true;
        // Another workstation was quicker: its acceptance added the quantity, this one adds
        // nothing more.
        QTest::newRow("accepted meanwhile")
            << 10 << 101 << "50"
            << "90" << 0 << ""
            << "update stk_stocks.spec_in set accept=true where id=%1"
            << "Строка спецификации уже принята!"
            << "10/3200/85.625"
            << "85.625"
            << "" << true;
        // The server refuses the last statement: nothing of the acceptance stays.
        QTest::newRow("failed at the cost price") << 10 << 101 << "1000"
                                                  << "84" << 2 << ""
                                                  << ""
                                                  << "отказ сервера"
                                                  << "10/3200/85.625"
                                                  << "85.625"
                                                  << "2/f/1" << false;
    }
    void acceptLine() {
        QFETCH(int, warehouse);
        QFETCH(int, item);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(int, purchaseLine);
        QFETCH(QString, before);
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, stockAfter);
        QFETCH(QString, costAfter);
        QFETCH(QString, purchaseAfter);
        QFETCH(bool, acceptedAfter);
        // Only this row gets the trigger, which refuses any change of the item's cost price.
        if (QByteArray(QTest::currentDataTag()) == "failed at the cost price")
            refuseUpdateOf(QStringLiteral("cmn_inventory_items.inventory_items"),
                           QStringLiteral("new.cost_price <> old.cost_price"));
        const int order = newOrder(warehouse);
        const int line = newLine(order, item, quantity, price, purchaseLine);
        const QString lineId = QString::number(line);
        // The row's setup statement runs with %1 replaced by the new line's id.
        if (!before.isEmpty()) m_db->exec(QString(before).replace("%1", lineId));
        // Whether the line was already accepted before the window opened decides the expected row
        // colour.
        const bool acceptedBefore = lineRow(line).endsWith(QStringLiteral("/t"));
        QColor colour;
        QString mark;
        // The window is opened through the journal, then the line is located, its colour read and
        // double-clicked.
        inLinesOf(order, [&] {
            QVERIFY(lines().locate(QStringLiteral("id"), line));
            colour = rowColour(Form38, lines().recNo() - 1);
            // This statement runs after the window has loaded the lines, so the window still shows
            // the line as unaccepted when it is double-clicked.
            if (!elsewhere.isEmpty()) m_db->exec(QString(elsewhere).replace("%1", lineId));
            doubleClickRow(Form38, "DBGridEh1");
            mark = lines().field(QStringLiteral("plus")).asString();
        });
        // A line not yet accepted is rose; an accepted one has no background.
        QCOMPARE(colour, acceptedBefore ? QColor() : rose);
        // With no box expected, any box fails the test and its text is printed; otherwise there
        // must be exactly one, captioned as an error and containing the expected text.
        if (box.isEmpty())
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        else
            QVERIFY2(m_boxes.size() == 1 && m_boxes[0].text.contains(box) &&
                         m_boxes[0].caption == QStringLiteral("Ошибка"),
                     qPrintable(boxTexts().join('|')));
        QCOMPARE(stockOf(item), stockAfter);
        QCOMPARE(costOf(item), costAfter);
        // Only rows taken from a purchase line check its state: done on success, unchanged after
        // the server refusal.
        if (purchaseLine) QCOMPARE(purchaseState(purchaseLine), purchaseAfter);
        QCOMPARE(lineRow(line).endsWith(QStringLiteral("/t")), acceptedAfter);
        // The window stays on the line and shows what the database holds.
        QCOMPARE(mark, acceptedAfter ? QStringLiteral("ok") : QStringLiteral("no"));
    }

    // Two workstations accept the same line at the same moment: the other one's acceptance is
    // in flight when this window's double click comes. The quantity reaches stock once.
    void concurrentAcceptance_data() {
        QTest::addColumn<bool>("otherCommits");
        QTest::newRow("the other one commits") << true;
        QTest::newRow("the other one rolls back") << false;
    }
    void concurrentAcceptance() {
        QFETCH(bool, otherCommits);
        const int order = newOrder(10);
        const int line = newLine(order, 101, "50", "90");
        // Created inside the window handler, after the lines have been loaded, so its transaction
        // is still open when the double click comes.
        std::optional<OtherWorkstation> other;
        inLinesOf(order, [&] {
            QVERIFY(lines().locate(QStringLiteral("id"), line));
            // The other workstation accepts the line only if it is still unaccepted and adds the
            // same 50 to warehouse 10; whether it commits or rolls back is set by the row.
            other.emplace(m_db->name(),
                          QStringLiteral("update stk_stocks.spec_in set accept=true where id=%1 "
                                         "and not accept;update stk_stocks.stock set "
                                         "count=count+50 where id_stock=10 and id_ii=101")
                              .arg(line),
                          otherCommits);
            doubleClickRow(Form38, "DBGridEh1");
        });
        // The other workstation's transaction has to finish without error as well.
        QVERIFY(other && other->finish());
        // 3200 plus 50 either way: after the other commits, this window adds nothing; after a
        // rollback, this window's own acceptance adds the 50.
        QCOMPARE(m_db->scalar("select trim_scale(count) from stk_stocks.stock where id_stock=10 "
                              "and id_ii=101"),
                 QStringLiteral("3250"));
        QCOMPARE(lineRow(line).endsWith(QStringLiteral("/t")), true);
        if (otherCommits) {
            QCOMPARE(boxTexts(), QStringList{"Строка спецификации уже принята!"});
            QCOMPARE(costOf(101), QStringLiteral("85.625"));
        } else {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(costOf(101), QStringLiteral("85.6923"));  // (85.625 * 3200 + 90 * 50) / 3250
        }
    }

    // The line is deleted on another workstation while this window's double click waits for
    // it: the storekeeper is told it is gone, nothing reaches stock, and the window shows the
    // lines that are left.
    void acceptLineDeletedMeanwhile() {
        const int order = newOrder(10);
        const int line = newLine(order, 101, "50", "90");
        const int kept = newLine(order, 105, "10", "4");
        std::optional<OtherWorkstation> other;
        QStringList shown;
        inLinesOf(order, [&] {
            QVERIFY(lines().locate(QStringLiteral("id"), line));
            // The other workstation deletes the line that this window is about to double-click.
            other.emplace(m_db->name(),
                          QStringLiteral("delete from stk_stocks.spec_in where id=%1").arg(line),
                          true);
            doubleClickRow(Form38, "DBGridEh1");
            shown = column(lines(), "id");
        });
        // The other workstation's transaction has to finish without error.
        QVERIFY(other && other->finish());
        QCOMPARE(boxTexts(), QStringList{"Строка спецификации не найдена: её удалили на другом "
                                         "рабочем месте."});
        QCOMPARE(stockOf(101), QStringLiteral("10/3200/85.625"));
        QCOMPARE(costOf(101), QStringLiteral("85.625"));
        // The window reloads, so only the line that was left is listed.
        QCOMPARE(shown, QStringList{QString::number(kept)});
    }

    void deleteLine_data() {
        QTest::addColumn<bool>("acceptedBefore");
        QTest::addColumn<bool>("acceptedMeanwhile");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("lineLeft");
        QTest::addColumn<QString>("purchaseAfter");
        const QString question = QStringLiteral("Удалить строку?");
        const QString refusal = QStringLiteral("Невозможно удалить принятую строку спецификации!");
        QTest::newRow("to be bought again")
            << false << false << true << QStringList{question} << false << "1/f/1";
        QTest::newRow("answered no")
            << false << false << false << QStringList{question} << true << "2/f/1";
        // An accepted line is refused straight away, without a question.
        QTest::newRow("accepted") << true << false << true << QStringList{refusal} << true
                                  << "2/f/1";
        // The question is asked from the window's stale data, then the line is found accepted and
        // refused.
        QTest::newRow("accepted meanwhile")
            << false << true << true << QStringList{question, refusal} << true << "2/f/1";
    }
    void deleteLine() {
        QFETCH(bool, acceptedBefore);
        QFETCH(bool, acceptedMeanwhile);
        QFETCH(bool, yes);
        QFETCH(QStringList, boxes);
        QFETCH(bool, lineLeft);
        QFETCH(QString, purchaseAfter);
        const int order = newOrder(10);
        const int line = newLine(order, 101, "1000", "84", 2);
        const QString accept =
            QStringLiteral("update stk_stocks.spec_in set accept=true where id=%1").arg(line);
        // Accepted before the window opens, so the window itself already knows.
        if (acceptedBefore) m_db->exec(accept);
        // The answer given to the delete question.
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        inLinesOf(order, [&] {
            // Accepted after the window loaded the lines, so only a check against the database can
            // catch it.
            if (acceptedMeanwhile) m_db->exec(accept);
            click(Form38, "Button3");
        });
        QCOMPARE(boxTexts(), boxes);
        // The first box defaults to No exactly when it is the Yes/No question, so a refusal box
        // has no default of No.
        QCOMPARE(m_boxes[0].defaultNo, m_boxes[0].buttons == MsgButtons::YesNo);
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id=") +
                             QString::number(line)),
                 lineLeft ? 1 : 0);
        QCOMPARE(purchaseState(2), purchaseAfter);
    }

    // A line entered by hand: the item from the item list, the quantity and price typed with
    // a comma or a point.
    void handEnteredLine_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("written");
        // "12,5" with a comma is stored as 12.5, and the unit 4 comes from item 105.
        QTest::newRow("comma and point") << "12,5"
                                         << "3.75"
                                         << ""
                                         << "105/4/12.5/3.75/f";
        // A missing price is refused and nothing is written.
        QTest::newRow("no price") << "12,5"
                                  << ""
                                  << "Все поля должны быть заполнены!"
                                  << "";
    }
    void handEnteredLine() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, box);
        QFETCH(QString, written);
        const int order = newOrder(10);
        QString title, unit;
        QStringList offered;
        bool addHidden = false;
        QStringList shownLines;
        // The item list opened from the line editor: its contents and the add button are recorded,
        // then item 105 is chosen.
        m_on[Form3] = acting([&] {
            offered = column(DataModule6->inventory_items, "id");
            // The list's add button must be hidden while it is used to choose an item.
            addHidden = !control<QPushButton>(Form3, "Button1")->isVisibleTo(Form3);
            QVERIFY(DataModule6->inventory_items.locate(QStringLiteral("id"), 105));
            click(Form3, "Button2");
        });
        // The line editor returns its result to the lines window; clicking Button5 opens the item
        // list handled above.
        m_on[Form40] = [&](FormBase* w) {
            title = control<QGroupBox>(w, "GroupBox1")->title();
            click(w, "Button5");
            unit = control<QLabel>(w, "Label5")->text();
            type(w, "Edit3", quantity);
            type(w, "Edit4", price);
            // The result is reset before saving so that a refused save returns Rejected.
            w->setResult(QDialog::Rejected);
            click(w, "Button1");
            // When the save did not accept the dialog, Button2 is clicked too before the result is
            // returned.
            if (w->result() != QDialog::Accepted) click(w, "Button2");
            return w->result();
        };
        inLinesOf(order, [&] {
            click(Form38, "Button1");
            shownLines = column(lines(), "marka");
        });
        QCOMPARE(title, QStringLiteral("Приходный ордер № ") + QString::number(order));
        QVERIFY(addHidden);
        QVERIFY(offered.contains(QStringLiteral("204")));   // a blank
        QVERIFY(!offered.contains(QStringLiteral("401")));  // a product
        // Item 0 is not offered either.
        QVERIFY(!offered.contains(QStringLiteral("0")));
        QCOMPARE(unit, QStringLiteral("шт"));
        // The unit label is empty again after the editor is done.
        QVERIFY(control<QLabel>(Form40, "Label5")->text().isEmpty());
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', id_gds, id_msm, "
                                             "trim_scale(cnt_gds), trim_scale(price), accept) "
                                             "from stk_stocks.spec_in where id_stock_in=") +
                              QString::number(order)),
                 written);
        // The lines window shows the new line once it has been written, and nothing otherwise.
        QCOMPARE(shownLines.size(), written.isEmpty() ? 0 : 1);
        // The item list is back as the menu opens it.
        QVERIFY(control<QPushButton>(Form3, "Button1")->isVisibleTo(Form3));
    }

    // Several purchase lines at once, in one transaction: all of them or, when another order
    // took one of them meanwhile, none.
    void takePurchaseLines_data() {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("linesAfter");
        QTest::addColumn<QString>("statesAfter");
        // Both purchase lines become order lines, carrying their items, units, quantities, prices
        // and ids, and both purchase lines are set to state 2.
        QTest::newRow("both") << ""
                              << ""
                              << "101/1/1000/84/2 103/2/400/143/3"
                              << "2 2";
        QTest::newRow("one taken meanwhile")
            << "update stk_purchase.purchase_spec set state=2 where id=3"
            << "Строка заявки на закупку уже взята в приходный ордер!"
            << ""
            << "1 2";
    }
    void takePurchaseLines() {
        QFETCH(QString, elsewhere);
        QFETCH(QString, box);
        QFETCH(QString, linesAfter);
        QFETCH(QString, statesAfter);
        const int order = newOrder(10);
        QStringList offered, offeredAgain;
        int showings = 0;
        // The picker is shown once for each click on Button6; the first showing selects every row
        // and confirms, the second only records what is offered.
        m_on[Form65] = [&](FormBase* w) {
            Dataset& ds = *w->findChild<Dataset*>(QStringLiteral("purchase_spec"));
            // The first showing (showings 0) fills offered, any later one offeredAgain.
            QStringList& listed = showings++ ? offeredAgain : offered;
            listed = column(ds, "id");
            listed.sort();
            // A later showing, or a picker with nothing to offer, is closed without choosing.
            if (showings > 1 || ds.isEmpty()) return int(QDialog::Rejected);
            auto* grid = control<DbGrid>(w, "DBGridEh1");
            // Every row is selected, so all offered purchase lines are taken together.
            for (int r = 0; r < ds.recordCount(); ++r)
                grid->selectionModel()->select(
                    grid->model()->index(r, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Runs after the picker loaded its rows and before confirming, so the picker's data is
            // already stale.
            if (!elsewhere.isEmpty()) m_db->exec(elsewhere);
            w->setResult(QDialog::Rejected);
            click(w, "Button2");
            return w->result();
        };
        inLinesOf(order, [&] {
            // The second click checks what the picker offers after the first attempt.
            click(Form38, "Button6");
            click(Form38, "Button6");
        });
        QCOMPARE(offered, QStringList({"2", "3"}));
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id_gds, id_msm, "
                                             "trim_scale(cnt_gds), trim_scale(price), "
                                             "id_purchase_spec), ' ' order by id_gds) from "
                                             "stk_stocks.spec_in where id_stock_in=") +
                              QString::number(order)),
                 linesAfter);
        QCOMPARE(m_db->scalar("select string_agg(state::text, ' ' order by id) from "
                              "stk_purchase.purchase_spec where id in (2, 3)"),
                 statesAfter);
        // Taken lines are offered no more.
        QCOMPARE(offeredAgain, box.isEmpty() ? QStringList() : QStringList{"2"});
    }
};

// The runner builds the application object the windows need, then runs each test, its data rows
// included, between init and cleanup.
QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
