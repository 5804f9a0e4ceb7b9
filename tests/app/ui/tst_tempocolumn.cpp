// The song table's BPM column on songs of a real library: tempos read from
// real feature cache files and kept in the library's tempo table, shown as
// whole beats per minute, sorted as numbers, blank when unknown; and the
// table of an older library gaining the tempos without losing anything.
#include "DatabaseFixture.h"
#include "MERhandler.h"
#include "MoodExtractor.h"
#include "MusicInfoTable.h"
#include "SQLiteDAOMusicInfo.h"
#include "SongTableModel.h"
#include "TempoLoader.h"
#include "WidgetTestSupport.h"

#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// title, tempo in the song's cache file (0: no cache file)
const QList<QPair<QString, double>> kSongs = {{QStringLiteral("Ninety-five"), 95.4},
                                              {QStringLiteral("One-twenty"), 119.6},
                                              {QStringLiteral("Sixty"), 60.0},
                                              {QStringLiteral("Unknown"), 0.0}};

// A whole-song record as the extraction leaves it, ending with the tempo.
void writeCache(int id, double tempo)
{
    Sentio::song_data record;
    record.song = "song.mp3";
    record.windowed = 0;
    record.samples = 44100 * 3;
    record.rate = 44100;
    record.slice = 258;
    record.nFeatures = 4;
    record.vectors = {{0.25, 1200.5, -3.0, tempo}};
    QVERIFY(Sentio::MoodExtractor::SaveSongData(record,
                                                MERhandler::cacheFilePath(id).toStdString()) == 1);
}

QList<TempoTable::Row> rowsOf(const MusicInfoList& songs)
{
    QList<TempoTable::Row> rows;
    for (const MusicInfo* mi : songs)
        rows.append({mi->id(), mi->fileName(), 0.0});
    return rows;
}

// The tempos by song id; a row that does not name the file asked for
// fails the test.
QHash<int, double> load(DAOMusicInfo* dao, const MusicInfoList& songs)
{
    TempoLoader loader(dao);
    QSignalSpy loaded(&loader, &TempoLoader::loaded);
    const QList<TempoTable::Row> asked = rowsOf(songs);
    loader.load(asked);
    QHash<int, double> tempos;
    if (loaded.size() != 1)
        return tempos;
    for (const TempoTable::Row& row : loaded.first().first().value<QList<TempoTable::Row>>()) {
        const auto named = std::find_if(asked.begin(), asked.end(), [&](const TempoTable::Row& a) {
            return a.id == row.id && a.fileName == row.fileName;
        });
        if (named == asked.end()) {
            QTest::qFail(
                qPrintable(QStringLiteral("a tempo for %1 not asked for").arg(row.fileName)),
                __FILE__, __LINE__);
            return {};
        }
        tempos.insert(row.id, row.bpm);
    }
    return tempos;
}

QStringList column(const MusicInfoTable& table, int column)
{
    QStringList texts;
    QAbstractItemModel* model = table.tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QStringList headers(const MusicInfoTable& table)
{
    QStringList texts;
    QAbstractItemModel* model = table.tableView()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
    return texts;
}

void clickHeader(MusicInfoTable& table, int section)
{
    QHeaderView* header = table.tableView()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestTempoColumn : public QObject
{
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> m_db;
    std::unique_ptr<SQLiteDAOMusicInfo> m_dao;
    MusicInfoList m_songs;

    // The four songs stored, three with a cache file holding their tempo.
    void makeLibrary()
    {
        for (int i = 0; i < kSongs.size(); ++i) {
            auto* mi = new MusicInfo(
                -1, QStringLiteral("Artist"), kSongs[i].first, QStringLiteral("Album"),
                QStringLiteral("2020"), QStringLiteral("Genre"),
                QStringLiteral("/music/%1.mp3").arg(i), 180, 0.1 * i, -0.1 * i);
            m_dao->addSong(mi);
            QCOMPARE(mi->id(), i);
            if (kSongs[i].second > 0)
                writeCache(i, kSongs[i].second);
            m_songs.append(mi);
        }
    }

    int storedSongs()
    {
        const MusicInfoList songs = m_dao->getAllSongs();
        qDeleteAll(songs);
        return songs.size();
    }

    static bool hasTempoTable()
    {
        return !DatabaseFixture::rows(
                    QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'song_tempo';"))
                    .isEmpty();
    }

private slots:
    void init()
    {
        m_db.reset(new DatabaseFixture);
        QVERIFY(m_db->isValid());
        QVERIFY(QDir().mkpath(QLatin1String(MERhandler::kCacheDir)));
        m_dao.reset(new SQLiteDAOMusicInfo);
        makeLibrary();
    }

    void cleanup()
    {
        qDeleteAll(m_songs);
        m_songs.clear();
        m_dao.reset();
        m_db.reset();
    }

    void columnShowsSortsAndHides()
    {
        const QHash<int, double> tempos = load(m_dao.get(), m_songs);
        QCOMPARE(tempos.size(), 3);
        for (MusicInfo* mi : qAsConst(m_songs))
            mi->setTempo(tempos.value(mi->id()));

        MusicInfoTable table(m_songs);
        table.resize(600, 300);
        QCOMPARE(headers(table), words("Title|Artist|A|V"));
        table.setTempoShown(true);
        QCOMPARE(headers(table), words("Title|Artist|A|V|BPM"));
        QCOMPARE(column(table, SongTableModel::TempoColumn),
                 QString::fromLatin1("95|120|60|").split(QLatin1Char('|')));
        QVERIFY(WidgetTest::showAndWait(&table));

        // As numbers, not as text ("120" < "60" < "95"); unknown last both ways.
        clickHeader(table, SongTableModel::TempoColumn);
        QCOMPARE(column(table, SongTableModel::TitleColumn),
                 words("Sixty|Ninety-five|One-twenty|Unknown"));
        clickHeader(table, SongTableModel::TempoColumn);
        QCOMPARE(column(table, SongTableModel::TitleColumn),
                 words("One-twenty|Ninety-five|Sixty|Unknown"));
        QCOMPARE(column(table, SongTableModel::TempoColumn),
                 QString::fromLatin1("120|95|60|").split(QLatin1Char('|')));

        // Hidden again: the four columns as before, sorted by title.
        table.setTempoShown(false);
        QCOMPARE(headers(table), words("Title|Artist|A|V"));
        QCOMPARE(table.tableView()->horizontalHeader()->sortIndicatorSection(),
                 int(SongTableModel::TitleColumn));
        QCOMPARE(column(table, SongTableModel::TitleColumn),
                 words("Ninety-five|One-twenty|Sixty|Unknown"));
    }

    // Once read from the caches, the tempos are the library's.
    void storedTemposOutliveTheCaches()
    {
        QVERIFY(!hasTempoTable());
        QCOMPARE(load(m_dao.get(), m_songs).size(), 3);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("song_tempo")), 3);
        QVERIFY(QDir(QLatin1String(MERhandler::kCacheDir)).removeRecursively());
        m_dao.reset(new SQLiteDAOMusicInfo);
        const QHash<int, double> tempos = load(m_dao.get(), m_songs);
        QCOMPARE(tempos.size(), 3);
        QCOMPARE(tempos.value(1), 119.6);
        QVERIFY(!tempos.contains(3));
    }

    // A library of this layout made before the tempos gains their table and
    // keeps its songs, values and version.
    void olderLibraryGainsTheTable()
    {
        m_dao.reset(new SQLiteDAOMusicInfo);
        QVERIFY(!m_dao->isNewDatabase());
        QVERIFY(m_dao->keepTempos());
        QVERIFY(hasTempoTable());
        QCOMPARE(storedSongs(), 4);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 8);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("db_info")), 1);
        m_dao.reset(new SQLiteDAOMusicInfo);
        QVERIFY(!m_dao->isNewDatabase());
        QCOMPARE(storedSongs(), 4);
    }

    // A row kept for a number another file holds now is not that file's tempo.
    void rowOfAnotherFileIsIgnored()
    {
        QVERIFY(m_dao->keepTempos());
        QVERIFY(DatabaseFixture::exec(
            {QStringLiteral("INSERT INTO song_tempo VALUES (3, '/elsewhere.mp3', 99.0);")}));
        QVERIFY(!m_dao->getTempos().contains(3));
        QCOMPARE(load(m_dao.get(), m_songs).size(), 3);
        m_dao->deleteSong(0);
        QCOMPARE(m_dao->getTempos().keys().size(), 2);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("song_tempo")), 3);
        m_dao->deleteAllSongs();
        QCOMPARE(DatabaseFixture::count(QStringLiteral("song_tempo")), 0);
    }

    // Songs added keep their tempo once the library keeps tempos, not before.
    void newSongsKeepTheirTempo()
    {
        MusicInfo first(-1, QStringLiteral("A"), QStringLiteral("Before"), QString(), QString(),
                        QString(), QStringLiteral("/music/before.mp3"), 100, 0, 0);
        first.setTempo(128.0);
        m_dao->addSong(&first);
        QVERIFY(first.id() >= 0);
        QVERIFY(!hasTempoTable());
        QVERIFY(m_dao->keepTempos());
        MusicInfo second(first);
        second.setId(-1);
        second.setFileName(QStringLiteral("/music/after.mp3"));
        m_dao->addSong(&second);
        QVERIFY(second.id() >= 0);
        const QHash<int, double> tempos = m_dao->getTempos();
        QCOMPARE(tempos.value(second.id()), 128.0);
        QVERIFY(!tempos.contains(first.id()));
    }

    // A library rebuilt from its folders starts without the old tempos.
    void rebuiltLibraryDropsTheTempos()
    {
        QVERIFY(m_dao->keepTempos());
        QCOMPARE(load(m_dao.get(), m_songs).size(), 3);
        m_dao.reset();
        QVERIFY(
            DatabaseFixture::exec({QStringLiteral("UPDATE db_info SET db_version = '0.0.9';")}));
        m_dao.reset(new SQLiteDAOMusicInfo);
        QVERIFY(m_dao->isNewDatabase());
        QVERIFY(!hasTempoTable());
    }
};

AFFECTUNE_WIDGET_TEST_MAIN(TestTempoColumn)
#include "tst_tempocolumn.moc"
