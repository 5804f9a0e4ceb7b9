#include "ImportMark.h"
#include "MainWindow.h"
#include "MusicInfo.h"
#include "QsLog.h"
#include "RunLog.h"
#include "SQLiteDAOMusicInfo.h"
#include "TerminationWatcher.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    // Scaled for high-density screens, with icons drawn at the screen's pixel
    // ratio (the widgets draw theirs from SVG at whatever size is asked).
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    MusicInfo::registerMetaTypes();

    QDir().mkdir(QStringLiteral("resources/logs"));
    RunLog runLog(QStringLiteral("resources/logs/"));
    LOG_INFO() << "Program started";
    LOG_INFO() << "Built with Qt" << QT_VERSION_STR << "running on" << qVersion();
    ImportMark::watchForCrashes();
    ImportMark::watchThisThread();

    // Working on a library that cannot be read would sweep away its images
    // as if its songs were gone; better to change nothing and say why.
    const QString unreadable = SQLiteDAOMusicInfo::unreadableReason();
    if (!unreadable.isEmpty()) {
        LOG_ERROR() << "Program ended:" << unreadable;
        QMessageBox::critical(nullptr, QStringLiteral("Affectune"), unreadable);
        return 1;
    }

    int exitCode = 0;
    {
        TerminationWatcher termination;
        MainWindow window;
        QObject::connect(&termination, &TerminationWatcher::terminationRequested, &window,
                         &QWidget::close);
        window.show();
        window.setupViews();
        exitCode = app.exec();
    }
    return exitCode;
}
