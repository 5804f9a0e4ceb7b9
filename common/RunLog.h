#pragma once

#include "Destination.h"

#include <QString>

#include <memory>

// The log of one program run: the log directory, the per-run file named after
// the start time, and the debugger output. Log nothing after it is destroyed.
class RunLog
{
public:
    // logDir ends in a slash, for example "resources/logs/".
    explicit RunLog(const QString& logDir);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
    std::unique_ptr<QsLogging::Destination> m_debugOutput;
    std::unique_ptr<QsLogging::Destination> m_file;
};
