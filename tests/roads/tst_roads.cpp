// The plant's roads end to end through the real windows, each told as the users walk it: a
// customer's request from its lines to the goods shipped, and a bought material from its purchase
// request to the goods accepted into stock.

#include <QDateTimeEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "production/current_production.h"
#include "production/demand.h"
#include "production/requests.h"
#include "production/reserve.h"
#include "purchasing/purchase_lines.h"
#include "purchasing/purchase_requests.h"
#include "reference/contractors.h"
#include "reference/items.h"
#include "reference/persons.h"
#include "shipping/shipment_lines.h"
#include "shipping/shipment_requests.h"
#include "shopfloor/journal.h"
#include "shopfloor/work_record.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "warehouse/finished_goods.h"
#include "warehouse/issue.h"
#include "warehouse/movements.h"
#include "warehouse/production_receipts.h"
#include "warehouse/raw_stock.h"
#include "warehouse/receipt_lines.h"
#include "warehouse/receipts.h"

namespace {

// The plant of every road: the reference data of the demo plant (items, processes, people,
// contractors, warehouses) with its operational data emptied as "Очистить базу" does, and
// a few opening balances.
namespace plant {
constexpr int customer = 3;       // ООО "Вентмонтаж"
constexpr int manager = 3;        // Ершов: executor of the customer's and purchase requests
constexpr int metalSupplier = 4;  // ООО "Металлснаб-Урал"
constexpr int paintSupplier = 5;  // ООО "Лакокраска"
constexpr int rawWarehouse = 10;  // metal
constexpr int paintWarehouse = 11;
constexpr int blankWarehouse = 12;
constexpr int goodsWarehouse = 13;
constexpr int assemblyShop = 7;
constexpr int sheet = 101;         // bought: 3200 in stock at 85.625
constexpr int strip = 104;         // bought: the support's blank, 0.6 a piece, none in stock
constexpr int bracketBlank = 201;  // made here: 50 in stock at 120.4
constexpr int grey = 304;          // RAL 7035: 1 in stock at 485
constexpr int bracket = 401;       // painted: one blank and 0.08 paint a piece; drill, paint, pack
constexpr int support = 405;       // unpainted; cut, drill, assemble
constexpr int cutter = 8;
constexpr int driller = 9;
constexpr int painter = 12;
constexpr int painterMate = 13;
constexpr int assembler = 14;

const QString openingSql = QStringLiteral(
    "select truncate_tables('mnf_app'); truncate table mnf_proc_tech.tp_operation; "
    "truncate table accounts_dep.smena; truncate table accounts_dep.h_tabel; "
    "truncate table accounts_dep.person_temp; select truncate_tables('stk_stocks'); "
    "select truncate_tables('stk_purchase');"
    "insert into stk_stocks.stock (id_stock, id_ii, id_ral, count, reserve, price) values "
    "(10, 101, 0, 3200, 0, 85.625), (12, 201, 0, 50, 0, 120.4), (11, 304, 0, 1, 0, 485);"
    "update cmn_inventory_items.inventory_items set cost_price=485 where id=304");
}  // namespace plant

const QString releaseQuestion = QStringLiteral(
    "После закрытия окна редактирование спецификации будет невозможно. Закрыть окно?");

Dataset& purchaseJournal() { return Form60->requests(); }
Dataset& purchaseLines() { return *Form62->findChild<Dataset*>(QStringLiteral("purchase_spec")); }
Dataset& receiptLines() { return *Form38->findChild<Dataset*>(QStringLiteral("spec_in")); }
Dataset& dataOf(const QObject* window, const char* name) {
    return *window->findChild<Dataset*>(QLatin1String(name));
}

}  // namespace

class TestRoads : public WindowTest {
    Q_OBJECT

    // An edit window's user: fills it and presses "Записать".
    static std::function<int(FormBase*)> saving(std::function<void(FormBase*)> fill) {
        return [fill = std::move(fill)](FormBase* w) {
            w->setResult(QDialog::Rejected);
            fill(w);
            click(w, "Button1");
            return w->result();
        };
    }
    // The next showing of a list opened to pick stands on the row with `id` and chooses it.
    void pickFrom(FormBase* list, Dataset& rows, int id, const char* field = "id") {
        m_on[list] = acting([list, &rows, id, field] {
            QVERIFY(rows.locate(QLatin1String(field), id));
            click(list, "Button2");
        });
    }
    QString row(const QString& sql) { return m_db->scalar(sql); }
    int id(const QString& sql) { return m_db->scalar(sql).toInt(); }

    // Marketing: the customer's request with `product`/colour/quantity/price lines, entered in
    // the request list, its header editor and its lines window. Answers the request's id.
    struct Line {
        int product, colour;
        QString quantity, price;
    };
    int enterRequest(const QList<Line>& lines) {
        m_on[Form43] = saving([this](FormBase* header) {
            pickFrom(Form34, DataModule6->jur_person, plant::customer);
            click(header, "Button3");
            pickFrom(Form5, DataModule6->workers, plant::manager);
            click(header, "Button5");
            control<QDateTimeEdit>(header, "DateTimePicker1")->setDate(QDate::currentDate());
            control<QDateTimeEdit>(header, "DateTimePicker2")->setDate(QDate::currentDate());
        });
        int next = 0;
        m_on[Form44] = saving([&](FormBase* editor) {
            const Line& line = lines[next++];
            pickFrom(Form3, DataModule6->inventory_items, line.product);
            click(editor, "Button5");
            control<DbLookupCombo>(editor, "LCB_ral")->setKeyValue(line.colour);
            type(editor, "Edit3", line.quantity);
            type(editor, "Edit1", line.price);
        });
        m_on[Form42] = acting([&] {
            for (int i = 0; i < lines.size(); ++i) click(Form42, "Button1");
        });
        int request = 0;
        m_on[Form41] = acting([&] {
            click(Form41, "Button1");
            request = id("select max(id) from mnf_app.app_doc");
            QVERIFY(DataModule6->app_doc.locate(QStringLiteral("id"), request));
            doubleClickRow(Form41, "DBGridEh1");
        });
        Form41->showFromMenu();
        return request;
    }
    int lineOf(int request, int product) {
        return id(QStringLiteral("select id from mnf_app.app_spec where id_app_doc=%1 and id_ii=%2")
                      .arg(request)
                      .arg(product));
    }

    // The planner: current production, the product's row, its line and "Резерв". An issue
    // window that comes is cancelled unless `issue` acts in it.
    void reserve(int product, int line, std::function<void()> issue = {}) {
        if (!issue) issue = [] { click(Form72, "Button2"); };
        m_on[Form72] = acting(issue);
        m_on[Form48] = acting([line] {
            QVERIFY(DataModule6->app_spec.locate(QStringLiteral("id"), line));
            click(Form48, "Button1");
        });
        m_on[Form46] = acting([product] {
            QVERIFY(dataOf(Form46, "app_spec").locate(QStringLiteral("id_ii"), product));
            doubleClickRow(Form46, "DBGridEh1");
        });
        Form46->showFromMenu();
    }
    // The reserve once the stock suffices: the issue window takes the blank (and the paint)
    // from the warehouses chosen.
    void reserveAndIssue(int product, int line, int blankFrom, int paintFrom) {
        reserve(product, line, [=] {
            control<DbLookupCombo>(Form72, "cb_stock")->setKeyValue(blankFrom);
            if (paintFrom) control<DbLookupCombo>(Form72, "cb_ral_stock")->setKeyValue(paintFrom);
            click(Form72, "Button1");
        });
    }

    // Purchasing: the automatic request holding `purchaseLine` gets its supplier in the
    // journal; the line its price; the line goes to "Закупка" and the request is released.
    void buy(int purchaseLine, int supplier, const QString& price) {
        const int request =
            id(QStringLiteral("select id_purchase_doc from stk_purchase.purchase_spec where id=%1")
                   .arg(purchaseLine));
        pickFrom(Form34, DataModule6->jur_person, supplier);
        m_on[Form66] = saving([price](FormBase* w) { type(w, "Edit1", price); });
        m_on[Form62] = acting([purchaseLine] {
            QVERIFY(purchaseLines().locate(QStringLiteral("id"), purchaseLine));
            emit control<DbGrid>(Form62, "DBGridEh1")
                ->cellButtonClicked(QStringLiteral("gds_price"));
            doubleClickRow(Form62, "DBGridEh1");
            click(Form62, "Button4");
        });
        m_on[Form60] = acting([request] {
            QVERIFY(purchaseJournal().locate(QStringLiteral("id"), request));
            emit control<DbGrid>(Form60, "DBGridEh1")
                ->cellButtonClicked(QStringLiteral("s_jp_caption"));
            doubleClickRow(Form60, "DBGridEh1");
        });
        Form60->showFromMenu();
    }
    // Purchasing: a new request to the supplier, one line of `item` priced, switched to
    // "Закупка", and the request released on closing its lines. Answers the request's id.
    int releasePurchaseRequest(int supplier, int item, const QString& quantity,
                               const QString& price) {
        m_on[Form61] = saving([this, supplier](FormBase* header) {
            pickFrom(Form34, DataModule6->jur_person, supplier);
            click(header, "Button3");
            pickFrom(Form5, DataModule6->workers, plant::manager);
            click(header, "Button5");
        });
        m_on[Form63] = saving([&](FormBase* line) {
            pickFrom(Form3, DataModule6->inventory_items, item);
            click(line, "Button5");
            type(line, "Edit3", quantity);
            type(line, "Edit1", price);
        });
        m_on[Form62] = acting([] {
            click(Form62, "Button1");
            doubleClickRow(Form62, "DBGridEh1");  // "Оформление" -> "Закупка"
            click(Form62, "Button4");             // asks, and releases the request
        });
        qint64 request = 0;
        m_on[Form60] = acting([&] {
            click(Form60, "Button1");
            request = purchaseJournal().field(QStringLiteral("id")).asInteger();
            doubleClickRow(Form60, "DBGridEh1");
        });
        Form60->showFromMenu();
        return int(request);
    }

    // The raw-materials warehouse: a receipt order from the supplier into `warehouse`, the
    // released purchase line taken into it through "Заявка", and accepted by a double click.
    void receiveAndAccept(int purchaseLine, int supplier, int warehouse, const QString& document) {
        m_on[Form39] = saving([&](FormBase* header) {
            pickFrom(Form34, DataModule6->jur_person, supplier);
            click(header, "Button3");
            control<DbLookupCombo>(header, "cb_department")->setKeyValue(warehouse);
            type(header, "Edit2", document);
        });
        m_on[Form65] = [&](FormBase* w) {
            Dataset& offered = dataOf(w, "purchase_spec");
            auto* grid = control<DbGrid>(w, "DBGridEh1");
            if (!offered.locate(QStringLiteral("id"), purchaseLine)) return int(QDialog::Rejected);
            grid->selectionModel()->select(
                grid->model()->index(offered.recNo() - 1, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            w->setResult(QDialog::Rejected);
            click(w, "Button2");
            return w->result();
        };
        m_on[Form38] = acting([&] {
            click(Form38, "Button6");
            QVERIFY(receiptLines().locate(QStringLiteral("id_purchase_spec"), purchaseLine));
            doubleClickRow(Form38, "DBGridEh1");
            click(Form38, "Button4");
        });
        m_on[Form37] = acting([&] {
            click(Form37, "Button1");
            const int order = id("select max(id) from stk_stocks.stock_in");
            QVERIFY(DataModule6->stock_in.locate(QStringLiteral("id"), order));
            doubleClickRow(Form37, "DBGridEh1");
        });
        m_on[Form36] = acting([] { click(Form36, "Button1"); });
        Form36->showFromMenu();
    }

    // The raw-materials storekeeper hands the line's blank (with its paint) to the shop.
    void release(int line, int blank) {
        const int material =
            id(QStringLiteral("select id from stk_stocks.spec_out where id_app_spec=%1 and "
                              "id_gds=%2")
                   .arg(line)
                   .arg(blank));
        m_on[Form47] = acting([material] {
            QVERIFY(DataModule6->spec_out.locate(QStringLiteral("id"), material));
            click(Form47, "Button1");
        });
        m_on[Form36] = acting([] { click(Form36, "Button3"); });
        Form36->showFromMenu();
    }

    // The foreman: "Добавить" in the journal, the product and its line, the worker, pieces and
    // hours, "Запись"; with a mate the record is then divided between the two.
    void work(int product, int line, int worker, const QString& pieces, const QString& hours,
              int mate = 0) {
        m_on[Form11] = acting([=, this] {
            control<DbLookupCombo>(Form11, "LCB_id_doc")->setKeyValue(product);
            control<DbLookupCombo>(Form11, "LCB_id_doc_item")->setKeyValue(line);
            pickFrom(Form5, DataModule6->workers, worker);
            click(Form11, "Button3");
            type(Form11, "Edit3", pieces);
            type(Form11, "Edit6", hours);
            click(Form11, "Button1");
            if (mate) {
                pickFrom(Form5, DataModule6->workers, mate);
                click(Form11, "Button7");
                click(Form11, "Button9");
            }
            if (Form11->recordId() != 0 && Form11->result() == 0) click(Form11, "Button2");
        });
        m_on[Form45] = acting([] { click(Form45, "Button1"); });
        Form45->showFromMenu();
    }

    // The finished-goods storekeeper: a new receipt order from the shop into the warehouse,
    // the finished lines marked and received.
    void receiveFinished(const QList<int>& lines) {
        m_on[Form54] = saving([](FormBase* w) {
            control<DbLookupCombo>(w, "lcb_dep_from")->setKeyValue(plant::assemblyShop);
            control<DbLookupCombo>(w, "lcb_stock")->setKeyValue(plant::goodsWarehouse);
        });
        m_on[Form53] = acting([&] {
            for (int line : lines) {
                QVERIFY(dataOf(Form53, "app_spec_in").locate(QStringLiteral("id"), line));
                click(Form53, "Button1");
            }
            click(Form53, "Button3");
        });
        m_on[Form51] = acting([] {
            click(Form51, "Button1");
            doubleClickRow(Form51, "DBGridEh1");
        });
        m_on[Form50] = acting([] { click(Form50, "Button1"); });
        Form50->showFromMenu();
    }

    // Marketing: a shipment request for the customer with the goods of `products`, all that
    // was made of each, reserved in the finished-goods warehouse. Answers the request's id.
    int drawUpShipment(const QList<QPair<int, QString>>& products) {
        m_on[Form68] = saving([this](FormBase* header) {
            pickFrom(Form34, DataModule6->jur_person, plant::customer);
            click(header, "Button3");
            pickFrom(Form5, DataModule6->workers, plant::manager);
            click(header, "Button5");
        });
        int next = 0;
        m_on[Form70] = acting([&] {
            QVERIFY(
                dataOf(Form70, "app_spec").locate(QStringLiteral("id_ii"), products[next].first));
            click(Form70, "Button1");
        });
        m_on[Form71] = saving([&](FormBase* w) {
            type(w, "Edit1", products[next++].second);
            control<DbLookupCombo>(w, "cb_stock")->setKeyValue(plant::goodsWarehouse);
        });
        m_on[Form69] = acting([&] {
            for (int i = 0; i < products.size(); ++i) click(Form69, "Button1");
        });
        int request = 0;
        m_on[Form67] = acting([&] {
            click(Form67, "Button1");
            request = id("select max(id) from stk_stocks.stock_out");
            QVERIFY(dataOf(Form67, "stock_out").locate(QStringLiteral("id"), request));
            doubleClickRow(Form67, "DBGridEh1");
        });
        Form67->showFromMenu();
        return request;
    }
    // The finished-goods warehouse ships every line of the shipment request.
    void ship(int request) {
        m_on[Form69] = acting([] {
            Dataset& lines = dataOf(Form69, "app_spec");
            for (int r = lines.recordCount(); r >= 1; --r) {
                lines.setRecNo(r);
                click(Form69, "Button5");
            }
        });
        m_on[Form67] = acting([request] {
            QVERIFY(dataOf(Form67, "stock_out").locate(QStringLiteral("id"), request));
            doubleClickRow(Form67, "DBGridEh1");
        });
        Form67->showForWarehouse();
    }

    // What marketing's lists show as the state of the customer's request and of the shipment.
    QString shownStates(int request, int shipment) {
        QString states;
        m_on[Form41] = acting([&] {
            QVERIFY(DataModule6->app_doc.locate(QStringLiteral("id"), request));
            states = DataModule6->app_doc.field(QStringLiteral("s_state")).asString();
        });
        Form41->showFromMenu();
        m_on[Form67] = acting([&] {
            Dataset& list = dataOf(Form67, "stock_out");
            QVERIFY(list.locate(QStringLiteral("id"), shipment));
            states += '/' + list.field(QStringLiteral("s_state")).asString();
        });
        Form67->showFromMenu();
        return states;
    }

    // The movement journal's rows after the first `skip`, as item/warehouse/quantity/kind/
    // balance after.
    QStringList movementsAfter(int skip) {
        QStringList rows;
        m_on[Form74] = acting([&] {
            Dataset& journal = dataOf(Form74, "stock");
            for (int r = skip + 1; r <= journal.recordCount(); ++r) {
                journal.setRecNo(r);
                rows << QStringList{journal.field(QStringLiteral("marka")).asString(),
                                    journal.field(QStringLiteral("s_caption")).asString(),
                                    journal.field(QStringLiteral("cnt")).asString(),
                                    journal.field(QStringLiteral("yesno")).asString(),
                                    journal.field(QStringLiteral("all_cnt")).asString()}
                            .join('/');
            }
        });
        Form74->showFromMenu();
        return rows;
    }

private slots:
    void initTestCase() {
        installSeams();
        // Every window, as the start-up creates them.
        createRemainingForms();
        // As the login leaves the production journal.
        for (Dataset* shift : {&DataModule6->Smena1, &DataModule6->Smena2, &DataModule6->Smena3,
                               &DataModule6->Smena4})
            shift->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
    }
    void init() {
        freshDatabase();
        m_db->exec(plant::openingSql);
        driveByWindow();
        control<QRadioButton>(Form45, "RadioButton1")->setChecked(true);
    }
    void cleanup() {
        DataModule6->app_spec.setFiltered(false);
        DataModule6->app_spec.close();
        dropDatabase();
    }

    // A customer's 20 brackets in RAL 7035 and 30 supports, from the request to the shipment.
    void customerRequestShipped() {
        const int movementsBefore = m_db->count(QStringLiteral("from stk_stocks.stk_move"));
        const int request = enterRequest(
            {{plant::bracket, plant::grey, "20", "300"}, {plant::support, 0, "30", "120"}});
        const int bracketLine = lineOf(request, plant::bracket);
        const int supportLine = lineOf(request, plant::support);

        // The brackets need 1.6 of paint and 1 is there: ordered on the planner's Yes. The
        // supports need 18 of strip and there is none: ordered at once.
        reserve(plant::bracket, bracketLine);
        reserve(plant::support, supportLine);
        QCOMPARE(boxTexts(), (QStringList{"Краски на складе недостаточно. Создать заявку?",
                                          "Создана заявка на закупку краски",
                                          "Создана заявка на закупку МТР"}));
        const int paintToBuy =
            id(QStringLiteral("select id from stk_purchase.purchase_spec where id_app_spec=%1")
                   .arg(bracketLine));
        const int stripToBuy =
            id(QStringLiteral("select id from stk_purchase.purchase_spec where id_app_spec=%1")
                   .arg(supportLine));

        buy(paintToBuy, plant::paintSupplier, "480");
        buy(stripToBuy, plant::metalSupplier, "96");
        receiveAndAccept(paintToBuy, plant::paintSupplier, plant::paintWarehouse, "31");
        receiveAndAccept(stripToBuy, plant::metalSupplier, plant::rawWarehouse, "8");

        reserveAndIssue(plant::bracket, bracketLine, plant::blankWarehouse, plant::paintWarehouse);
        reserveAndIssue(plant::support, supportLine, plant::rawWarehouse, 0);
        QCOMPARE(row("select string_agg(concat_ws('/', id_ii, trim_scale(reserve)), ' ' order by "
                     "id_ii) from stk_stocks.stock where reserve <> 0"),
                 QStringLiteral("104/18 201/20 304/1.6"));
        release(bracketLine, plant::bracketBlank);
        release(supportLine, plant::strip);

        work(plant::bracket, bracketLine, plant::driller, "20", "3");
        work(plant::bracket, bracketLine, plant::painter, "20", "6", plant::painterMate);
        work(plant::bracket, bracketLine, plant::assembler, "20", "1");
        work(plant::support, supportLine, plant::cutter, "30", "4");
        work(plant::support, supportLine, plant::driller, "30", "2");
        work(plant::support, supportLine, plant::assembler, "30", "5");

        receiveFinished({bracketLine, supportLine});
        const int shipment = drawUpShipment({{plant::bracket, "20"}, {plant::support, "30"}});
        ship(shipment);

        QVERIFY2(m_boxes.size() == 5 && m_boxes[3].text == releaseQuestion &&
                     m_boxes[4].text == releaseQuestion,
                 qPrintable(boxTexts().join('|')));
        // The request and the shipment.
        QCOMPARE(shownStates(request, shipment), QStringLiteral("Отгружено/Отгружено"));
        QCOMPARE(row(QStringLiteral("select state || ' ' || (select string_agg(concat_ws('/', "
                                    "id_ii, state, trim_scale(done), trim_scale(gds_price), "
                                    "trim_scale(job_price), accept_stock), ' ' order by id) from "
                                    "mnf_app.app_spec where id_app_doc=%1) from mnf_app.app_doc "
                                    "where id=%1")
                         .arg(request)),
                 QStringLiteral("1 401/5/20/3181/373/2 405/5/30/1728/367.5/2"));
        QCOMPARE(row(QStringLiteral("select state || ' ' || (select string_agg(concat_ws('/', "
                                    "id_gds, trim_scale(cnt_gds), so_state), ' ' order by id) "
                                    "from stk_stocks.spec_out where id_stock_out=%1) from "
                                    "stk_stocks.stock_out where id=%1")
                         .arg(shipment)),
                 QStringLiteral("1 401/20/1 405/30/1"));
        // Every stock row: warehouse/item/colour/count/reserve/price, and the items' cost
        // prices: paint (1 * 485 + 0.6 * 480) / 1.6; a bracket (20 * 120.4 + 1.6 * 483.125 +
        // 20 * (6.5 + 9.75 + 2.4)) / 20; a support (18 * 96 + 30 * (3.1 + 2.75 + 6.4)) / 30,
        // the labour of every operation at its rate.
        QCOMPARE(row("select string_agg(concat_ws('/', id_stock, id_ii, id_ral, "
                     "trim_scale(count), trim_scale(reserve), trim_scale(round(price, 4))), ' ' "
                     "order by id_stock, id_ii, id_ral) from stk_stocks.stock"),
                 QStringLiteral("10/101/0/3200/0/85.625 10/104/0/0/0/96 11/304/0/0/0/483.125 "
                                "12/201/0/30/0/120.4 13/401/304/0/0/177.7 13/405/0/0/0/69.85"));
        QCOMPARE(row("select string_agg(concat_ws('/', id, trim_scale(round(cost_price, 4))), "
                     "' ' order by id) from cmn_inventory_items.inventory_items where id in "
                     "(104, 304, 401, 405)"),
                 QStringLiteral("104/96 304/483.125 401/177.7 405/69.85"));
        // Work records and the time sheet of today: the painter's 6 hours shared with his mate.
        QCOMPARE(row("select string_agg(concat_ws('/', w_id, o_id, kol_vo, time, ok), ' ' "
                     "order by id) from accounts_dep.smena"),
                 QStringLiteral("9/1/20/3/ok 12/2/10/3/ok 13/2/10/3/ok 14/3/20/1/ok 8/14/30/4/ok "
                                "9/15/30/2/ok 14/16/30/5/ok"));
        QCOMPARE(row(QStringLiteral("select string_agg(w_id || '/' || d%1, ' ' order by w_id) "
                                    "from accounts_dep.h_tabel where smena=1 and month=%2 and "
                                    "year=%3 and i_type=0")
                         .arg(QDate::currentDate().day())
                         .arg(QDate::currentDate().month())
                         .arg(QDate::currentDate().year())),
                 QStringLiteral("8/4 9/5 12/3 13/3 14/6"));
        // The movement journal: what came in, went to the shop, was made and was shipped, with
        // the balance after each (rows of one moment come in any order).
        QStringList moved = movementsAfter(movementsBefore);
        moved.sort();
        QCOMPARE(moved, (QStringList{
                            "RAL 7035/Склад ЛКМ/-1.6/Расход/0", "RAL 7035/Склад ЛКМ/0.6/Приход/1.6",
                            "Заготовка кронштейна КР-200/Склад заготовок/-20/Расход/30",
                            "Кронштейн КР-200/Склад готовой продукции/-20/Расход/0",
                            "Кронштейн КР-200/Склад готовой продукции/20/Приход/20",
                            "Опора регулируемая ОР-50/Склад готовой продукции/-30/Расход/0",
                            "Опора регулируемая ОР-50/Склад готовой продукции/30/Приход/30",
                            "Полоса 40x4 Ст3/Склад сырья/-18/Расход/0",
                            "Полоса 40x4 Ст3/Склад сырья/18/Приход/18"}));
    }

    // 800 sheets bought at 90 join 3200 in stock at 85.625: every row of the item and its cost
    // price go to (3200 * 85.625 + 800 * 90) / 4000 = 86.5, and the request is done.
    void boughtMaterial() {
        const int request = releasePurchaseRequest(plant::metalSupplier, plant::sheet, "800", "90");
        QCOMPARE(row(QStringLiteral("select concat_ws('/', id_jur_person, id_person, state) from "
                                    "stk_purchase.purchase_doc where id=%1")
                         .arg(request)),
                 QStringLiteral("4/3/1"));
        const int line =
            id(QStringLiteral("select id from stk_purchase.purchase_spec where id_purchase_doc=%1")
                   .arg(request));

        receiveAndAccept(line, plant::metalSupplier, plant::rawWarehouse, "17");

        QCOMPARE(boxTexts(), QStringList{releaseQuestion});
        QCOMPARE(row(QStringLiteral("select concat_ws('/', o.id_jur_pers, o.id_department, "
                                    "o.id_accomp_doc, l.id_gds, trim_scale(l.cnt_gds), "
                                    "trim_scale(l.price), l.accept) from stk_stocks.spec_in l "
                                    "join stk_stocks.stock_in o on o.id = l.id_stock_in where "
                                    "l.id_purchase_spec=%1")
                         .arg(line)),
                 QStringLiteral("4/10/17/101/800/90/t"));
        QCOMPARE(row("select string_agg(concat_ws('/', id_stock, trim_scale(count), "
                     "trim_scale(round(price, 4))), ' ' order by id_stock) from stk_stocks.stock "
                     "where id_ii=101"),
                 QStringLiteral("10/4000/86.5"));
        QCOMPARE(row("select trim_scale(round(cost_price, 4)) from "
                     "cmn_inventory_items.inventory_items where id=101"),
                 QStringLiteral("86.5"));
        QCOMPARE(row(QStringLiteral("select concat_ws('/', trim_scale(cnt), state, accept, "
                                    "(select state from stk_purchase.purchase_doc where id=%1)) "
                                    "from stk_purchase.purchase_spec where id_purchase_doc=%1")
                         .arg(request)),
                 QStringLiteral("800/2/t/2"));
    }
};

QTEST_MAIN(TestRoads)
#include "tst_roads.moc"
