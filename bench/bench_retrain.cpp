// Times the guarded retraining for 20, 100 and 500 songs placed by hand, in a
// library of twice as many songs: the plain training of both models, the
// cross-validation of the new ones (RetrainCheck) and the whole guarded run
// (current predictions, training, check, re-placing every song, the kept
// copies; the database write left out). The feature records are synthetic:
// 133 values per song drawn around the song's arousal and valence, written as
// feature caches, with the shipped factory models as the current ones.
//
//   bench_retrain [placed...]
#include "BenchSupport.h"
#include "GuardedRetrain.h"
#include "MERhandler.h"
#include "MoodExtractor.h"
#include "RetrainCheck.h"
#include "RetrainStore.h"
#include "TrainingSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>

using BenchSupport::Clock;
using BenchSupport::secondsSince;
using Sentio::MoodExtractor;
using Sentio::song_data;

namespace {

const int kFeatures = 133;

// A record whose values follow the song's mood along fixed directions.
song_data record(double arousal, double valence, std::mt19937& random)
{
    static std::vector<double> a, v;
    std::normal_distribution<double> normal(0.0, 1.0);
    if (a.empty())
        for (int f = 0; f < kFeatures; ++f) {
            a.push_back(normal(random));
            v.push_back(normal(random));
        }
    song_data r;
    r.song = "bench.mp3";
    r.nFeatures = kFeatures;
    r.rate = 44100;
    r.samples = 44100 * 180;
    std::vector<double> values;
    for (int f = 0; f < kFeatures; ++f)
        values.push_back(10 + a[f] * arousal + v[f] * valence + 0.3 * normal(random));
    r.vectors.push_back(values);
    return r;
}

MusicInfoList library(int songs, int placed, std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(-0.9, 0.9);
    MusicInfoList list;
    std::vector<song_data> records;
    for (int i = 0; i < songs; ++i) {
        const double arousal = unit(random), valence = unit(random);
        auto* mi = new MusicInfo(i + 1, QStringLiteral("Bench"), QStringLiteral("Song %1").arg(i),
                                 QString(), QString(), QString(),
                                 QStringLiteral("/nowhere/%1.mp3").arg(i), 180, 0.1, 0.1);
        mi->setPredictedArousal(0.1);
        mi->setPredictedValence(0.1);
        if (i < placed) {
            mi->setArousal(arousal);
            mi->setValence(valence);
        }
        records.push_back(record(arousal, valence, random));
        MoodExtractor::SaveSongData(
            records.back(), QFile::encodeName(MERhandler::cacheFilePath(i + 1)).toStdString());
        list << mi;
    }
    MoodExtractor::NormalizeFeatures(records, true);
    return list;
}

void measure(int placed)
{
    std::mt19937 random(7);
    const MusicInfoList songs = library(2 * placed, placed, random);
    std::lock_guard<std::recursive_mutex> lock(MERhandler::libraryMutex());
    const TrainingSet set = TrainingSet::gather(songs);
    std::vector<int> positions;
    for (int i = 0; i < placed; ++i)
        positions.push_back(i);
    QDir().mkpath(RetrainStore::stagingDir());

    Clock::time_point start = Clock::now();
    set.train(RetrainStore::stagedArousalModel(), RetrainStore::stagedValenceModel());
    const double training = secondsSince(start);
    start = Clock::now();
    RetrainCheck check(set, positions, RetrainStore::stagingDir());
    double error = 0;
    check.run(&error);
    const double cv = secondsSince(start);
    RetrainStore::discardStaging();

    start = Clock::now();
    GuardedRetrain retrain([](const QList<SongValues>&) { return true; });
    const RetrainOutcome outcome = retrain.run(songs, songs);
    const double whole = secondsSince(start);
    std::printf("%4d placed of %4d songs: training %6.3f s, %d-fold check %6.3f s, whole guarded "
                "run %6.3f s "
                "(%s)\n",
                placed, int(songs.size()), training, RetrainCheck::foldCount(placed), cv, whole,
                qPrintable(outcome.message()));
    qDeleteAll(songs);
    RetrainStore::forgetPrevious();
}

} // namespace

int main(int argc, char** argv)
{
    // The driver's progress lines would drown the figures.
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QCoreApplication app(argc, argv);
    MoodExtractor::setDebug(false);
    QTemporaryDir work;
    const QString data = work.filePath(QStringLiteral("resources/mer_data/"));
    if (!QDir().mkpath(data + QStringLiteral("song_data_cache")) || !QDir::setCurrent(work.path()))
        return 1;
    for (const char* model : {"arousal_model.svm", "valence_model.svm"})
        QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/mer_data/default_") +
                        QLatin1String(model),
                    data + QLatin1String(model));
    std::vector<int> counts{20, 100, 500};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i]));
    }
    for (int placed : counts)
        measure(placed);
    return 0;
}
