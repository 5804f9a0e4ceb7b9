// TirpipeMessage::parse on fuzzed bytes, whole and cut short as a socket
// delivers them. A complete message must encode back to the same bytes, and
// no prefix of it may be complete already.
#include "TirpipeMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QString text;
    const TirpipeMessage::Parse state = TirpipeMessage::parse(bytes, text);
    if (state != TirpipeMessage::Parse::Complete)
        return 0;
    if (TirpipeMessage::encode(text) != bytes)
        std::abort();
    QString partial;
    if (TirpipeMessage::parse(bytes.left(bytes.size() - 1), partial) !=
        TirpipeMessage::Parse::NeedMore)
        std::abort();
    return 0;
}
