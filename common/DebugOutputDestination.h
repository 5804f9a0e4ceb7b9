#pragma once

#include "Destination.h"

namespace QsLogging {

// The debugger output channel; on Linux that is standard error.
class DebugOutputDestination : public Destination
{
public:
    void write(const QString& message) override;
};

} // namespace QsLogging
