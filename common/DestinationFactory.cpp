/*
 * Builds the concrete destinations and hands them out as base pointers, so callers such as RunLog
 * need only the Destination interface.
 */
#include "DestinationFactory.h"

#include "DebugOutputDestination.h"
#include "FileDestination.h"

namespace QsLogging {

std::unique_ptr<Destination> DestinationFactory::makeFileDestination(const QString& filePath)
{
    return std::make_unique<FileDestination>(filePath);
}

std::unique_ptr<Destination> DestinationFactory::makeDebugOutputDestination()
{
    return std::make_unique<DebugOutputDestination>();
}

} // namespace QsLogging
