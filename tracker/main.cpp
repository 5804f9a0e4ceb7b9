/*
 * Sets up the platform, the log, the parent watch and the job handler in turn, then runs the event
 * loop until something ends it.
 */
#include "MusicInfo.h"
#include "ParentWatch.h"
#include "QsLog.h"
#include "RunLog.h"
#include "TIRHandler.h"

#include <QApplication>

namespace {

// The generator never shows a window; without a display it draws offscreen.
void chooseHeadlessPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication, which reads QT_QPA_PLATFORM while it is constructed.
    chooseHeadlessPlatform();
    QApplication app(argc, argv);
    MusicInfo::registerMetaTypes();

    RunLog runLog(QStringLiteral("resources/logs/tracking/"));
    LOG_INFO() << "Program started";
    LOG_INFO() << "Built with Qt" << QT_VERSION_STR << "running on" << qVersion();

    ParentWatch parentWatch;
    // Declared last, so destroyed first: the parent watch and the log outlast it.
    TIRHandler handler(nullptr);
    return app.exec();
}
