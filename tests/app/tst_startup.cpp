// Start-up: the remembered style, Qt's own texts, the interface font and the build stamp.
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "app/AppStyle.h"
#include "app/BuildStamp.h"
#include "app/Startup.h"
#include "ui/Messages.h"

// Every test starts from init(), which points the style file into a temporary folder, deletes it
// there, and records message boxes instead of showing them. Tests that move the folder must point
// it back at m_dir.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Each box shown during a test, as "caption: text", collected by the responder set in init().
    // Most tests check that it stays empty; the unknown-style test expects exactly one.
    QStringList m_boxes;

    // Reads the style file as UTF-8 and drops empty lines, so "Windows\n" compares equal to
    // {"Windows"}. A file that cannot be opened gives the single line "<missing>", so a comparison
    // fails instead of matching an empty list.
    QStringList fileLines() const {
        QFile f(appstyle::filePath());
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {QStringLiteral("<missing>")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Truncates, so nothing from an earlier write survives. A failing QVERIFY here only returns
    // from this helper, and the calling test goes on.
    void writeFile(const QByteArray& content) {
        QFile f(appstyle::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        appstyle::setFolder(m_dir.path());
        // Without this removal, a file written by the previous test would be read as the
        // remembered style.
        QFile::remove(appstyle::filePath());
        m_boxes.clear();
        // Answers Ok at once, so no real box waits for a user during the run.
        Messages::setResponder([this](const MessageRecord& m) {
            m_boxes << m.caption + QStringLiteral(": ") + m.text;
            return QMessageBox::Ok;
        });
    }

    // With no file, loadRemembered answers the fallback "Windows" and also writes it, so the file
    // exists afterwards.
    void noFileWritesTheFallback() {
        QCOMPARE(appstyle::loadRemembered(), QStringLiteral("Windows"));
        QCOMPARE(fileLines(), QStringList{QStringLiteral("Windows")});
    }

    // A new account: no configuration folder at all, wherever the environment puts it.
    void freshAccountGetsItsStyleFile_data() {
        // Each row gives the home folder relative to a temporary root, the configuration home
        // (empty means the variable is unset), and where the style file must end up. Only the home
        // folder is created beforehand.
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("written");
        QTest::newRow("home without .config") << "home"
                                              << ""
                                              << "home/.config/t_style.txt";
        QTest::newRow("configuration home not made yet") << "home"
                                                         << "xdg/config"
                                                         << "xdg/config/t_style.txt";
    }
    void freshAccountGetsItsStyleFile() {
        QFETCH(QString, home);
        QFETCH(QString, configHome);
        QFETCH(QString, written);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(home));
        // Both the values and whether XDG_CONFIG_HOME was set at all are kept, because an unset
        // variable and an empty one are not the same. The scope guard restores them and points the
        // style file back at m_dir even when a QCOMPARE returns early.
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", oldConfig);
            else
                qunsetenv("XDG_CONFIG_HOME");
            appstyle::setFolder(m_dir.path());
        });
        qputenv("HOME", root.filePath(home).toLocal8Bit());
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", root.filePath(configHome).toLocal8Bit());
        // An empty folder makes appstyle take its location from the environment, as the path check
        // below shows.
        appstyle::setFolder(QString());

        QCOMPARE(appstyle::loadRemembered(), QStringLiteral("Windows"));
        QCOMPARE(appstyle::filePath(), root.filePath(written));
        QCOMPARE(fileLines(), QStringList{QStringLiteral("Windows")});
        // remember replaces the file's content, so only the new name is left.
        appstyle::remember(QStringLiteral("Fusion Sky"));
        QCOMPARE(fileLines(), QStringList{QStringLiteral("Fusion Sky")});
        // Creating the missing configuration folders must raise no box.
        QVERIFY(m_boxes.isEmpty());
    }

    void rememberedBuiltInStyleIsApplied() {
        // Only the first line names the style; the second line is ignored.
        writeFile("Fusion Graphite\nleft over\n");
        const QString name = appstyle::loadRemembered();
        QCOMPARE(name, QStringLiteral("Fusion Graphite"));
        QVERIFY(appstyle::apply(name));
        QCOMPARE(appstyle::activeName(), name);
        // The "Fusion Graphite" look runs on Qt's Fusion style, so the QStyle name is "fusion". It
        // is lowered before comparing.
        QCOMPARE(qApp->style()->name().toLower(), QStringLiteral("fusion"));
        QVERIFY(m_boxes.isEmpty());
    }

    // The file's bytes are compared exactly. An empty first line keeps its lines and gets
    // "Windows" added at the end; an empty file becomes "Windows\n".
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
        // The raw bytes are read here, because fileLines would drop the empty first line this case
        // is about.
        QFile f(appstyle::filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), after);
    }

    void unknownStyleShowsErrorAndKeepsTheLook() {
        // First a known look is made current, so the check below can tell it stayed.
        QVERIFY(appstyle::apply(QStringLiteral("Fusion Sky")));
        writeFile("Aqua Deluxe\n");
        QVERIFY(!appstyle::apply(appstyle::loadRemembered()));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("Ошибка: ")));
        QCOMPARE(appstyle::activeName(), QStringLiteral("Fusion Sky"));
        // The unknown name stays in the file; it is not replaced by the fallback.
        QCOMPARE(fileLines(), QStringList{QStringLiteral("Aqua Deluxe")});
    }

    // The fallback comes first in the offered list. QVERIFY2 prints the name of any style that
    // fails to apply again.
    void everyOfferedStyleCanBeSetAgain() {
        const QStringList names = appstyle::names();
        QCOMPARE(names.first(), QStringLiteral("Windows"));
        for (const QString& name : names) QVERIFY2(appstyle::apply(name, false), qPrintable(name));
    }

    // The buttons Qt makes itself (message boxes, file and print dialogs) speak Russian.
    void qtOwnTextsAreRussian() {
        // The translations must load before Qt's own buttons are built. The expected texts carry
        // the '&' shortcut marks as the translation gives them.
        QVERIFY(loadQtTranslations());
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No |
                                 QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Да"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Нет"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));
        // A message box built directly takes its Yes text from the same translation.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Ошибка"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
    }

    // The windows' widths are laid out for the interface font; choosing a style must not give
    // the widgets the wide default font back.
    void everyStyleKeepsTheInterfaceFont_data() {
        QTest::addColumn<QString>("name");
        // Each row is named after its style, so a failure names the style.
        for (const QString& name : appstyle::names()) QTest::newRow(qPrintable(name)) << name;
    }
    void everyStyleKeepsTheInterfaceFont() {
        QFETCH(QString, name);
        // The interface font is set before the style. ensurePolished lets the label take its font
        // from the style and application, and QFontInfo reports the font actually resolved, so a
        // substituted family fails.
        appstyle::applyInterfaceFont();
        QVERIFY(appstyle::apply(name, false));
        QLabel label(QStringLiteral("Себестоимость"));
        label.ensurePolished();
        const QFontInfo shown(label.font());
        QCOMPARE(shown.family(), appstyle::interfaceFamily);
        QCOMPARE(shown.pixelSize(), appstyle::interfacePixelSize);
    }

    // Dates in the form "Mon dd yyyy" (a single-digit day padded with a blank) become yyyymmdd.
    // Times "hh:mm:ss" become seconds since midnight: 16:29:22 gives 16·3600 + 29·60 + 22 = 59362.
    // Malformed text gives 0 for both.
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
