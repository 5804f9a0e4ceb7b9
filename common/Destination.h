#pragma once

class QString;

namespace QsLogging {

// Receives finished log lines, without a line terminator.
class Destination
{
public:
    virtual ~Destination() = default;
    virtual void write(const QString& message) = 0;
};

} // namespace QsLogging
