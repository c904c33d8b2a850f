// The client's start as app/main.cpp does it, reporting the login window's first paint.

#include <QApplication>

#include "BuildStampNow.h"
#include "ShownProbe.h"
#include "app/BuildStamp.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ShownProbe probe("TForm23");
    setBuildStamp({QStringLiteral(ORVEL_BUILD_DATE), QStringLiteral(ORVEL_BUILD_TIME)});
    return startClient(app);
}
