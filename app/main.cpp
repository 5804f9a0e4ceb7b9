#include "MusicInfo.h"
#include "QsLog.h"
#include "RunLog.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    // Scaled for high-density screens, with icons drawn at the screen's pixel
    // ratio (the widgets draw theirs from SVG at whatever size is asked).
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    MusicInfo::registerMetaTypes();

    RunLog runLog(QStringLiteral("resources/logs/"));
    LOG_INFO() << "Program started";
    LOG_INFO() << "Built with Qt" << QT_VERSION_STR << "running on" << qVersion();

    int exitCode = 0;
    {
        // Stands in for the main window until the real one exists.
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Affectune"));
        window.resize(1024, 700);
        window.show();
        exitCode = app.exec();
    }
    return exitCode;
}
