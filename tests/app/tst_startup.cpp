// Start-up: the remembered style, the interface font and the build stamp.
#include <QLabel>
#include <QStyle>
#include <QtTest>

#include "app/AppStyle.h"
#include "app/BuildStamp.h"
#include "ui/Messages.h"

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_boxes;

    QStringList fileLines() const {
        QFile f(appstyle::filePath());
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {QStringLiteral("<missing>")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void writeFile(const QByteArray& content) {
        QFile f(appstyle::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        appstyle::setFolder(m_dir.path());
        QFile::remove(appstyle::filePath());
        m_boxes.clear();
        Messages::setResponder([this](const MessageRecord& m) {
            m_boxes << m.caption + QStringLiteral(": ") + m.text;
            return QMessageBox::Ok;
        });
    }

    void noFileWritesTheFallback() {
        QCOMPARE(appstyle::loadRemembered(), QStringLiteral("Windows"));
        QCOMPARE(fileLines(), QStringList{QStringLiteral("Windows")});
    }

    void rememberedBuiltInStyleIsApplied() {
        writeFile("Fusion Graphite\nleft over\n");
        const QString name = appstyle::loadRemembered();
        QCOMPARE(name, QStringLiteral("Fusion Graphite"));
        QVERIFY(appstyle::apply(name));
        QCOMPARE(appstyle::activeName(), name);
        QCOMPARE(qApp->style()->name().toLower(), QStringLiteral("fusion"));
        QVERIFY(m_boxes.isEmpty());
    }

    void emptyFirstLineAppendsTheFallback_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("empty first line")
            << QByteArray("\nFusion\n") << QByteArray("\nFusion\nWindows\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray("Windows\n");
    }
    void emptyFirstLineAppendsTheFallback() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, after);
        writeFile(content);
        QCOMPARE(appstyle::loadRemembered(), QStringLiteral("Windows"));
        QFile f(appstyle::filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), after);
    }

    void unknownStyleShowsErrorAndKeepsTheLook() {
        QVERIFY(appstyle::apply(QStringLiteral("Fusion Sky")));
        writeFile("Aqua Deluxe\n");
        QVERIFY(!appstyle::apply(appstyle::loadRemembered()));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("Ошибка: ")));
        QCOMPARE(appstyle::activeName(), QStringLiteral("Fusion Sky"));
        QCOMPARE(fileLines(), QStringList{QStringLiteral("Aqua Deluxe")});
    }

    void everyOfferedStyleCanBeSetAgain() {
        const QStringList names = appstyle::names();
        QCOMPARE(names.first(), QStringLiteral("Windows"));
        for (const QString& name : names) QVERIFY2(appstyle::apply(name, false), qPrintable(name));
    }

    // The windows' widths are laid out for the interface font; choosing a style must not give
    // the widgets the wide default font back.
    void everyStyleKeepsTheInterfaceFont_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : appstyle::names()) QTest::newRow(qPrintable(name)) << name;
    }
    void everyStyleKeepsTheInterfaceFont() {
        QFETCH(QString, name);
        appstyle::applyInterfaceFont();
        QVERIFY(appstyle::apply(name, false));
        QLabel label(QStringLiteral("Себестоимость"));
        label.ensurePolished();
        const QFontInfo shown(label.font());
        QCOMPARE(shown.family(), appstyle::interfaceFamily);
        QCOMPARE(shown.pixelSize(), appstyle::interfacePixelSize);
    }

    void buildStamp_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("yyyymmdd");
        QTest::addColumn<int>("seconds");
        QTest::newRow("blank before the day") << "Jul  9 2024"
                                              << "16:29:22" << 20240709 << 59362;
        QTest::newRow("two-digit day") << "Dec 31 2026"
                                       << "00:00:01" << 20261231 << 1;
        QTest::newRow("malformed") << "July 9 2024"
                                   << "bad" << 0 << 0;
    }
    void buildStamp() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(int, yyyymmdd);
        QFETCH(int, seconds);
        QCOMPARE(buildDateOf(date), yyyymmdd);
        QCOMPARE(buildTimeOf(time), seconds);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
