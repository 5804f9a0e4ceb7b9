/*
 * Holds the single shared state object and prints its debug lines, flushed one by one.
 */
#include "model/LibraryState.h"

#include <cstdio>

namespace Sentio {

LibraryState& LibraryState::instance()
{
    static LibraryState state;
    return state;
}

LibraryState::LibraryState()
{
    messageBuffer.imbue(std::locale::classic());
}

void LibraryState::debug(const std::string& text)
{
    if (!debugEnabled)
        return;
    std::fputs("[DEBUG] ", stdout);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void LibraryState::debugBuffer()
{
    debug(messageBuffer.str());
    // str() replaces only the text; clear() resets the stream's error flags, so both are needed.
    messageBuffer.str(std::string());
    messageBuffer.clear();
}

} // namespace Sentio
