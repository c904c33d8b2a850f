// Current production and the material reserve: the product list, the lines of one product, the
// reservation check with its questions and the ordering of missing blanks and paint.
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "production/current_production.h"
#include "production/reserve.h"
#include "ui/DbGrid.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "warehouse/issue.h"

namespace {

const QString askBlanks = QStringLiteral("Заготовок на складе недостаточно. Создать заявку?");
const QString askPaint = QStringLiteral("Краски на складе недостаточно. Создать заявку?");
const QString madeBlanksOrdered = QStringLiteral("Создана заявка на производство заготовок");
const QString paintOrdered = QStringLiteral("Создана заявка на закупку краски");

}  // namespace

class TestReserve : public WindowTest {
    Q_OBJECT

    // Answers to the Yes/No boxes in their order; m_answer once they run out.
    QList<QMessageBox::StandardButton> m_answers;
    bool m_issueShown = false;

    Dataset& lines() { return DataModule6->app_spec; }

    // The planner's way to a line: current production's double click opens the product's lines
    // in the row's state, the line is chosen and "Резерв" pressed. The issue window, if it
    // comes, is cancelled.
    bool reserveLine(int product, int state, int line) {
        bool found = false;
        m_drive = [&](FormBase* w) {
            if (w == Form72) {
                m_issueShown = true;
                return int(QDialog::Rejected);
            }
            if (w == Form48 && lines().locate(QStringLiteral("id"), line)) {
                found = true;
                click(w, "Button1");
            }
            return int(QDialog::Rejected);
        };
        Form48->showForProduct(product, state);
        return found;
    }
    // The data module's line list as the reserve window shows it, standing on `line`.
    bool standOn(int product, int state, int line) {
        lines().close();
        lines().setParam(QStringLiteral("ii_id1"), product);
        lines().setParam(QStringLiteral("ii_id2"), product);
        lines().setFilter(QStringLiteral("cnt_done>0 and state=") + QString::number(state));
        lines().setFiltered(true);
        lines().open();
        return lines().locate(QStringLiteral("id"), line);
    }
    QString lineState(int line) {
        return m_db->scalar(QStringLiteral("select state from mnf_app.app_spec where id=") +
                            QString::number(line));
    }
    int derivedRequests(int line) {
        return m_db->count(QStringLiteral("from mnf_app.app_doc where id_app_spec=") +
                           QString::number(line));
    }
    int purchaseLines(int line, int item) {
        return m_db->count(QStringLiteral("from stk_purchase.purchase_spec where id_app_spec=") +
                           QString::number(line) + QStringLiteral(" and id_gds=") +
                           QString::number(item));
    }

private slots:
    void initTestCase() {
        installSeams();
        Messages::setResponder([this](const MessageRecord& m) {
            m_boxes << m;
            if (m.buttons != MsgButtons::YesNo) return QMessageBox::Ok;
            return m_answers.isEmpty() ? m_answer : m_answers.takeFirst();
        });
        Form46 = new TForm46;
        Form48 = new TForm48;
        Form72 = new TForm72;
    }
    void init() {
        freshDatabase();
        m_answers.clear();
        m_issueShown = false;
    }
    void cleanup() {
        lines().setFiltered(false);
        lines().close();
        dropDatabase();
    }

    // Current production lists what is left to make of lines being drawn up and of lines the
    // warehouse accepted that nobody took into work; a double click shows every colour of the
    // product in the row's state, and the shared line list is left closed and unfiltered.
    void currentProductionOpensTheLinesOfItsRow() {
        // The blank of the bracket lies in two warehouses with 5 free each: 10, not 5.
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock set count=5, reserve=0 where id=14;"
            "insert into stk_stocks.stock(id_stock, id_ii, count, reserve) values (10, 201, 7, 2);"
            "insert into mnf_app.app_spec(id_app_doc, id_ii, id_ral, id_gds, cnt, price) "
            "values (1, 401, 305, 201, 30, 300)"));
        QStringList products, lineIds;
        QString productBox, blankBox;
        QStringList titles, stocks;
        QList<bool> hidden;
        m_drive = [&](FormBase* w) {
            if (w == Form46) {
                Dataset* list = control<Dataset>(w, "app_spec");
                for (int r = 0; r < list->recordCount(); ++r) {
                    list->setRecNo(r + 1);
                    products << list->field(QStringLiteral("ii_s_caption")).asString() + '/' +
                                    list->field(QStringLiteral("s_state")).asString() + '/' +
                                    list->field(QStringLiteral("cnt_done")).asString() + '/' +
                                    list->field(QStringLiteral("stk_gds")).asString();
                }
                list->locate(QStringLiteral("ii_s_caption"), QStringLiteral("Кронштейн КР-200"));
                emit control<DbGrid>(w, "DBGridEh1")->rowDoubleClicked();
            } else if (w == Form48) {
                lineIds = column(lines(), "id");
                productBox = control<DbText>(w, "DBEdit1")->text();
                blankBox = control<DbText>(w, "DBEdit2")->text();
                auto* grid = control<DbGrid>(w, "DBGridEh1");
                for (int c = 0; c < grid->columns().size(); ++c) {
                    titles << grid->columns()[c].title;
                    hidden << grid->isColumnHidden(c);
                }
                stocks = column(lines(), "stk_gds");
            }
            return int(QDialog::Rejected);
        };
        Form46->showFromMenu();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QVERIFY(products.contains(QStringLiteral("Кронштейн КР-200/Оформление/200/10")));
        QVERIFY(products.contains(QStringLiteral("Кронштейн КР-200/Оформление/30/10")));
        QVERIFY(products.contains(QStringLiteral("Лоток ЛТ-200/Склад/80/40")));
        // Line 3 was taken into work, line 5 is in production: neither product is listed.
        for (const QString& p : products) {
            QVERIFY2(!p.startsWith(QStringLiteral("Кронштейн КР-300")), qPrintable(p));
            QVERIFY2(!p.contains(QStringLiteral("/Пр-во/")), qPrintable(p));
        }
        QCOMPARE(lineIds.size(), 2);
        QVERIFY(lineIds.contains(QStringLiteral("1")));
        QCOMPARE(stocks, QStringList({"10", "10"}));
        QCOMPARE(productBox, QStringLiteral("Кронштейн КР-200"));
        QCOMPARE(blankBox, QStringLiteral("Заготовка кронштейна КР-200"));
        QCOMPARE(Form48->Tag, 46);
        QCOMPARE(titles.size(), 16);
        QCOMPARE(titles.mid(0, 3), QStringList({"Заявка", "Готово", "Сделать"}));
        QCOMPARE(titles.mid(14), QStringList({"Заготовки", "Материалы"}));
        QCOMPARE(hidden.count(true), 2);
        QVERIFY(hidden[14] && hidden[15]);
        QVERIFY(!lines().isOpen());
        QVERIFY(!lines().filtered());
        QVERIFY(!control<Dataset>(Form46, "app_spec")->isOpen());
    }

    // The questions of the reserve and their order on a bracket line (made blank, paint RAL
    // 7035) whose blanks and paint may both be short; the answers decide what is ordered and
    // whether the issue window comes.
    void reserveQuestions_data() {
        QTest::addColumn<QString>("stock");  // free blank / free paint
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("issueShown");
        QTest::addColumn<int>("derived");
        QTest::addColumn<int>("paintLines");
        QTest::newRow("both short, both ordered")
            << "150/10"
            << "yy" << QStringList{askBlanks, madeBlanksOrdered, askPaint, paintOrdered} << false
            << 1 << 1;
        // After the blank order and a No the paint question comes a second time.
        QTest::newRow("blanks ordered, paint refused twice")
            << "150/10"
            << "ynn" << QStringList{askBlanks, madeBlanksOrdered, askPaint, askPaint} << true << 1
            << 0;
        QTest::newRow("blanks refused, paint ordered")
            << "150/10"
            << "ny" << QStringList{askBlanks, askPaint, paintOrdered} << false << 0 << 1;
        QTest::newRow("nothing ordered")
            << "150/10"
            << "nn" << QStringList{askBlanks, askPaint} << true << 0 << 0;
        QTest::newRow("paint short only")
            << "310/10"
            << "y" << QStringList{askPaint, paintOrdered} << false << 0 << 1;
        QTest::newRow("a shortage of 0.00004 is none") << "199.99996/15.99996"
                                                       << "" << QStringList{} << true << 0 << 0;
        // No free blank at all: ordered without a question, and no issue window.
        QTest::newRow("no free blank") << "0/99"
                                       << "" << QStringList{madeBlanksOrdered} << false << 1 << 0;
    }
    void reserveQuestions() {
        QFETCH(QString, stock);
        QFETCH(QString, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, issueShown);
        QFETCH(int, derived);
        QFETCH(int, paintLines);
        m_db->exec(QStringLiteral("update stk_stocks.stock set count=%1, reserve=0 where id=14;"
                                  "update stk_stocks.stock set count=%2, reserve=0 where id=11")
                       .arg(stock.section('/', 0, 0), stock.section('/', 1, 1)));
        for (QChar a : answers) m_answers << (a == 'y' ? QMessageBox::Yes : QMessageBox::No);
        QVERIFY(reserveLine(401, 0, 1));
        QCOMPARE(boxTexts(), boxes);
        for (const MessageRecord& m : m_boxes)
            if (m.buttons == MsgButtons::YesNo) {
                QCOMPARE(m.caption, QStringLiteral("Запрос"));
                QCOMPARE(m.icon, MsgIcon::Question);
            }
        QCOMPARE(m_issueShown, issueShown);
        QCOMPARE(derivedRequests(1), derived);
        QCOMPARE(purchaseLines(1, 304), paintLines);
        QCOMPARE(lineState(1), QString::number(derived ? 1 : 0));
    }

    // Refusals before anything is ordered or the issue window comes; the unpainted product
    // gets no paint question and is not refused for its zero paint need.
    void reserveRefusals_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("issueShown");
        QTest::newRow("taken into work")
            << "" << 402 << 1 << 3 << QStringList{"Позиция уже в работе!"} << false;
        QTest::newRow("no blank per piece")
            << "update cmn_inventory_items.inventory_items set massa=0 where id=401" << 401 << 0
            << 1 << QStringList{"Потребность ТМЦ не может быть 0"} << false;
        QTest::newRow("painted without paint per piece")
            << "update cmn_inventory_items.inventory_items set ral_cons=0 where id=401" << 401 << 0
            << 1 << QStringList{"Потребность краски не может быть 0"} << false;
        QTest::newRow("unpainted product") << "update stk_stocks.stock set count=500 where id=4"
                                           << 405 << 1 << 12 << QStringList{} << true;
    }
    void reserveRefusals() {
        QFETCH(QString, fixture);
        QFETCH(int, product);
        QFETCH(int, state);
        QFETCH(int, line);
        QFETCH(QStringList, boxes);
        QFETCH(bool, issueShown);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        QVERIFY(reserveLine(product, state, line));
        QCOMPARE(boxTexts(), boxes);
        for (const MessageRecord& m : m_boxes) QCOMPARE(m.caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_issueShown, issueShown);
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_out where id_app_spec=") +
                             QString::number(line)),
                 line == 3 ? 2 : 0);
    }

    // Blanks made here: a request for them derived from the line with its one line, the parent
    // line moves to "Склад"; a second order for the line is refused.
    void orderMadeBlanks() {
        m_db->exec(QStringLiteral("update stk_stocks.stock set count=150, reserve=0 where id=14"));
        QVERIFY(standOn(401, 0, 1));
        QCOMPARE(Form48->OrderShortage(0), 1);
        QCOMPARE(boxTexts(), QStringList{madeBlanksOrdered});
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Сообщение"));
        QCOMPARE(
            m_db->scalar(QStringLiteral(
                "select concat_ws('/', d.id_jur_person, d.id_person, d.d_mnf = p.d_mnf, "
                "d.d_out = p.d_out, d.id_app_doc, d.id_app_spec, s.id_ii, trim_scale(s.cnt), "
                "s.id_ral, s.id_gds, trim_scale(s.price), trim_scale(s.cost_price), "
                "s.master_id, s.state) from mnf_app.app_doc d join mnf_app.app_spec s on "
                "s.id_app_doc = d.id, mnf_app.app_doc p where d.id_app_spec = 1 and p.id = 1")),
            QStringLiteral("1/2/t/t/1/1/201/50/0/101/310/120.4/-1/0"));
        QCOMPARE(lineState(1), QStringLiteral("1"));
        // The line left the list of state 0; the list was read again.
        QVERIFY(!column(lines(), "id").contains(QStringLiteral("1")));

        QVERIFY(standOn(401, 1, 1));
        m_boxes.clear();
        QCOMPARE(Form48->OrderShortage(0), 0);
        QCOMPARE(boxTexts(), QStringList{"Заявка на производство заготовок уже создана"});
        QCOMPARE(derivedRequests(1), 1);
    }

    void madeBlankWithoutProcess() {
        m_db->exec(
            QStringLiteral("update stk_stocks.stock set count=150, reserve=0 where id=14;"
                           "delete from mnf_proc_tech.proc_tech where id=6"));
        QVERIFY(standOn(401, 0, 1));
        QCOMPARE(Form48->OrderShortage(0), 1);
        QCOMPARE(boxTexts(), QStringList{"Нет ТП для производства заготовок"});
        QCOMPARE(derivedRequests(1), 0);
        QCOMPARE(lineState(1), QStringLiteral("0"));
    }

    // Bought blanks land on the open automatic purchase request that already holds the
    // material; without one a new automatic request is opened for the line's executor and
    // production date. A second order for the line, and a paint order after it, are refused.
    void orderBoughtBlanks() {
        // Two new support lines in request 1; the strip for line 12 is already on request 1.
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock set count=0 where id=4;"
            "insert into mnf_app.app_spec(id, id_app_doc, id_ii, id_ral, id_gds, cnt, price) "
            "values (50, 1, 405, 0, 104, 10, 100), (51, 1, 405, 0, 104, 5, 100)"));
        QVERIFY(standOn(405, 0, 50));
        QCOMPARE(Form48->OrderShortage(0), 1);
        QCOMPARE(boxTexts(), QStringList{"Создана заявка на закупку МТР"});
        QCOMPARE(
            m_db->scalar(QStringLiteral(
                "select concat_ws('/', id_purchase_doc, trim_scale(cnt), trim_scale(cnt_need)) "
                "from stk_purchase.purchase_spec where id_app_spec=50")),
            QStringLiteral("1/6/6"));
        QCOMPARE(lineState(50), QStringLiteral("1"));

        // The automatic request is released: the next line gets a new one.
        m_db->exec(QStringLiteral("update stk_purchase.purchase_doc set state=1 where id=1"));
        QVERIFY(lines().locate(QStringLiteral("id"), 51));
        m_boxes.clear();
        QCOMPARE(Form48->OrderShortage(0), 1);
        QCOMPARE(
            m_db->scalar(QStringLiteral(
                "select concat_ws('/', d.id > 4, d.state, d.is_ai, d.id_person, "
                "d.d_in = current_date + 10, trim_scale(s.cnt)) from stk_purchase.purchase_doc "
                "d join stk_purchase.purchase_spec s on s.id_purchase_doc = d.id where "
                "s.id_app_spec=51")),
            QStringLiteral("t/0/1/2/t/3"));

        QVERIFY(standOn(405, 1, 51));
        m_boxes.clear();
        QCOMPARE(Form48->OrderShortage(0), 0);
        QCOMPARE(boxTexts(), QStringList{"Заявка на закупку МТР уже создана"});
        QCOMPARE(purchaseLines(51, 104), 1);
    }

    // A paint order on its own leaves the line's state alone; a purchase line placed for the
    // line's bought blank does not stand for its paint, which is ordered once.
    void orderPaint() {
        m_db->exec(QStringLiteral("update stk_stocks.stock set count=10, reserve=0 where id=11"));
        QVERIFY(standOn(401, 0, 1));
        QCOMPARE(Form48->OrderShortage(1), 0);
        QCOMPARE(boxTexts(), QStringList{paintOrdered});
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws('/', d.is_ai, trim_scale(s.cnt)) from "
                     "stk_purchase.purchase_spec s join stk_purchase.purchase_doc d on d.id = "
                     "s.id_purchase_doc where s.id_app_spec=1 and s.id_gds=304")),
                 QStringLiteral("1/6"));
        QCOMPARE(lineState(1), QStringLiteral("0"));

        // The bracket made from bought sheet: its blank ordered first, then the paint.
        m_db->exec(
            QStringLiteral("update mnf_proc_tech.proc_tech set id_gds=101 where id=1;"
                           "update stk_stocks.stock set count=0 where id=1;"
                           "delete from stk_purchase.purchase_spec where id_app_spec=1"));
        QVERIFY(standOn(401, 0, 1));
        m_boxes.clear();
        QCOMPARE(Form48->OrderShortage(0), 1);
        QVERIFY(standOn(401, 1, 1));
        QCOMPARE(Form48->OrderShortage(1), 0);
        QCOMPARE(Form48->OrderShortage(1), 0);
        QCOMPARE(boxTexts(), QStringList({"Создана заявка на закупку МТР", paintOrdered,
                                          "Заявка на закупку краски уже создана"}));
        QCOMPARE(purchaseLines(1, 101), 1);
        QCOMPARE(purchaseLines(1, 304), 1);
    }

    // An order that fails on the server half way leaves the line and the requests as they were.
    void failedOrderWritesNothing_data() {
        QTest::addColumn<QString>("failingTable");
        QTest::addColumn<int>("kind");
        QTest::newRow("request for blanks") << "mnf_app.app_spec" << 0;
        QTest::newRow("purchase of paint") << "stk_purchase.purchase_spec" << 1;
    }
    void failedOrderWritesNothing() {
        QFETCH(QString, failingTable);
        QFETCH(int, kind);
        m_db->exec(QStringLiteral(
                       "update stk_stocks.stock set count=150, reserve=0 where id=14;"
                       "update stk_stocks.stock set count=10, reserve=0 where id=11;"
                       "update stk_purchase.purchase_doc set state=1;"
                       "create function public.refuse() returns trigger language plpgsql as "
                       "$$ begin raise exception 'отказ сервера'; end $$;"
                       "create trigger refuse before insert on %1 for each row execute function "
                       "public.refuse()")
                       .arg(failingTable));
        const QString docsBefore =
            m_db->scalar(QStringLiteral("select count(*) from mnf_app.app_doc")) + '/' +
            m_db->scalar(QStringLiteral("select count(*) from stk_purchase.purchase_doc"));
        QVERIFY(standOn(401, 0, 1));
        guarded([kind] { Form48->OrderShortage(kind); });
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("отказ сервера")),
                 qPrintable(m_boxes[0].text));
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from mnf_app.app_doc")) + '/' +
                     m_db->scalar(QStringLiteral("select count(*) from stk_purchase.purchase_doc")),
                 docsBefore);
        QCOMPARE(lineState(1), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestReserve)
#include "tst_reserve.moc"
