// Not a test: writes a small library of every format the format switch
// takes, tagged as other programs tag them, for a look at the window (the
// screenshot of scripts/screenshot-formats.sh). Each title names its format,
// which the table does not show otherwise.
//
//   mixed_library FOLDER
#include "AudioFixtures.h"
#include "SoundFiles.h"
#include "TrackingMusic.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

using F = SoundFiles::Format;

// One row of the table in main(). The ending of `file` decides between lame and SoundFiles, and
// `format` counts only for the latter.
struct Piece
{
    const char* file;
    const char* title;
    const char* artist;
    F format;
    int rate;
    int kind; // which music
};

// Every kind lasts 20 seconds. Kind 2 joins 10 seconds of tone to 10 of noise, so its character
// changes halfway; kinds 1 and 3 keep one character throughout.
std::vector<float> music(int kind, int rate)
{
    using namespace AudioFixtures;
    switch (kind) {
    case 0:
        return TrackingMusic::calmThenLively(20, rate);
    case 1:
        return scaled(harmonicTone(110, 4, rate, 20), 0.2);
    case 2:
        return concat(harmonicTone(330, 8, rate, 10), noise(rate, 10, 0.5, 3));
    default:
        return scaled(noise(rate, 20, 0.9, 9), 0.6);
    }
}

// lame encodes from a WAV file, so the music goes through a temporary one in `scratch`, and lame
// writes the title and artist tags as it encodes.
bool writeMp3(const QString& path, const Piece& p, const QString& scratch)
{
    const QString wav = scratch + QStringLiteral("/lame-input.wav");
    const bool done = AudioFixtures::writeWav(wav, music(p.kind, p.rate), p.rate, 2) &&
                      AudioFixtures::encodeMp3(wav, path,
                                               {QStringLiteral("--tt"), QString::fromUtf8(p.title),
                                                QStringLiteral("--ta"), QString::fromUtf8(p.artist),
                                                QStringLiteral("--add-id3v2")});
    // Removed after a failure as well: main() passes the output folder as scratch, and the WAV
    // would otherwise show up among the songs.
    QFile::remove(wav);
    return done;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: mixed_library FOLDER\n";
        // Status 2 stands for wrong usage, 1 for a file that could not be written.
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    // The MP3 rows carry F::Wav only to fill the field; writeMp3() does not read it. The Opus rows
    // stay at 48000 because Opus has no 44100 Hz mode.
    const Piece pieces[] = {
        {"Harbour Lights.mp3", "Harbour Lights (MP3)", "The Quays", F::Wav, 44100, 0},
        {"Slow Tide.flac", "Slow Tide (FLAC)", "The Quays", F::Flac, 44100, 1},
        {"Glass Rain.flac", "Glass Rain (FLAC)", "Mira Ost", F::Flac, 48000, 2},
        {"Night Ferry.ogg", "Night Ferry (Ogg Vorbis)", "Mira Ost", F::OggVorbis, 44100, 1},
        {"Static Bloom.ogg", "Static Bloom (Ogg Vorbis)", "Kestrel", F::OggVorbis, 44100, 3},
        {"Low Orbit.opus", "Low Orbit (Opus)", "Kestrel", F::Opus, 48000, 0},
        {"Paper Wings.opus", "Paper Wings (Opus)", "Ada Vale", F::Opus, 48000, 2},
        {"Engine Room.wav", "Engine Room (WAV)", "Ada Vale", F::Wav, 44100, 3},
        {"Morning Field.oga", "Morning Field (Ogg, .oga)", "The Quays", F::OggVorbis, 22050, 1},
        {"Copper Sky.mp3", "Copper Sky (MP3)", "Mira Ost", F::Wav, 44100, 2},
    };
    for (const Piece& p : pieces) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(p.file);
        const bool mp3 = path.endsWith(QLatin1String(".mp3"));
        // && binds tighter than ?:, so write() and tag() together form the other branch, and a
        // file is tagged only once it has been written.
        const bool done =
            mp3 ? writeMp3(path, p, folder)
                : SoundFiles::write(path, p.format, music(p.kind, p.rate), p.rate) &&
                      SoundFiles::tag(path,
                                      {QString::fromUtf8(p.title), QString::fromUtf8(p.artist),
                                       QStringLiteral("Mixed"), 2026, QStringLiteral("Demo")});
        // The first failure ends the run; files written before it stay in the folder.
        if (!done) {
            err << "could not write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
