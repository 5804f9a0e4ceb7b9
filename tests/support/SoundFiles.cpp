#include "SoundFiles.h"

#include <QFile>

#include <sndfile.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace SoundFiles {

namespace {

int sndfileFormat(Format format)
{
    switch (format) {
    case Format::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case Format::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Format::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case Format::Wav:
        break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

TagLib::String tagText(const QString& text)
{
    return TagLib::String(text.toStdWString());
}

} // namespace

bool write(const QString& path, Format format, const std::vector<float>& mono, int rate,
           int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = sndfileFormat(format);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> frames(mono.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < channels; ++c)
            frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = mono[i];
    const sf_count_t count = static_cast<sf_count_t>(mono.size());
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    return sf_close(file) == 0 && written;
}

bool tag(const QString& path, const Tags& tags)
{
    TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull() || !file.tag())
        return false;
    TagLib::Tag* t = file.tag();
    t->setTitle(tagText(tags.title));
    t->setArtist(tagText(tags.artist));
    t->setAlbum(tagText(tags.album));
    t->setYear(static_cast<unsigned>(tags.year));
    t->setGenre(tagText(tags.genre));
    return file.save();
}

} // namespace SoundFiles
