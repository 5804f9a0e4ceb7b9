#pragma once

namespace QsLogging {

// Ordered by severity; the value is what the logger's threshold compares.
enum Level
{
    TraceLevel = 0,
    DebugLevel,
    InfoLevel,
    WarnLevel,
    ErrorLevel,
    FatalLevel
};

} // namespace QsLogging
