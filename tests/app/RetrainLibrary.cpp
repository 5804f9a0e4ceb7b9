/*
 * Makes real songs and puts each through the import steps: synthesize, encode, predict, store,
 * cache. build() works inside the target directory because the database path is relative, while
 * copy() clones a finished library without predicting again.
 */
#include "RetrainLibrary.h"

#include "AudioFixtures.h"
#include "MERhandler.h"
#include "MusicInfo.h"
#include "SQLiteDAOMusicInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <memory>

namespace RetrainLibrary {

namespace {

const double kRate = 44100;
const double kSeconds = 3;

// Noise 0 gives the 220 Hz tone at half level; noise 1 gives hiss alone. The pitch rises with the
// share too, so 0.5 mixes in a 330 Hz tone.
std::vector<float> song(double noise)
{
    std::vector<float> tone = AudioFixtures::harmonicTone(220 * (1 + noise), 5, kRate, kSeconds);
    const std::vector<float> hiss = AudioFixtures::noise(kRate, kSeconds, 0.6, 7);
    for (std::size_t s = 0; s < tone.size(); ++s)
        tone[s] = float((1 - noise) * 0.5 * tone[s] + noise * hiss[s]);
    return tone;
}

// The order matters: the predicted values must be set before addSong() writes the row, and the
// cache file is named after the id that addSong() gives.
bool store(SQLiteDAOMusicInfo& dao, const QString& mp3, int i)
{
    MusicInfo mi(-1, QStringLiteral("Tester"), QStringLiteral("Song %1").arg(i),
                 QStringLiteral("Fixtures"), QStringLiteral("2026"), QStringLiteral("Test"), mp3,
                 kSeconds, 0, 0);
    MERhandler handler(&mi);
    if (!handler.predictMood())
        return false;
    mi.setPredictedArousal(mi.arousal());
    mi.setPredictedValence(mi.valence());
    dao.addSong(&mi);
    handler.saveFeatureCache();
    return mi.id() >= 0 && QFile::exists(MERhandler::cacheFilePath(mi.id()));
}

} // namespace

// Five songs without twins: song 1 gets 1/4 = 0.25. Six with twins make three steps, so songs 2
// and 3 both get 1/2. A single step gives 0 instead of dividing by zero.
double noiseShare(int i, int count, bool twins)
{
    const int step = twins ? i / 2 : i;
    const int steps = twins ? (count + 1) / 2 : count;
    return steps > 1 ? double(step) / (steps - 1) : 0.0;
}

bool build(const QString& workDir, const QString& musicDir, int count, bool twins)
{
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(workDir) || !QDir().mkpath(musicDir))
        return false;
    bool ok = true;
    {
        SQLiteDAOMusicInfo dao;
        for (int i = 0; ok && i < count; ++i) {
            const QString wav = musicDir + QStringLiteral("/song.wav");
            const QString mp3 = musicDir + QStringLiteral("/song %1.mp3").arg(i);
            ok = AudioFixtures::writeWav(wav, song(noiseShare(i, count, twins)), int(kRate)) &&
                 AudioFixtures::encodeMp3(wav, mp3) && store(dao, mp3, i);
            QFile::remove(wav);
        }
    }
    // setCurrent() stands first so that the old directory comes back even when a song failed.
    return QDir::setCurrent(previous) && ok;
}

bool copy(const QString& fromWorkDir, const QString& toWorkDir)
{
    const QDir from(fromWorkDir);
    QDirIterator it(fromWorkDir + QStringLiteral("/resources"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = from.relativeFilePath(it.next());
        const QString to = toWorkDir + QLatin1Char('/') + rel;
        // QFile::copy() does not overwrite, so a file already at the target ends the copy.
        if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(it.filePath(), to))
            return false;
    }
    // The iterator lists files only, so folders that may be empty are made here.
    return QDir().mkpath(toWorkDir + QStringLiteral("/resources/logs")) &&
           QDir().mkpath(toWorkDir + QStringLiteral("/resources/mer_data/song_data_cache"));
}

} // namespace RetrainLibrary
