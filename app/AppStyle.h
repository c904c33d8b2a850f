#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The visual style: the one setting the client keeps on the workstation, as one line in
// t_style.txt in the user's configuration folder.
namespace appstyle {

// "Windows" is Qt's plain Windows look and the fallback.
inline const QString fallbackName = QStringLiteral("Windows");

// The folder of the style file; tests point it at a folder of their own.
QString folder();
void setFolder(const QString& folder);
QString filePath();

// "Windows" first, then the styles built into the client.
QStringList names();
QString activeName();
// Sets the style of that name. An unknown name shows the error box (when asked) and leaves the
// current appearance in force.
bool apply(const QString& name, bool showError = true);

// Start-up: reads the remembered name, writing the fallback into the file when the file cannot
// be read or its first line is empty, and returns the name to apply.
QString loadRemembered();
// The chooser: the file holds exactly this one name afterwards.
void remember(const QString& name);

// The windows' sizes and column widths are laid out in pixels for a narrow interface font of
// 11 pixels (a line of 13, about 6 pixels a letter); the Linux default sans is a third wider
// and pushes titles and figures behind a scroll bar. The windows get a condensed sans of that
// size; printed reports keep the application's own font.
inline const QString interfaceFamily = QStringLiteral("DejaVu Sans Condensed");
constexpr int interfacePixelSize = 11;
QFont interfaceFont();
// Every widget of the client in the interface font: at start-up and with every style applied.
void applyInterfaceFont();

}  // namespace appstyle
