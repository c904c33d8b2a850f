/*
 * Applies and remembers the application's visual style. It keeps a fixed table of looks built on
 * Fusion, plus the fallback name, which maps to Qt's "Windows" style. apply creates the style
 * through QStyleFactory, sets a palette made from the table's colours and then reapplies the
 * interface font. The chosen name is kept as the first line of a text file in the style folder.
 * The folder override and the last applied name are file-level state; setFolder changes the path
 * that every later read and write uses.
 */
#include "app/AppStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>

#include "ui/Messages.h"

namespace appstyle {

namespace {

// Empty means the platform's generic configuration location, as folder() resolves it.
QString g_folder;
// Set only by a successful apply; it stays empty until then and is unchanged when apply fails.
QString g_active;

// One table entry: base is the key given to QStyleFactory::create, and an entry whose colours are
// all default-constructed keeps the style's standard palette.
struct BuiltInStyle {
    QString name;
    QString base;  // Qt style key
    QColor window, base_, text, button, highlight;
};

// A few looks on Qt's Fusion style; colours chosen for long days in front of lists.
const QList<BuiltInStyle>& builtIns() {
    // Built once on first call; the plain "Fusion" entry leaves every colour invalid.
    static const QList<BuiltInStyle> styles = {
        {QStringLiteral("Fusion"), QStringLiteral("Fusion"), {}, {}, {}, {}, {}},
        {QStringLiteral("Fusion Graphite"), QStringLiteral("Fusion"), QColor(0x35, 0x38, 0x3d),
         QColor(0x26, 0x28, 0x2c), QColor(0xe8, 0xe8, 0xe8), QColor(0x40, 0x44, 0x4a),
         QColor(0x3d, 0x7a, 0xd6)},
        {QStringLiteral("Fusion Sky"), QStringLiteral("Fusion"), QColor(0xe6, 0xee, 0xf7),
         QColor(0xff, 0xff, 0xff), QColor(0x10, 0x20, 0x30), QColor(0xd4, 0xe2, 0xf2),
         QColor(0x2f, 0x6f, 0xb5)},
        {QStringLiteral("Fusion Sand"), QStringLiteral("Fusion"), QColor(0xf3, 0xed, 0xe0),
         QColor(0xff, 0xfd, 0xf7), QColor(0x2a, 0x22, 0x18), QColor(0xe6, 0xdc, 0xc8),
         QColor(0x9a, 0x6a, 0x2c)},
        {QStringLiteral("Fusion Meadow"), QStringLiteral("Fusion"), QColor(0xe8, 0xf1, 0xe4),
         QColor(0xff, 0xff, 0xfc), QColor(0x18, 0x28, 0x18), QColor(0xd5, 0xe6, 0xcf),
         QColor(0x3d, 0x8b, 0x3d)},
    };
    return styles;
}

// Only window's validity is checked, so an entry must give all five colours or none.
QPalette paletteOf(const BuiltInStyle& s, QStyle* style) {
    QPalette p = style->standardPalette();
    if (!s.window.isValid()) return p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.base_);
    p.setColor(QPalette::AlternateBase, s.window);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::ToolTipBase, s.base_);
    p.setColor(QPalette::ToolTipText, s.text);
    p.setColor(QPalette::Highlight, s.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // A lighter() factor below 100 darkens, so disabled text moves toward the window colour. For
    // example, Graphite's window has lightness (0x3d+0x35)/2 = 57, which is below 128, so the
    // factor is 60; Sky's window has lightness 238, so the factor is 250.
    p.setColor(QPalette::Disabled, QPalette::Text,
               s.text.lighter(s.window.lightness() < 128 ? 60 : 250));
    // Disabled button and window text copy the same colour, so all disabled text matches.
    p.setColor(QPalette::Disabled, QPalette::ButtonText,
               p.color(QPalette::Disabled, QPalette::Text));
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               p.color(QPalette::Disabled, QPalette::Text));
    return p;
}

// Overwrites the whole file with one line per entry. If opening fails it throws std::runtime_error
// naming the path and the reason; nothing here catches it, so loadRemembered and remember pass it
// on.
void writeLines(const QStringList& lines) {
    // A new account may have no configuration folder yet.
    QDir().mkpath(folder());
    QFile f(filePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Не удалось записать файл стиля %1: %2")
                                     .arg(filePath(), f.errorString())
                                     .toStdString());
    QTextStream out(&f);
    for (const QString& line : lines) out << line << '\n';
}

}  // namespace

QString folder() {
    if (g_folder.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return g_folder;
}

void setFolder(const QString& f) { g_folder = f; }

// Built from folder() on every call, so it follows a later setFolder.
QString filePath() { return folder() + QStringLiteral("/t_style.txt"); }

// The fallback comes first, then the table's order.
QStringList names() {
    QStringList list{fallbackName};
    for (const BuiltInStyle& s : builtIns()) list << s.name;
    return list;
}

QString activeName() { return g_active; }

// A name that is neither the fallback nor in the table leaves base empty and skips create.
// QStyleFactory::create returns null for an unavailable key; either way nothing changes and the
// result is false.
bool apply(const QString& name, bool showError) {
    QString base;
    const BuiltInStyle* builtIn = nullptr;
    if (name == fallbackName) {
        base = QStringLiteral("Windows");
    } else {
        for (const BuiltInStyle& s : builtIns())
            if (s.name == name) builtIn = &s;
        if (builtIn) base = builtIn->base;
    }
    QStyle* style = base.isEmpty() ? nullptr : QStyleFactory::create(base);
    if (!style) {
        if (showError) Messages::error(QStringLiteral("Стиль «%1» не найден.").arg(name));
        return false;
    }
    // QApplication takes ownership of the style.
    QApplication::setStyle(style);
    QApplication::setPalette(builtIn ? paletteOf(*builtIn, style) : style->standardPalette());
    applyInterfaceFont();  // a new style drops the widgets' font
    g_active = name;
    return true;
}

// Returns the first line as it stands, without checking it against names(); an unknown name is
// reported later by apply. A missing or unreadable file is created holding just the fallback.
QString loadRemembered() {
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        writeLines({fallbackName});
        return fallbackName;
    }
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) lines << in.readLine();
    f.close();
    const QString first = lines.isEmpty() ? QString() : lines.first();
    // An empty file is rewritten as the single line of the fallback name.
    if (first.isEmpty()) {
        lines << fallbackName;
        writeLines(lines);
        return fallbackName;
    }
    return first;
}

// Replaces the whole file, so the name becomes its only line.
void remember(const QString& name) { writeLines({name}); }

// A pixel size keeps the layout independent of screen DPI; the SansSerif hint guides matching when
// the family is not installed.
QFont interfaceFont() {
    QFont f(interfaceFamily);
    f.setPixelSize(interfacePixelSize);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// For the widgets only: the reports lay out their pages from the application's font.
void applyInterfaceFont() { QApplication::setFont(interfaceFont(), "QWidget"); }

}  // namespace appstyle
