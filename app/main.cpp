/*
 * Records the build's date and time from the build macros, then lets startClient run the client.
 */
#include <QApplication>

#include "BuildStampNow.h"
#include "app/BuildStamp.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setBuildStamp({QStringLiteral(ORVEL_BUILD_DATE), QStringLiteral(ORVEL_BUILD_TIME)});
    return startClient(app);
}
