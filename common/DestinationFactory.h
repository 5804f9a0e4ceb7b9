#pragma once

#include "Destination.h"

#include <memory>

class QString;

namespace QsLogging {

// The caller owns what it gets and keeps it alive while it is registered.
class DestinationFactory
{
public:
    static std::unique_ptr<Destination> makeFileDestination(const QString& filePath);
    static std::unique_ptr<Destination> makeDebugOutputDestination();
};

} // namespace QsLogging
