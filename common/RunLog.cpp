/*
 * Sets up logging for one run and takes it down again. The constructor lets every level through
 * and registers both destinations; the destructor unregisters each before deleting it, because the
 * logger keeps plain pointers.
 */
#include "RunLog.h"

#include "DestinationFactory.h"
#include "QsLog.h"

#include <QDateTime>
#include <QDir>

RunLog::RunLog(const QString& logDir)
{
    // One level only: the parent folder is the program's working tree.
    if (!QDir(logDir).exists())
        QDir().mkdir(logDir);

    QsLogging::Logger& logger = QsLogging::Logger::instance();
    logger.setLoggingLevel(QsLogging::TraceLevel);

    // The name counts whole seconds, so runs started within the same second in one directory share
    // a file.
    m_filePath =
        logDir + QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".txt");
    m_debugOutput = QsLogging::DestinationFactory::makeDebugOutputDestination();
    m_file = QsLogging::DestinationFactory::makeFileDestination(m_filePath);
    logger.addDestination(m_debugOutput.get());
    logger.addDestination(m_file.get());
}

RunLog::~RunLog()
{
    QsLogging::Logger& logger = QsLogging::Logger::instance();
    logger.removeDestination(m_debugOutput.get());
    m_debugOutput.reset();
    logger.removeDestination(m_file.get());
    m_file.reset();
}
