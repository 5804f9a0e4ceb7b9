/*
 * Writes and converts sound files with libsndfile and tags them with TagLib. A mono signal is
 * copied to each channel, or the samples of an existing file are moved over as 16-bit integers.
 * Tagging works on a finished file, so it comes after write() or copyAs(). Failures are reported
 * as false, and a partly written file may stay behind.
 */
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
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

TagLib::String tagText(const QString& text)
{
    // Goes through a wide string because TagLib takes a narrow one as Latin-1 by default, which
    // would garble other characters.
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
    // Interleaved: with two channels, mono sample 3 fills positions 6 and 7.
    std::vector<float> frames(mono.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < channels; ++c)
            frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = mono[i];
    const sf_count_t count = static_cast<sf_count_t>(mono.size());
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    // sf_close stands first so that it runs even after a short write; it can also report an error
    // of its own.
    return sf_close(file) == 0 && written;
}

bool copyAs(const QString& from, const QString& to, Format format)
{
    SF_INFO in{};
    SNDFILE* source = sf_open(QFile::encodeName(from).constData(), SFM_READ, &in);
    if (!source)
        return false;
    // Reading and writing as short avoids a trip through float and its scaling. The whole file is
    // held in memory.
    std::vector<short> frames(static_cast<std::size_t>(in.frames * in.channels));
    const bool read = sf_readf_short(source, frames.data(), in.frames) == in.frames;
    sf_close(source);
    SF_INFO out{};
    out.samplerate = in.samplerate;
    out.channels = in.channels;
    out.format = sndfileFormat(format);
    SNDFILE* target = sf_open(QFile::encodeName(to).constData(), SFM_WRITE, &out);
    if (!target)
        return false;
    const bool written = sf_writef_short(target, frames.data(), in.frames) == in.frames;
    // A short read still produces a target file, but the result is false.
    return sf_close(target) == 0 && read && written;
}

bool tag(const QString& path, const Tags& tags)
{
    // `false` skips reading the audio properties, which tagging doesn't need.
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
