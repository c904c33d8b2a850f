// Values that used to slip past the client's checks: each case is refused with a clear message
// and writes nothing, or reads back exactly as stored.

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QLineEdit>
#include <QtTest>

#include "common/TestDb.h"
#include "data/Command.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
#include "ui/KeyFilters.h"
#include "ui/Messages.h"

// One data-driven test; the kind column picks which path a value takes.
class TestSlippingValues : public QObject {
    Q_OBJECT
private slots:
    void refusedOrKept_data();
    void refusedOrKept();
};

// kind chooses the path: box and signed box paste into a line edit; filter and sort go to a
// Dataset; stored text is read back; typed text and statement are written.
void TestSlippingValues::refusedOrKept_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");  // what the refusal says; empty: nothing refused

    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // 25000 opening brackets, a condition, 25000 closing ones.
    const QString deep = QString(25000, u'(') + QStringLiteral("id=1") + QString(25000, u')');
    QTest::newRow("minus pasted into a length box") << "box"
                                                    << "-5"
                                                    << "меньше нуля";
    // "-0" is zero, so even a box barring minus takes it.
    QTest::newRow("minus pasted, minus zero is zero") << "box"
                                                      << "-0" << QString();
    QTest::newRow("minus pasted into a signed box") << "signed box"
                                                    << "-5" << QString();
    // typed text goes through sql::text; statement splices the value raw into the text; both must
    // be refused naming the code-0 character.
    QTest::newRow("NUL in a typed text") << "typed text" << withNul << "символ с кодом 0";
    QTest::newRow("NUL in a built statement") << "statement" << withNul << "символ с кодом 0";
    QTest::newRow("line feeds read as stored") << "stored text"
                                               << "строка 1\nстрока 2" << QString();
    QTest::newRow("CR LF read as stored") << "stored text"
                                          << "строка 1\r\nстрока 2" << QString();
    // Nesting, not-chains and or-chains 25000 long are each refused with a short message.
    QTest::newRow("filter nested 25000 deep") << "filter" << deep << "слишком сложное";
    QTest::newRow("not repeated 25000 times")
        << "filter" << QStringLiteral("not ").repeated(25000) + QStringLiteral("id=1")
        << "слишком сложное";
    QTest::newRow("or chain of 25000 links")
        << "filter" << QStringLiteral("id=1 or ").repeated(25000) + QStringLiteral("id=2")
        << "слишком сложное";
    // A shallow filter is kept and, being id=1 or not id=1, leaves both rows.
    QTest::newRow("filter nested a little")
        << "filter" << QStringLiteral("((id=1) or not (id=1))") << QString();
    QTest::newRow("sort nested 25000 deep")
        << "sort" << QString(25000, u'(') + QStringLiteral("id") + QString(25000, u')')
        << "Ошибка в порядке сортировки";
}

void TestSlippingValues::refusedOrKept() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, message);

    QStringList boxes;
    // Every message box is recorded instead of shown and answered Ok; the guard below clears the
    // responder when the test ends.
    Messages::setResponder([&](const MessageRecord& r) {
        boxes << r.text;
        return QMessageBox::Ok;
    });
    const auto noResponder = qScopeGuard([] { Messages::setResponder({}); });
    // Returns the message of an InputError or DbError, or empty when the attempt throws nothing.
    const auto refusal = [&](const auto& attempt) {
        try {
            attempt();
        } catch (const InputError& e) {
            return e.message();
        } catch (const DbError& e) {
            return e.message();
        }
        return QString();
    };

    if (kind.endsWith(QLatin1String("box"))) {
        // The way a negative length got saved: code put a text the filter would not have
        // let through, after which Qt's own check lets every paste pass.
        QWidget window;
        auto* form = new QFormLayout(&window);
        auto* edit = new QLineEdit(&window);
        // The form label is what the refusal must name.
        form->addRow(QStringLiteral("Длина (мм)"), edit);
        installDecimalFilter(edit, kind == QLatin1String("signed box"));
        // setText bypasses the filter with a text it would refuse; then the whole text is selected
        // so the paste replaces it.
        edit->setText(QStringLiteral("12 кг"));
        edit->selectAll();
        QApplication::clipboard()->setText(value);
        edit->paste();
        // Lets any deferred handling of the paste run before the checks.
        QCoreApplication::processEvents();
        if (message.isEmpty()) {
            QCOMPARE(edit->text(), value);
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(edit->text(), QStringLiteral("12 кг"));
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].contains(message) && boxes[0].contains(QStringLiteral("Длина (мм)")),
                     qPrintable(boxes[0]));
            // A refused minus leaves this property set on the edit.
            QCOMPARE(edit->property(kNoMinusProperty).toBool(), true);
        }
        return;
    }
    // A two-row dataset, opened before the filter or sort is set.
    if (kind == QLatin1String("filter") || kind == QLatin1String("sort")) {
        TestDb db;
        odbc::Connection c;
        c.open(db.connectionString());
        Dataset ds(&c);
        ds.setSql(QStringLiteral("select 1 as id union all select 2"));
        ds.open();
        const QString said = refusal([&] {
            if (kind == QLatin1String("sort")) {
                ds.setSort(value);
            } else {
                ds.setFilter(value);
                ds.setFiltered(true);
            }
        });
        if (message.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said));
            QCOMPARE(ds.recordCount(), 2);
        } else {
            QVERIFY2(said.contains(message), qPrintable(said.left(300)));
            // A deep expression must not come back whole in the message.
            QVERIFY(said.size() < 300);
        }
        return;
    }

    TestDb db;
    db.exec(QStringLiteral("create table t_note(id int primary key, body text)"));
    // The login's own option set, which asks the driver to turn "\n" into "\r\n".
    const QString login = db.connectionString();
    // Without this option the line-feed rows would test nothing; the connection must also keep the
    // string exactly as given.
    QVERIFY(login.contains(QLatin1String("LFConversion=1")));
    odbc::Connection c;
    c.open(login);
    QCOMPARE(c.connectionString(), login);

    if (kind == QLatin1String("stored text")) {
        // Written through db, not through c, so the stored text is not converted on the way in.
        db.exec(QStringLiteral("insert into t_note values (1, %1)").arg(sql::text(value)));
        Dataset ds(&c);
        ds.setSql(QStringLiteral("select * from t_note"));
        ds.open();
        QCOMPARE(ds.field(QStringLiteral("body")).asString(), value);
        // locate and a filter on the exact value must both find the row, so the text c read
        // matches what is stored.
        QVERIFY(ds.locate(QStringLiteral("body"), value));
        ds.setFilter(QStringLiteral("body = %1").arg(sql::text(value)));
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 1);
        // Read and saved again, it stays what it was.
        Transaction t(c);
        // Saved back through c; the count through db then proves no CR was added.
        Command save(&c);
        save.setCommandText(QStringLiteral("update t_note set body = %1")
                                .arg(sql::text(ds.field(QStringLiteral("body")).asString())));
        save.execute();
        t.commit();
        QCOMPARE(db.count(QStringLiteral("from t_note where body = %1").arg(sql::text(value))), 1);
        return;
    }

    // Row 1 is inserted first in the same transaction; a refused second statement means no commit,
    // so the table ends empty.
    const QString said = refusal([&] {
        Transaction t(c);
        Command cmd(&c);
        cmd.setCommandText(QStringLiteral("insert into t_note values (1, 'first')"));
        cmd.execute();
        if (kind == QLatin1String("typed text")) {
            cmd.setCommandText(
                QStringLiteral("insert into t_note values (2, %1)").arg(sql::text(value)));
        } else {
            // Raw concatenation: here the code-0 character sits in the statement text itself.
            cmd.setCommandText(QStringLiteral("insert into t_note values (2, '") + value +
                               QStringLiteral("')"));
        }
        cmd.execute();
        t.commit();
    });
    // The refusal must say what the row's message names.
    QVERIFY2(said.contains(message), qPrintable(said));
    QCOMPARE(db.count(QStringLiteral("from t_note")), 0);
}

QTEST_MAIN(TestSlippingValues)
#include "tst_slipping_values.moc"
