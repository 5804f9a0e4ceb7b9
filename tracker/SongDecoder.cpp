#include "SongDecoder.h"

#include "Mp3Decoder.h"
#include "SndfileDecoder.h"

#include <QFileInfo>
#include <QStringList>

std::unique_ptr<SongDecoder> SongDecoder::forFile(const QString& fileName)
{
    static const QStringList kSndfileSuffixes = {QStringLiteral("flac"), QStringLiteral("ogg"),
                                                 QStringLiteral("oga"), QStringLiteral("opus"),
                                                 QStringLiteral("wav")};
    if (kSndfileSuffixes.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive))
        return std::make_unique<SndfileDecoder>();
    return std::make_unique<Mp3Decoder>();
}
