#include "CurvewrightProcess.h"
#include "FakeSongListSource.h"
#include "LogCapture.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "MusicPlayerControls.h"
#include "TestFiles.h"
#include "TrackingJob.h"
#include "TrackingMusic.h"
#include "TrackingSeekBar.h"
#include "TrackingSummary.h"
#include "WaitFor.h"
#include "WidgetTestSupport.h"

#include <QColor>
#include <QDir>
#include <QSlider>
#include <QtTest>

#include <memory>

namespace {

const double kSeconds = 16.0;
const int kDrawn = 7;    // drawn by the real Curvewright
const int kHandMade = 8; // the same image with stretches written here
const int kPending = 9;  // no image yet

QString image(int id)
{
    return QStringLiteral("resources/moodtrack/%1.PNG").arg(id);
}

// The controls on a real song list over the stand-in source, with a song
// for each image case.
struct SeekRig
{
    explicit SeekRig(bool on)
    {
        list.addMusicLister(&table);
        list.setMusicIterator(&table);
        list.addMusicDisplayer(&controls);
        for (int id : {kDrawn, kHandMade, kPending}) {
            MusicInfo* song = source->addSong(QStringLiteral("Song %1").arg(id),
                                              QStringLiteral("x"), 0.1, 0.1, id);
            song->setDuration(kSeconds);
        }
        emit source->newMusicsAvailable();
        controls.setTrackingSeekBar(on);
        controls.resize(700, controls.sizeHint().height());
    }
    MusicInfo* song(int id) const
    {
        for (MusicInfo* mi : source->library)
            if (mi->id() == id)
                return mi;
        return nullptr;
    }
    TrackingSeekBar* bar() const { return controls.findChild<TrackingSeekBar*>(); }
    void play(int id)
    {
        list.play(song(id));
        source->calls.clear();
    }
    void tick(qreal seconds) { emit source->musicTick(seconds); }

    FakeSongListSource* source = new FakeSongListSource;
    MusicListContainer list{std::unique_ptr<SongListSource>(source)};
    MusicInfoTable table{MusicInfoList()};
    MusicPlayerControls controls{&list};
};

// The quadrant (1 to 4) whose colour a pixel has, faded or blended with
// white as scaling leaves it; 0 for anything else.
int quadrantOf(QRgb pixel)
{
    const QColor c(pixel);
    if (c.hsvSaturation() < 120 || c.value() < 150)
        return 0;
    const int hues[4] = {0, 60, 120, 240};
    for (int q = 0; q < 4; ++q)
        if (qAbs(c.hsvHue() - hues[q]) <= 12)
            return q + 1;
    return 0;
}

// The first and last column of `picture` holding a quadrant's colour, and
// the first holding `quadrant`'s.
struct Colours
{
    int first = -1;
    int last = -1;
    int firstOf = -1;
    Colours(const QImage& picture, int quadrant)
    {
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y) {
                const int q = quadrantOf(picture.pixel(x, y));
                if (!q)
                    continue;
                if (first < 0)
                    first = x;
                last = x;
                if (q == quadrant && firstOf < 0)
                    firstOf = x;
            }
    }
};

// Saturation of the most colourful pixel in columns [from, to).
int mostColourful(const QImage& picture, int from, int to)
{
    int most = 0;
    for (int x = qMax(0, from); x < qMin(to, picture.width()); ++x)
        for (int y = 2; y < picture.height() - 2; ++y)
            most = qMax(most, QColor(picture.pixel(x, y)).hsvSaturation());
    return most;
}

} // namespace

// The tracking image under the position slider, with a real image and its
// stretches from a real Curvewright.
class TestTrackingSeekBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetWorkDir> m_work;
    QTemporaryDir m_tmp;
    // The drawn image's columns line, for the files written here.
    QByteArray m_columns;

private slots:
    void initTestCase()
    {
        m_work = std::make_unique<WidgetWorkDir>();
        QDir here;
        for (const char* dir : {"resources/mer_data", "resources/logs", "music"})
            QVERIFY(here.mkpath(QLatin1String(dir)));
        QVERIFY(TrackingMusic::trainTrackingModels(m_work->path()));
        const QString mp3 = m_work->path() + QStringLiteral("/music/calm then lively.mp3");
        QVERIFY(TrackingMusic::writeSong(mp3, kSeconds));
        CurvewrightProcess generator(QStringLiteral(CURVEWRIGHT_BINARY), m_work->path(),
                                     m_tmp.path());
        QVERIFY(generator.start());
        QCOMPARE(generator.sendJob(TrackingJob::format(mp3, kSeconds, kDrawn)),
                 QByteArray::fromHex("0001"));
        QVERIFY2(waitFor([] { return QFile::exists(image(kDrawn)); }, 90000),
                 qPrintable(generator.log().right(2000)));
        generator.kill();
        TrackingSummary drawn;
        QVERIFY(TrackingSummary::read(kDrawn, drawn));
        QVERIFY2(drawn.stretches.size() >= 2, drawn.format().constData());
        m_columns = "columns " + QByteArray::number(drawn.startColumn) + ' ' +
                    QByteArray::number(drawn.endColumn) + '\n';

        QVERIFY(QFile::copy(image(kDrawn), image(kHandMade)));
        QVERIFY(
            TestFiles::write(TrackingSummary::filePath(kHandMade),
                             "affectune-moodtrack 1\nwindows 9 0 0\n" + m_columns +
                                 "stretches 3\n"
                                 "0 12.4 3 -0.5 -0.5\n12.4 75 1 0.5 0.5\n75 130.9 2 0.5 -0.5\n"));
    }

    void switchedOffTheControlsHaveNoBar()
    {
        SeekRig rig(false);
        rig.play(kDrawn);
        QVERIFY(!rig.bar());
        QCOMPARE(rig.controls.maximumHeight(), 110);
        // Turned on and off again at run time, as the settings window does.
        rig.controls.setTrackingSeekBar(true);
        QVERIFY(rig.bar());
        QVERIFY(rig.bar()->hasImage());
        rig.controls.setTrackingSeekBar(false);
        QVERIFY(!rig.bar());
        QCOMPARE(rig.controls.maximumHeight(), 110);
    }

    void aClickSeeksToThatPoint_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::newRow("near the start") << 0.05;
        QTest::newRow("the middle") << 0.5;
        QTest::newRow("near the end") << 0.9;
    }
    void aClickSeeksToThatPoint()
    {
        QFETCH(double, fraction);
        SeekRig rig(true);
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        rig.play(kDrawn);
        TrackingSeekBar* bar = rig.bar();
        QVERIFY(bar && bar->isVisible());
        // Under the slider, as wide as it.
        auto* slider = rig.controls.findChild<QSlider*>(QStringLiteral("musicHorizontalSlider"));
        QCOMPARE(bar->width(), slider->width());
        QVERIFY(bar->geometry().top() >= slider->geometry().bottom());
        const int x = int(fraction * bar->width());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar->height() / 2));
        QCOMPARE(rig.source->calls.size(), 1);
        const QStringList call = rig.source->calls.first().split(QLatin1Char(' '));
        QCOMPARE(call.first(), QStringLiteral("seek"));
        const double seconds = call.last().toDouble() * kSeconds;
        // The stand-in source notes six digits.
        QVERIFY2(qAbs(seconds - double(x) / bar->width() * kSeconds) < 1e-4,
                 qPrintable(call.last()));
        QVERIFY(qAbs(bar->xOf(seconds) - x) <= 1);
    }

    void thePlayedPartIsMarked()
    {
        SeekRig rig(true);
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        rig.play(kDrawn);
        TrackingSeekBar* bar = rig.bar();
        rig.tick(kSeconds / 2);
        QImage picture = bar->grab().toImage();
        const int half = bar->xOf(kSeconds / 2);
        const int late = bar->xOf(kSeconds * 0.9);
        QVERIFY(qAbs(half - bar->width() / 2) <= 1);
        // The played half keeps the quadrant colours, the rest is faded.
        QVERIFY(mostColourful(picture, 3, half - 3) > 200);
        QVERIFY2(mostColourful(picture, half + 3, bar->width() - 3) < 120,
                 qPrintable(QString::number(mostColourful(picture, half + 3, bar->width() - 3))));
        // The position line: dark from top to bottom.
        QVERIFY(QColor(picture.pixel(half, bar->height() / 2)).value() < 60);
        QVERIFY(QColor(picture.pixel(half, 3)).value() < 60);

        // Playback goes on: the line follows and the stretch behind it shows.
        rig.tick(kSeconds * 0.9);
        picture = bar->grab().toImage();
        QVERIFY(mostColourful(picture, half + 3, late - 3) > 200);
        QVERIFY(mostColourful(picture, late + 3, bar->width() - 3) < 120);
        QVERIFY(QColor(picture.pixel(late, bar->height() / 2)).value() < 60);
        QVERIFY(QColor(picture.pixel(half, bar->height() / 2)).value() > 60);
        if (!qEnvironmentVariableIsEmpty("AFFECTUNE_SNAPSHOT_DIR"))
            rig.controls.grab().save(qEnvironmentVariable("AFFECTUNE_SNAPSHOT_DIR") +
                                     QStringLiteral("/seekbar.png"));
    }

    // The strip runs from the song's start to its end, the plot's margins
    // left out: the drawing fills it edge to edge, and the second stretch's
    // colour begins where the position line puts its start.
    void theStripSpansTheSong()
    {
        TrackingSummary drawn;
        QVERIFY(TrackingSummary::read(kDrawn, drawn));
        const int second = drawn.stretches[1].quadrant;
        SeekRig rig(true);
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        rig.play(kDrawn);
        TrackingSeekBar* bar = rig.bar();
        QVERIFY(bar && bar->hasImage());
        rig.tick(kSeconds); // all played: nothing faded
        const QImage picture = bar->grab().toImage();
        const Colours strip(picture, second);
        const int change = strip.firstOf;
        const QString seen = QStringLiteral("width %1: colours %2-%3, Q%4 from %5, its start at %6")
                                 .arg(bar->width())
                                 .arg(strip.first)
                                 .arg(strip.last)
                                 .arg(second)
                                 .arg(change)
                                 .arg(bar->xOf(drawn.stretches[1].start));
        // The frame takes the outer columns, the position line the last two.
        QVERIFY2(strip.first >= 1 && strip.first <= 2, qPrintable(seen));
        QVERIFY2(strip.last >= bar->width() - 5, qPrintable(seen));
        QVERIFY2(qAbs(change - bar->xOf(drawn.stretches[1].start)) <= 2, qPrintable(seen));

        // The canvas alone: time 0 in its first column, the end in its last.
        const QImage canvas = TrackingSeekBar::canvasOf(
            QImage(image(kDrawn)).convertToFormat(QImage::Format_ARGB32), &drawn);
        const Colours alone(canvas, second);
        QCOMPARE(canvas.width(), drawn.endColumn - drawn.startColumn + 1);
        QCOMPARE(alone.first, 0);
        QVERIFY(alone.last >= canvas.width() - 2);
        const double expected = drawn.stretches[1].start / kSeconds * (canvas.width() - 1);
        QVERIFY2(qAbs(alone.firstOf - expected) <= 1.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(alone.firstOf).arg(expected)));
    }

    void theTooltipListsTheChanges_data()
    {
        QTest::addColumn<QByteArray>("stretches");
        QTest::addColumn<QString>("tip");
        QTest::newRow("two changes")
            << QByteArray(
                   "stretches 3\n0 12.4 3 -0.5 -0.5\n12.4 75 1 0.5 0.5\n75 130.9 2 0.5 -0.5\n")
            << QStringLiteral("0:12 Q3 \u2192 Q1\n1:15 Q1 \u2192 Q2");
        QTest::newRow("none") << QByteArray("stretches 1\n0 16 4 -0.5 0.5\n")
                              << QStringLiteral("Q4 throughout");
        QByteArray many = "stretches 12\n";
        for (int k = 0; k < 12; ++k)
            many += QByteArray::number(k * 10) + ' ' + QByteArray::number(k * 10 + 10) + ' ' +
                    QByteArray::number(k % 2 + 1) + " 0.5 0.5\n";
        QTest::newRow("past the limit")
            << many
            << QStringLiteral(
                   "0:10 Q1 \u2192 Q2\n0:20 Q2 \u2192 Q1\n0:30 Q1 \u2192 Q2\n0:40 Q2 \u2192 Q1\n"
                   "0:50 Q1 \u2192 Q2\n1:00 Q2 \u2192 Q1\n1:10 Q1 \u2192 Q2\n1:20 Q2 \u2192 Q1\n"
                   "and 3 more");
        QTest::newRow("malformed") << QByteArray("stretches 2\n0 1 7 0 0\n") << QString();
    }
    void theTooltipListsTheChanges()
    {
        QFETCH(QByteArray, stretches);
        QFETCH(QString, tip);
        QVERIFY(
            TestFiles::write(TrackingSummary::filePath(kHandMade),
                             "affectune-moodtrack 1\nwindows 20 0 0\n" + m_columns + stretches));
        LogCapture log;
        SeekRig rig(true);
        rig.play(kHandMade);
        QVERIFY(rig.bar()->hasImage()); // the image is shown whatever its stretches
        QCOMPARE(rig.bar()->toolTip(), tip);
        QCOMPARE(log.messages(QStringLiteral("WARN")).size(), tip.isEmpty() ? 1 : 0);
    }

    void theDrawnSongsTooltipNamesItsOwnChanges()
    {
        TrackingSummary drawn;
        QVERIFY(TrackingSummary::read(kDrawn, drawn));
        SeekRig rig(true);
        rig.play(kDrawn);
        const QStringList lines = rig.bar()->toolTip().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(),
                 qMin(int(drawn.stretches.size()) - 1, int(TrackingSeekBar::kMaxChanges)));
        const int second = int(drawn.stretches[1].start);
        QCOMPARE(lines.first(), QStringLiteral("%1:%2 Q%3 \u2192 Q%4")
                                    .arg(second / 60)
                                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                                    .arg(drawn.stretches[0].quadrant)
                                    .arg(drawn.stretches[1].quadrant));
    }

    // The playing song's record removed (its folder removed): the player
    // goes with it, and so does its image. A pause keeps it.
    void theRemovedSongsImageGoes()
    {
        SeekRig rig(true);
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        rig.play(kDrawn);
        QVERIFY(rig.bar()->isVisible());
        rig.source->playing = false;
        emit rig.source->playbackChanged();
        QVERIFY(rig.bar()->isVisible());
        QVERIFY(rig.bar()->hasImage());
        // As the data source removes it: the player first, then the record.
        rig.source->current = nullptr;
        emit rig.source->playbackChanged();
        rig.source->removeSongs({rig.song(kDrawn)});
        QVERIFY(!rig.bar()->isVisible());
        QVERIFY(!rig.bar()->hasImage());
        QCOMPARE(rig.bar()->toolTip(), QString());
    }

    void aSongWithoutItsImageShowsNothingUntilItIsDrawn()
    {
        SeekRig rig(true);
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        rig.play(kPending);
        QVERIFY(rig.bar());
        QVERIFY(!rig.bar()->isVisible());
        QTest::mouseClick(rig.bar(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(rig.source->calls, QStringList());
        // Drawn while the song plays: the next backlog report shows it.
        QVERIFY(QFile::copy(image(kDrawn), image(kPending)));
        emit rig.source->isWorking(true, 1);
        QVERIFY(rig.bar()->isVisible());
        QVERIFY(rig.bar()->hasImage());
        QVERIFY(QFile::remove(image(kPending)));
        // The next song, still without an image, hides it again.
        rig.list.play(rig.source->addSong(QStringLiteral("New"), QStringLiteral("x"), 0, 0, 30));
        QVERIFY(!rig.bar()->isVisible());
        rig.play(kDrawn);
        QVERIFY(rig.bar()->isVisible());
        // Stopped (the real source then has no song): nothing to seek in.
        rig.source->current = nullptr;
        rig.source->playing = false;
        rig.controls.pressStop();
        QVERIFY(!rig.bar()->isVisible());
    }
};

QTEST_MAIN(TestTrackingSeekBar)
#include "tst_trackingseekbar.moc"
