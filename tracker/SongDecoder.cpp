/*
 * Picks the decoder from the file name alone, without opening the file; a name with no listed
 * ending gets the MP3 decoder.
 */
#include "SongDecoder.h"

#include "Mp3Decoder.h"
#include "SndfileDecoder.h"

#include <QStringList>

std::unique_ptr<SongDecoder> SongDecoder::forFile(const QString& fileName)
{
    // The application takes these names without a dot too ("songflac").
    static const QStringList kSndfileEndings = {QStringLiteral("flac"), QStringLiteral("ogg"),
                                                QStringLiteral("oga"), QStringLiteral("opus"),
                                                QStringLiteral("wav")};
    // No ending here is a suffix of another, so their order does not matter.
    for (const QString& ending : kSndfileEndings)
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return std::make_unique<SndfileDecoder>();
    return std::make_unique<Mp3Decoder>();
}
