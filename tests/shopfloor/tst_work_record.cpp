// The production journal and the work record: shift views and login rights of the journal; a
// record's save with its progress, step completion, write-offs, time-sheet cell and brigade.
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QtTest>

#include "app/LoginRights.h"
#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"
#include "production/current_production.h"
#include "production/reserve.h"
#include "reference/persons.h"
#include "shopfloor/journal.h"
#include "shopfloor/work_record.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "warehouse/issue.h"

namespace {

const QString allFields = QStringLiteral("Все поля должны быть заполнены!");
const QString unfinished = QStringLiteral(
    "Указано кол-во изделий больше требуемого и есть невыполненные заявки. Необходимо выполнить "
    "все заявки.");

// Fixture line 5: 100 brackets (product 401, paint 305), its painting step (operation 2, 9.75
// a piece) at 40 done, packing after it.
constexpr int bracket = 401;
constexpr int line5 = 5;
constexpr int painter = 2;  // no work records in the fixture
constexpr int helper = 3;

}  // namespace

class TestWorkRecord : public WindowTest {
    Q_OBJECT

    bool yes(const QString& sql) { return m_db->scalar(sql) == QStringLiteral("t"); }
    // Count and reserve of a warehouse row.
    QPair<double, double> stockOf(int item, int warehouse) {
        const QStringList v =
            m_db->scalar(QStringLiteral("select count||'/'||reserve from stk_stocks.stock "
                                        "where id_ii=%1 and id_stock=%2")
                             .arg(item)
                             .arg(warehouse))
                .split('/');
        return {v.value(0).toDouble(), v.value(1).toDouble()};
    }
    // Both count and reserve of the row went down by `taken` since `before`.
    static bool lowered(QPair<double, double> before, QPair<double, double> now, double taken) {
        return qAbs(before.first - now.first - taken) < 1e-9 &&
               qAbs(before.second - now.second - taken) < 1e-9;
    }
    int records() { return m_db->count(QStringLiteral("from accounts_dep.smena")); }

    // The foreman's way: "Добавить" in the journal, product and line chosen, the worker picked
    // from the employees list, the boxes typed and "Запись" pressed; `brigade` then acts in the
    // saved record's window, which "Выход" closes when it is still open.
    void record(int product, int line, int worker, const QString& pieces, const QString& hours,
                std::function<void()> brigade = {}, std::function<void()> beforeSave = {}) {
        m_on[Form45] = acting([] { click(Form45, "Button1"); });
        m_on[Form5] = acting([worker] {
            QVERIFY(DataModule6->workers.locate(QStringLiteral("id"), worker));
            click(Form5, "Button2");
        });
        m_on[Form11] = acting([=] {
            control<DbLookupCombo>(Form11, "LCB_id_doc")->setKeyValue(product);
            control<DbLookupCombo>(Form11, "LCB_id_doc_item")->setKeyValue(line);
            click(Form11, "Button3");
            if (!pieces.isNull()) type(Form11, "Edit3", pieces);
            type(Form11, "Edit6", hours);
            if (beforeSave) beforeSave();
            click(Form11, "Button1");
            if (brigade) brigade();
            if (Form11->recordId() != 0 && Form11->result() == 0) click(Form11, "Button2");
        });
        Form45->showFromMenu();
    }

private slots:
    void initTestCase() {
        installSeams();
        Form5 = new TForm5;
        Form11 = new TForm11;
        Form45 = new TForm45;
        Form46 = new TForm46;
        Form48 = new TForm48;
        Form72 = new TForm72;
        for (Dataset* shift : {&DataModule6->Smena1, &DataModule6->Smena2, &DataModule6->Smena3,
                               &DataModule6->Smena4})
            shift->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
    }
    void init() {
        freshDatabase();
        driveByWindow();
        control<QRadioButton>(Form45, "RadioButton1")->setChecked(true);
    }
    void cleanup() { dropDatabase(); }

    void loginRights_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("live");
        QTest::newRow("foreman") << "master" << true << true;
        QTest::newRow("fixed name") << "kostel" << false << true;
        QTest::newRow("case counts") << "Kostel" << true << true;
        QTest::newRow("economist") << "econom" << false << false;
    }
    void loginRights() {
        QFETCH(QString, login);
        QFETCH(bool, adding);
        QFETCH(bool, live);
        control<QRadioButton>(Form45, "RadioButton3")->setChecked(true);
        Form45->applyLogin(login.toLocal8Bit(), "pw", rightsFor(login));
        QCOMPARE(Form45->cur_smena, 1);
        QCOMPARE(Form45->user_login, login.toLocal8Bit());
        QCOMPARE(control(Form45, "Button1")->isEnabled(), adding);
        for (const char* name : {"DateT", "RadioButton1", "RadioButton2", "RadioButton3",
                                 "RadioButton4", "CBox1", "Button8", "DBGrid2"})
            QVERIFY2(control(Form45, name)->isEnabled() == live, name);
        QVERIFY(control(Form45, "Button4")->isEnabled());
        Form45->applyLogin("master", "pw", rightsFor(QStringLiteral("master")));
    }

    // Shown: shift 1 of today; another shift stays empty until "Обновить"; a Saturday is a day
    // off and a Monday is not.
    void shiftViewsAndDate() {
        QStringList first, second, secondAfter;
        bool saturday = false, monday = true;
        m_on[Form45] = acting([&] {
            first = column(DataModule6->Smena1, "fio");
            control<QRadioButton>(Form45, "RadioButton2")->setChecked(true);
            second = column(DataModule6->Smena2, "fio");
            click(Form45, "Button8");
            secondAfter = column(DataModule6->Smena2, "fio");
            auto* date = control<QDateEdit>(Form45, "DateT");
            date->setDate(QDate(2026, 12, 5));
            saturday = control<QCheckBox>(Form45, "CBox1")->isChecked();
            date->setDate(QDate(2026, 12, 7));
            monday = control<QCheckBox>(Form45, "CBox1")->isChecked();
        });
        // A record whose line has no colour item is listed nowhere, nor one marked "ta".
        m_db->exec(QStringLiteral("update accounts_dep.smena set ok='ta' where id=17"));
        Form45->showFromMenu();
        QCOMPARE(first, QStringList{QStringLiteral("Комаров Игорь Степанович")});
        QVERIFY(second.isEmpty());
        QCOMPARE(secondAfter, QStringList{QStringLiteral("Волков Андрей Дмитриевич")});
        QCOMPARE(Form45->cur_smena, 2);
        QVERIFY(saturday);
        QVERIFY(!monday);
    }

    void choosingALineProposesItsRemainder() {
        QString proposed, worker;
        const int before = records();
        m_on[Form45] = acting([] { click(Form45, "Button1"); });
        m_on[Form11] = acting([&] {
            control<DbLookupCombo>(Form11, "LCB_id_doc")->setKeyValue(bracket);
            control<DbLookupCombo>(Form11, "LCB_id_doc_item")->setKeyValue(line5);
            proposed = text(Form11, "Edit3");
            // A worker picked before the line is chosen again is cleared.
            m_on[Form5] = acting([] {
                DataModule6->workers.locate(QStringLiteral("id"), painter);
                click(Form5, "Button2");
            });
            click(Form11, "Button3");
            auto* line = control<DbLookupCombo>(Form11, "LCB_id_doc_item");
            line->setKeyValue(0);
            line->setKeyValue(line5);
            worker = text(Form11, "Edit1");
            // Saving without a worker writes nothing.
            click(Form11, "Button1");
        });
        Form45->showFromMenu();
        QCOMPARE(proposed, QStringLiteral("60"));
        QVERIFY(worker.isEmpty());
        QCOMPARE(boxTexts(), QStringList{allFields});
        QCOMPARE(records(), before);
    }

    // The record itself, the line's progress and the painting step's paint from the warehouse
    // of the line's issue row; the rate is written with a point.
    void recordBooksProgressAndPaint() {
        const int before = records();
        const auto paintBefore = stockOf(305, 11);
        const auto blankBefore = stockOf(201, 12);
        record(bracket, line5, painter, QStringLiteral("10"), QStringLiteral("3"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(records(), before + 1);
        const QString id = m_db->scalar(QStringLiteral("select max(id) from accounts_dep.smena"));
        QCOMPARE(QString::number(Form11->recordId()), id);
        QVERIFY(yes(
            QStringLiteral(
                "select w_id=2 and i_id=401 and o_id=2 and cena=9.75 and kol_vo=10 and time=3 and "
                "smena=1 and ok='no' and data=current_date and id_doc=3 and id_doc_item=5 and "
                "id_gds_use=201 from accounts_dep.smena where id=") +
            id));
        QVERIFY(yes(QStringLiteral("select done=50 and state=2 from mnf_app.app_spec where id=5")));
        QVERIFY(
            yes(QStringLiteral("select done=50 from mnf_proc_tech.tp_operation where app_spec_id=5 "
                               "and operation_id=2")));
        // 0.08 kg of paint a piece; the blank is not touched after the first step.
        QVERIFY(lowered(paintBefore, stockOf(305, 11), 0.8));
        QVERIFY(lowered(blankBefore, stockOf(201, 12), 0));

        QCOMPARE(column(DataModule6->Smena1, "id").contains(id), true);
    }

    void paintingInAnyLetterCase_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("paint");
        QTest::newRow("upper with blanks") << " ПОКРАСКА " << 0.8;

        QTest::newRow("lower") << "покраска" << 0.8;

        QTest::newRow("another operation") << "Окраска" << 0.0;
    }
    void paintingInAnyLetterCase() {
        QFETCH(QString, caption);
        QFETCH(double, paint);
        const auto before = stockOf(305, 11);
        m_db->exec(
            QStringLiteral("update mnf_operation.operation_type set s_caption='%1' where id=6")
                .arg(caption));
        record(bracket, line5, painter, QStringLiteral("10"), QStringLiteral("3"));
        QVERIFY(lowered(before, stockOf(305, 11), paint));
    }

    // The first step takes the blank (1 a piece) from the warehouse of the line's issue row;
    // without an issue row nothing is written off and the record is still saved.
    void firstStepWritesOffTheBlank_data() {
        QTest::addColumn<bool>("issued");
        QTest::addColumn<double>("blank");
        QTest::newRow("issue row") << true << 10.0;
        QTest::newRow("no issue row") << false << 0.0;
    }
    void firstStepWritesOffTheBlank() {
        QFETCH(bool, issued);
        QFETCH(double, blank);
        m_db->exec(QStringLiteral(
            "update mnf_proc_tech.tp_operation set done=0 where app_spec_id=5;"
            "update mnf_app.app_spec set done=0 where id=5;"
            "update stk_stocks.stock set count=600, reserve=100 where id_ii=201 and id_stock=12"));
        if (!issued)
            m_db->exec(QStringLiteral("delete from stk_stocks.spec_out where id_app_spec=5"));
        const int before = records();
        const auto blankBefore = stockOf(201, 12);
        const auto paintBefore = stockOf(305, 11);
        record(bracket, line5, painter, QStringLiteral("10"), QStringLiteral("2"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(records(), before + 1);
        QVERIFY(lowered(blankBefore, stockOf(201, 12), blank));
        QVERIFY(lowered(paintBefore, stockOf(305, 11), 0));
    }

    void stepCompletion_data() {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("after");
        QTest::newRow("next operation starts from 0")
            << QString() << "select done=0 and state=2 from mnf_app.app_spec where id=5";
        QTest::newRow("last operation makes the line")
            << "update mnf_proc_tech.tp_operation set done=100 where app_spec_id=5 and "
               "operation_id=2; update mnf_proc_tech.tp_operation set done=40 where "
               "app_spec_id=5 and operation_id=3"
            << "select done=100 and state=3 from mnf_app.app_spec where id=5";
    }
    void stepCompletion() {
        QFETCH(QString, setUp);
        QFETCH(QString, after);
        if (!setUp.isEmpty()) m_db->exec(setUp);
        record(bracket, line5, painter, QString(), QStringLiteral("8"));  // the proposed 60
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QVERIFY(yes(after));
    }

    void excessRefusedWithTwoOpenLines() {
        m_db->exec(QStringLiteral(
            "insert into mnf_app.app_spec(id_app_doc, id_ii, id_ral, id_gds, cnt, done, state, "
            "accept, price) values (1, 401, 304, 201, 10, 0, 2, true, 300)"));
        const int before = records();
        record(bracket, line5, painter, QStringLiteral("61"), QStringLiteral("8"));
        QCOMPARE(boxTexts(), QStringList{unfinished});
        QCOMPARE(records(), before);
        QVERIFY(yes(QStringLiteral("select done=40 from mnf_app.app_spec where id=5")));
        QVERIFY(!m_shown.contains(Form72));
    }

    // Pieces beyond the line's need on the only line of the product: the issue window books the
    // excess on a line of its own, and both lines are advanced.
    void excessOnALineOfItsOwn() {
        m_db->exec(
            QStringLiteral("update stk_stocks.stock set count=78.5, reserve=4.8 where id=12"));
        m_on[Form72] = acting([] {
            control<DbLookupCombo>(Form72, "cb_stock")->setKeyValue(12);
            control<DbLookupCombo>(Form72, "cb_ral_stock")->setKeyValue(11);
            click(Form72, "Button1");
        });
        record(bracket, line5, painter, QStringLiteral("65"), QStringLiteral("8"));
        QCOMPARE(boxTexts(),
                 QStringList{QStringLiteral(
                     "Указано больше требуемого кол-во изделий, списать МТР со склада?")});
        QVERIFY(m_boxes[0].defaultNo);  // Enter writes nothing off
        const QString extra = QString::number(Form11->excessLine());
        QVERIFY(Form11->excessLine() > 12);
        QVERIFY(yes(QStringLiteral("select kol_vo=65 and id_doc_item=5 from accounts_dep.smena "
                                   "where id=") +
                    QString::number(Form11->recordId())));
        // Both lines finished the painting step and count the packing from 0.
        QVERIFY(yes(QStringLiteral("select bool_and(done=0 and state=2) from mnf_app.app_spec "
                                   "where id in (5, ") +
                    extra + ')'));
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(trim_scale(done)::text, '/' order "
                                             "by app_spec_id) from mnf_proc_tech.tp_operation "
                                             "where operation_id=2 and app_spec_id in (5, ") +
                              extra + ')'),
                 QStringLiteral("100/5"));
    }

    // The first paint warehouse chosen for the excess lacks the paint: the issue window says so
    // and stays open, the foreman picks another, and the record is saved with its excess line,
    // issue rows, reserves and write-off each written once.
    void excessAfterARefusedPaintWarehouse() {
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock set count=78.5, reserve=4.8 where id=12;"
            "insert into stk_stocks.stock(id, id_stock, id_ii, count) values (92, 10, 305, 0.1)"));
        int saves = 0;
        m_on[Form72] = acting([&] {
            control<DbLookupCombo>(Form72, "cb_stock")->setKeyValue(12);
            control<DbLookupCombo>(Form72, "cb_ral_stock")->setKeyValue(10);
            click(Form72, "Button1");
            ++saves;
            if (Form72->result() == QDialog::Accepted) return;
            control<DbLookupCombo>(Form72, "cb_ral_stock")->setKeyValue(11);
            click(Form72, "Button1");
            ++saves;
        });
        const int before = records();
        const int linesBefore = m_db->count(QStringLiteral("from mnf_app.app_spec"));
        const int issueRowsBefore = m_db->count(QStringLiteral("from stk_stocks.spec_out"));
        const auto blankBefore = stockOf(201, 12);
        record(bracket, line5, painter, QStringLiteral("65"), QStringLiteral("8"));
        QCOMPARE(saves, 2);
        QCOMPARE(
            boxTexts(),
            QStringList(
                {QStringLiteral("Указано больше требуемого кол-во изделий, списать МТР со склада?"),
                 QStringLiteral("Недостаточно краски!")}));
        QCOMPARE(records(), before + 1);
        QCOMPARE(m_db->count(QStringLiteral("from mnf_app.app_spec")), linesBefore + 1);
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_out")), issueRowsBefore + 2);
        const QString extra = QString::number(Form11->excessLine());
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id_gds, "
                                             "trim_scale(cnt_gds), id_stock, accept), ' ' order by "
                                             "id) from stk_stocks.spec_out where id_app_spec=") +
                              extra),
                 QStringLiteral("201/5/12/t 305/0.4/11/t"));
        QVERIFY(yes(QStringLiteral("select kol_vo=65 and id_doc_item=5 from accounts_dep.smena "
                                   "where id=") +
                    QString::number(Form11->recordId())));
        // The excess's 5 blanks reserved and written off again (the excess line starts past the
        // cutting); the paint: 0.4 reserved, then 60 x 0.08 + 0.4 written off.
        QCOMPARE(stockOf(201, 12), qMakePair(blankBefore.first - 5, blankBefore.second));
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id, "
                                             "trim_scale(count), trim_scale(reserve)), ' ' order "
                                             "by id) from stk_stocks.stock where id_ii=305")),
                 QStringLiteral("12/73.3/0 92/0.1/0"));
        QVERIFY(yes(QStringLiteral("select done=0 and state=2 from mnf_app.app_spec where id=5")));
    }

    // "Брак" typed above "Кол-во" is refused with the boxes named before any question or
    // write, an excess's included; as many rejects as pieces make a record of no pay.
    void rejectsNoMoreThanPieces_data() {
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("rejects");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as many as the pieces") << "10"
                                               << "10" << true;
        QTest::newRow("one above") << "10"
                                   << "11" << false;
        QTest::newRow("above a fractional count") << "10,5"
                                                  << "11" << false;
        QTest::newRow("above, beyond the line's need") << "65"
                                                       << "70" << false;
    }
    void rejectsNoMoreThanPieces() {
        QFETCH(QString, pieces);
        QFETCH(QString, rejects);
        QFETCH(bool, accepted);
        const int before = records();
        record(bracket, line5, painter, pieces, QStringLiteral("3"), {},
               [&] { type(Form11, "Edit4", rejects); });
        if (accepted) {
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
            QVERIFY(yes(QStringLiteral("select kol_vo=10 and brak=10 from accounts_dep.smena "
                                       "where id=") +
                        QString::number(Form11->recordId())));
            return;
        }
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("«Брак»: «%1» — больше, чем «Кол-во». "
                                                        "Введите число не больше «Кол-во»")
                                             .arg(rejects)});
        QVERIFY(!m_shown.contains(Form48) && !m_shown.contains(Form72));
        QCOMPARE(records(), before);
        QVERIFY(yes(QStringLiteral("select done=40 from mnf_app.app_spec where id=5")));
    }

    // The chosen shift's switch is bold on green, the others regular on the button face: the
    // picture of each switch is looked at, not the palette alone.
    void chosenShiftIsBoldOnGreen_data() {
        QTest::addColumn<int>("chosen");
        for (int shift = 1; shift <= 4; ++shift) QTest::addRow("shift %d", shift) << shift;
    }
    void chosenShiftIsBoldOnGreen() {
        QFETCH(int, chosen);
        const QColor green(0, 128, 0);
        Form45->adjustSize();
        control<QRadioButton>(Form45, qPrintable(QStringLiteral("RadioButton%1").arg(chosen)))
            ->setChecked(true);
        for (int shift = 1; shift <= 4; ++shift) {
            auto* b = control<QRadioButton>(Form45,
                                            qPrintable(QStringLiteral("RadioButton%1").arg(shift)));
            const QImage picture = b->grab().toImage();
            QVERIFY(!picture.isNull());
            qsizetype greenPixels = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    greenPixels += picture.pixelColor(x, y) == green ? 1 : 0;
            const qsizetype all = qsizetype(picture.width()) * picture.height();
            const QByteArray what = QByteArray::number(shift) + ": " +
                                    QByteArray::number(greenPixels) + " green of " +
                                    QByteArray::number(all);
            QCOMPARE(b->font().bold(), shift == chosen);
            if (shift == chosen)
                QVERIFY2(greenPixels > all / 2, what.constData());
            else
                QVERIFY2(greenPixels == 0, what.constData());
        }
    }

    // Two records of one worker on one day: the cell holds their sum. The row is the shift's
    // own; a time-paid row of the same worker and month is left alone.
    void timeSheetCellSumsTheDay() {
        const QDate today = QDate::currentDate();
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, year, month, "
                                  "i_type, d%1) values (2, 1, %2, %3, 7777, 5)")
                       .arg(today.day())
                       .arg(today.year())
                       .arg(today.month()));
        record(bracket, line5, painter, QStringLiteral("5"), QStringLiteral("3"));
        record(bracket, line5, painter, QStringLiteral("5"), QStringLiteral("4"));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        const QString cell = QStringLiteral("d") + QString::number(today.day());
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(i_type||':'||%1, ',' order by "
                                             "i_type) from accounts_dep.h_tabel where w_id=2")
                                  .arg(cell)),
                 QStringLiteral("0:7,7777:5"));
    }

    void overtimeRecordsBookShiftFour() {
        control<QRadioButton>(Form45, "RadioButton4")->setChecked(true);
        record(bracket, line5, painter, QStringLiteral("5"), QStringLiteral("2"));
        QVERIFY(yes(QStringLiteral("select smena=4 from accounts_dep.smena where id=") +
                    QString::number(Form11->recordId())));
        QVERIFY(
            yes(QStringLiteral("select count(*)=1 from accounts_dep.h_tabel where w_id=2 and "
                               "smena=4")));
    }

    // A failure late in the save (here the time sheet) leaves line, plan, stock and records as
    // they were; with an excess, also what the issue window wrote for it before.
    void failedSaveLeavesNothing_data() {
        QTest::addColumn<QString>("pieces");
        QTest::newRow("within the line") << "10";
        QTest::newRow("excess issued first") << "65";
    }
    void failedSaveLeavesNothing() {
        QFETCH(QString, pieces);
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock set count=78.5, reserve=4.8 where id=12;"
            "create function public.no_sheet() returns trigger language plpgsql as "
            "$$begin raise exception 'time sheet closed'; end$$;"
            "create trigger no_sheet before insert or update on accounts_dep.h_tabel for each "
            "row execute function public.no_sheet()"));
        m_on[Form72] = acting([] {
            control<DbLookupCombo>(Form72, "cb_stock")->setKeyValue(12);
            control<DbLookupCombo>(Form72, "cb_ral_stock")->setKeyValue(11);
            click(Form72, "Button1");
        });
        const int before = records();
        const auto paintBefore = stockOf(305, 11);
        const auto blankBefore = stockOf(201, 12);
        const QString lines = QStringLiteral("from mnf_app.app_spec");
        const QString issueRows = QStringLiteral("from stk_stocks.spec_out");
        const int linesBefore = m_db->count(lines), issueRowsBefore = m_db->count(issueRows);
        record(bracket, line5, painter, pieces, QStringLiteral("3"));
        QVERIFY(!m_boxes.isEmpty());
        QVERIFY(m_boxes.last().text.contains(QStringLiteral("time sheet closed")));
        QCOMPARE(m_shown.contains(Form72), pieces == QStringLiteral("65"));
        QCOMPARE(m_db->count(lines), linesBefore);
        QCOMPARE(m_db->count(issueRows), issueRowsBefore);
        QVERIFY(lowered(blankBefore, stockOf(201, 12), 0));
        QCOMPARE(records(), before);
        QCOMPARE(Form11->recordId(), 0);
        QVERIFY(yes(QStringLiteral("select done=40 from mnf_app.app_spec where id=5")));
        QVERIFY(
            yes(QStringLiteral("select done=40 from mnf_proc_tech.tp_operation where app_spec_id=5 "
                               "and operation_id=2")));
        QVERIFY(lowered(paintBefore, stockOf(305, 11), 0));
    }

    // Another foreman booked pieces on the line after it was chosen here: the save cannot push
    // the line past its quantity and says why.
    void secondForemanCannotOverrunTheLine() {
        const int before = records();
        record(bracket, line5, painter, QString(), QStringLiteral("3"), {}, [this] {
            m_db->exec(QStringLiteral(
                "update mnf_app.app_spec set done=done+50 where id=5;"
                "update mnf_proc_tech.tp_operation set done=done+50 where app_spec_id=5 and "
                "operation_id=2"));
        });
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].text.contains(QStringLiteral("другого рабочего места")));
        QCOMPARE(records(), before);
        QVERIFY(yes(QStringLiteral("select done=90 from mnf_app.app_spec where id=5")));
    }

    // The brigade: a helper added and "Сохранить" divides the record keeping pieces, hours and
    // pay; "Выход" instead keeps the record whole and drops the brigade rows.
    void brigade_data() {
        QTest::addColumn<bool>("divide");
        QTest::newRow("Сохранить") << true;
        QTest::newRow("Выход") << false;
    }
    void brigade() {
        QFETCH(bool, divide);
        QStringList members;
        record(bracket, line5, painter, QStringLiteral("11"), QStringLiteral("7"), [&] {
            m_on[Form5] = acting([] {
                QVERIFY(DataModule6->workers.locate(QStringLiteral("id"), helper));
                click(Form5, "Button2");
            });
            click(Form11, "Button7");
            members = column(*control<DbGrid>(Form11, "DBGrid2")->dataset(), "s_caption");
            if (divide) click(Form11, "Button9");
        });
        QCOMPARE(members, QStringList{QStringLiteral("Ершов Денис Андреевич")});
        QCOMPARE(m_db->count(QStringLiteral("from accounts_dep.person_temp where id_smena=") +
                             QString::number(Form11->recordId())),
                 0);
        const QString rows = QStringLiteral(
            " from accounts_dep.smena where id_doc_item=5 and data=current_date and w_id in (2,3)");
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*)") + rows),
                 divide ? QStringLiteral("2") : QStringLiteral("1"));
        QVERIFY(yes(QStringLiteral("select sum(kol_vo)=11 and sum(time)=7 and "
                                   "sum(round((kol_vo-brak)*cena, 2))=107.25") +
                    rows));
    }

    // The server session ends just before the brigade's change is committed: the foreman is
    // told that the link broke and nothing of that change was saved (not a bare "cannot save"),
    // and the record itself stays as it was written.
    void brigadeChangeWithTheLinkLost_data() {
        QTest::addColumn<bool>("divide");
        QTest::newRow("adding a member") << false;
        QTest::newRow("dividing the record") << true;
    }
    void brigadeChangeWithTheLinkLost() {
        QFETCH(bool, divide);
        bool armed = false;
        odbc::testing::setHook([&](odbc::Connection&, odbc::testing::Point point) {
            if (!armed || point != odbc::testing::Point::BeforeCommit) return;
            armed = false;
            m_db->exec(QStringLiteral(
                "select pg_terminate_backend(pid, 5000) from pg_stat_activity where datname = "
                "current_database() and pid <> pg_backend_pid()"));
        });
        const auto unhook = qScopeGuard([] { odbc::testing::setHook({}); });
        qsizetype members = -1;
        record(bracket, line5, painter, QStringLiteral("11"), QStringLiteral("7"), [&] {
            m_on[Form5] = acting([] {
                QVERIFY(DataModule6->workers.locate(QStringLiteral("id"), helper));
                click(Form5, "Button2");
            });
            if (!divide) armed = true;
            click(Form11, "Button7");
            members = control<DbGrid>(Form11, "DBGrid2")->dataset()->recordCount();
            if (!divide) return;
            armed = true;
            click(Form11, "Button9");
        });
        QCOMPARE(boxTexts(), QStringList{lostlink::notSaved()});
        QCOMPARE(members, divide ? 1 : 0);
        QCOMPARE(m_db->count(QStringLiteral("from accounts_dep.smena where id_doc_item=5 and "
                                            "data=current_date and w_id in (2,3)")),
                 1);
    }
};

QTEST_MAIN(TestWorkRecord)
#include "tst_work_record.moc"
