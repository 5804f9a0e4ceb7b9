// The music database used from the analysis worker and the GUI thread at once.
#include "DatabaseFixture.h"
#include "SQLiteDAOMusicInfo.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Songs = std::map<int, std::unique_ptr<MusicInfo>>;

const QString kDefaultConnection = QString::fromLatin1(QSqlDatabase::defaultConnection);

// Every stored song by id; the records are freed with the map.
Songs readAll(DAOMusicInfo& dao)
{
    Songs songs;
    for (MusicInfo* mi : dao.getAllSongs())
        songs[mi->id()].reset(mi);
    return songs;
}

// Song i of a library: every value tells which song it is, and none is 0,
// the value a song without its classification rows reads back with.
MusicInfo* librarySong(int i)
{
    auto* mi = new MusicInfo(-1, QStringLiteral("A%1").arg(i % 7), QString::number(i),
                             QStringLiteral("Album"), QStringLiteral("2001"),
                             QStringLiteral("G%1").arg(i % 3), QStringLiteral("/m/%1.mp3").arg(i),
                             200.0, 0.0, 0.0);
    mi->setPredictedArousal((i + 1) / 10000.0);
    mi->setArousal(mi->predictedArousal());
    mi->setPredictedValence(-(i + 1) / 10000.0);
    mi->setValence(mi->predictedValence());
    return mi;
}

// Qt's warnings while it exists, from any thread (such as the SQL module's
// "connection is still in use" or "does not belong to the calling thread").
class QtWarnings
{
public:
    QtWarnings() { previous = qInstallMessageHandler(&QtWarnings::handle); }
    ~QtWarnings() { qInstallMessageHandler(previous); }

    static QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(warnings, QStringList());
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // getSong writes its statement to the debug output on every call.
        if (type == QtDebugMsg)
            return;
        if (type != QtInfoMsg) {
            QMutexLocker lock(&mutex);
            warnings << text;
        }
        previous(type, context, text);
    }

    static QtMessageHandler previous;
    static QMutex mutex;
    static QStringList warnings;
};

QtMessageHandler QtWarnings::previous = nullptr;
QMutex QtWarnings::mutex;
QStringList QtWarnings::warnings;

// Runs work on a new thread of the given kind and waits for it to end. The
// test hands data over through promises: ThreadSanitizer does not see Qt 5's
// own hand-overs (QSemaphore, and QThread::wait once the thread has ended).
void runOnThread(const QString& kind, const std::function<void()>& work)
{
    std::promise<void> done;
    auto workThenDone = [&] {
        work();
        done.set_value();
    };
    if (kind == QLatin1String("std::thread")) {
        std::thread(workThenDone).join();
        return;
    }
    std::unique_ptr<QThread> thread(QThread::create(workThenDone));
    thread->start();
    done.get_future().wait();
    thread->wait();
}

// Joins a thread however the test leaves: a failed check returns early, and
// the thread has to finish before the data it uses goes away. A thread that
// waits for mayEnd is let go first.
struct Join
{
    QThread* thread;
    std::promise<void>* mayEnd = nullptr;
    ~Join()
    {
        release();
        thread->wait();
    }
    void release()
    {
        if (mayEnd)
            mayEnd->set_value();
        mayEnd = nullptr;
    }
};

} // namespace

class TestMusicDbThreads : public QObject
{
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> fixture;
    std::unique_ptr<QtWarnings> qtWarnings;
    std::unique_ptr<SQLiteDAOMusicInfo> dao;

private slots:
    void init()
    {
        fixture = std::make_unique<DatabaseFixture>();
        QVERIFY(fixture->isValid());
        qtWarnings = std::make_unique<QtWarnings>();
        dao = std::make_unique<SQLiteDAOMusicInfo>();
    }

    void cleanup()
    {
        dao.reset();
        QCOMPARE(QtWarnings::taken(), QStringList());
        qtWarnings.reset();
        fixture.reset();
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

    void threadOpensItsOwnConnectionAndClosesItAtItsEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("QThread") << QStringLiteral("QThread");
        QTest::newRow("std::thread, adopted by Qt") << QStringLiteral("std::thread");
    }

    void threadOpensItsOwnConnectionAndClosesItAtItsEnd()
    {
        QFETCH(QString, kind);
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList{kDefaultConnection});
        std::vector<std::unique_ptr<MusicInfo>> added;
        for (int i = 0; i < 3; ++i)
            added.emplace_back(librarySong(i));

        QStringList whileRunning;
        runOnThread(kind, [&] {
            dao->addSong(added.at(0).get());
            whileRunning = QSqlDatabase::connectionNames();
            dao->addSong(added.at(1).get());
        });
        QCOMPARE(whileRunning.size(), 2);
        QVERIFY(whileRunning.contains(kDefaultConnection));
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList{kDefaultConnection});

        // A later thread opens a connection anew.
        runOnThread(kind, [&] { dao->addSong(added.at(2).get()); });
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList{kDefaultConnection});
        for (int i = 0; i < 3; ++i)
            QCOMPARE(added.at(i)->id(), i);
        QCOMPARE(readAll(*dao).size(), size_t(3));
    }

    void daoDestroyedBeforeItsWorkerEnds()
    {
        std::unique_ptr<MusicInfo> mi(librarySong(0));
        std::promise<void> added;
        std::promise<void> mayEnd;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            dao->addSong(mi.get());
            added.set_value();
            mayEnd.get_future().wait();
        }));
        worker->start();
        Join join{worker.get(), &mayEnd};
        added.get_future().wait();
        QCOMPARE(QSqlDatabase::connectionNames().size(), 2);

        // The worker's connection goes with the DAO; its end then calls nothing.
        dao.reset();
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
        join.release();
        QVERIFY(worker->wait(10000));
        QCOMPARE(mi->id(), 0);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 1);
    }

    void workerAddsWhileGuiReadsAndUpdates();
};

void TestMusicDbThreads::workerAddsWhileGuiReadsAndUpdates()
{
    const int total = 2000;
    const int updatesPerRead = 4;
    std::vector<std::unique_ptr<MusicInfo>> added;
    for (int i = 0; i < total; ++i)
        added.emplace_back(librarySong(i));
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (const auto& mi : added) {
            dao->addSong(mi.get());
            // Where the analysis of the next song would be. The mutex is not
            // fair: a thread taking it back to back starves the other one.
            QThread::usleep(50);
        }
    }));
    LogCapture log;
    worker->start();
    Join join{worker.get()};

    // Meanwhile the GUI thread reads the library, drags some of the songs it
    // sees and reads one back alone.
    int reads = 0;
    int updates = 0;
    int singleReads = 0;
    int partialReads = 0;
    std::map<int, double> dragged;
    auto expectedArousal = [&](const MusicInfo& mi) {
        const auto drag = dragged.find(mi.id());
        return drag == dragged.end() ? (mi.title().toInt() + 1) / 10000.0 : drag->second;
    };
    while (!worker->isFinished() || reads == 0) {
        const Songs seen = readAll(*dao);
        ++reads;
        std::vector<MusicInfo*> order;
        for (const auto& entry : seen) {
            const MusicInfo& mi = *entry.second;
            const int i = mi.title().toInt();
            // A song is seen whole, with both classification rows, or not at all.
            QCOMPARE(mi.predictedArousal(), (i + 1) / 10000.0);
            QCOMPARE(mi.predictedValence(), -(i + 1) / 10000.0);
            QCOMPARE(mi.valence(), -(i + 1) / 10000.0);
            QCOMPARE(mi.arousal(), expectedArousal(mi));
            QCOMPARE(mi.artist(), QStringLiteral("A%1").arg(i % 7));
            QCOMPARE(mi.genre(), QStringLiteral("G%1").arg(i % 3));
            order.push_back(entry.second.get());
        }
        // Where the GUI thread would handle its events.
        QThread::msleep(1);
        if (order.empty())
            continue;
        partialReads += order.size() < size_t(total);
        for (int k = 0; k < updatesPerRead; ++k) {
            MusicInfo& mi = *order.at((reads * 7 + k * 131) % order.size());
            mi.setArousal(-0.25 - reads / 1e6 - k / 1e3);
            dao->updateSong(&mi);
            dragged[mi.id()] = mi.arousal();
            ++updates;
        }
        const MusicInfo& last = *order.back();
        std::unique_ptr<MusicInfo> alone(dao->getSong(last.id()));
        ++singleReads;
        QVERIFY(alone);
        QCOMPARE(alone->arousal(), expectedArousal(last));
        QCOMPARE(alone->predictedValence(), last.predictedValence());
    }
    QVERIFY(worker->wait(120000));
    // The GUI thread really read while the worker was adding.
    QVERIFY(partialReads > 0);
    QCOMPARE(log.messages(QStringLiteral("ERROR")).mid(0, 5), QStringList());
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{kDefaultConnection});

    // No song lost, each id given once, every song with its two rows.
    const Songs all = readAll(*dao);
    QCOMPARE(all.size(), size_t(total));
    for (int i = 0; i < total; ++i) {
        const int id = added.at(i)->id();
        QVERIFY2(all.count(id), qPrintable(QStringLiteral("song %1 has id %2").arg(i).arg(id)));
        QCOMPARE(all.at(id)->title(), QString::number(i));
        QCOMPARE(all.at(id)->arousal(), expectedArousal(*all.at(id)));
    }
    const QList<QVariantList> rows = DatabaseFixture::rows(
        QStringLiteral("SELECT id_song, count(*), min(id_axis), max(id_axis) FROM "
                       "continuous_classification_values GROUP BY id_song ORDER BY id_song;"));
    QCOMPARE(rows.size(), total);
    for (int id = 0; id < total; ++id)
        QCOMPARE(rows.at(id), (QVariantList{id, 2, 1, 2}));
    QCOMPARE(DatabaseFixture::count(QStringLiteral("artists")), 7);
    QCOMPARE(DatabaseFixture::count(QStringLiteral("genres")), 3);
    qInfo() << "worker added" << total << "songs while the GUI thread read the library" << reads
            << "times (" << partialReads << "partly filled), read" << singleReads
            << "songs alone and made" << updates << "updates";
}

QTEST_GUILESS_MAIN(TestMusicDbThreads)
#include "tst_musicdbthreads.moc"
