/*
 * Plots generated songs with trackingPlotAndSave, reads the PNG back and judges it by exact pixel
 * colours. initTestCase encodes the songs once into m_songs, while init gives each test row an
 * empty working directory, because the image path is relative. Drawing finds the columns the
 * waveform covers and turns times into columns, and count and height then measure inside them.
 * Other tests compare the log line by line, feed in unusable audio or durations, or call plotRate
 * and clearReservedPixels directly.
 */
#include "AudioFixtures.h"
#include "CapturedFd.h"
#include "HandMadeSegments.h"
#include "LogCapture.h"
#include "MusicInfo.h"
#include "TestFiles.h"
#include "TrackingImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Stands between the level word and the message in the captured log lines, so a full line begins
// with "INFO ", "WARN " or "ERROR " and then this tag.
const QString kTag = QStringLiteral("[MERhandler::trackingPlotAndSave] ");

// The quadrant (1 to 4) whose colour the pixel is, exactly and opaque; 0 otherwise.
int quadrantOf(QRgb p)
{
    // The values are 0xAARRGGBB, so the alpha byte has to match too: a blended or half transparent
    // edge pixel gives 0 and counts as background.
    switch (p) {
    case 0xffff0000:
        return 1;
    case 0xffffff00:
        return 2;
    case 0xff00ff00:
        return 3;
    case 0xff0000ff:
        return 4;
    default:
        return 0;
    }
}

// Where the waveform's pixels lie in an image.
struct Drawing
{
    int left = -1; // first and last column holding a quadrant colour
    int right = -1;

    // Columns are scanned from left to right, so `right` ends on the last hit and `left` keeps the
    // first. Both stay -1 when the image holds no quadrant colour.
    explicit Drawing(const QImage& image)
    {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (quadrantOf(image.pixel(x, y))) {
                    right = x;
                    if (left < 0)
                        left = x;
                }
    }
    // The column of a time, the waveform spanning `duration`.
    int column(double t, double duration) const
    {
        // Time 0 falls on `left` and the full duration on `right`. With left 50, right 410 and a
        // duration of 8, time 2 gives 50 + 0.25 * 360 = 140.
        return left + int(std::lround(t / duration * (right - left)));
    }
};

// Both end columns are included, so x0 == x1 examines a single column. The range must lie inside
// the image, since pixel() has no valid result outside it.
int count(const QImage& image, int x0, int x1, int quadrant)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = 0; y < image.height(); ++y)
            n += quadrantOf(image.pixel(x, y)) == quadrant;
    return n;
}

// Rows the waveform covers in columns x0..x1.
int height(const QImage& image, int x0, int x1)
{
    // The start values are beyond both edges, so the first hit sets top and bottom together, and a
    // bottom still at -1 means there was no hit.
    int top = image.height(), bottom = -1;
    for (int x = x0; x <= x1; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (quadrantOf(image.pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both end rows count: top 40 and bottom 49 make 10 rows. Gaps in between are not subtracted.
    return bottom < 0 ? 0 : bottom - top + 1;
}

// Builds the song object to be plotted. The duration is whatever the test claims and is not
// measured from the file, so a test can pass one that disagrees with the audio. Segments are
// written "start-end|quadrant" with blanks between them, as in "0-90|1 90-180|3".
std::unique_ptr<MusicInfo> job(int id, const QString& file, double duration,
                               const QString& segments)
{
    auto song = std::make_unique<MusicInfo>(id, QString(), QString(), QString(), QString(),
                                            QString(), file, duration, 0.0, 0.0);
    HandMadeSegments::apply(*song, segments);
    return song;
}

// Two groups of five pixels, each with three in its upper row and two in the row below. They must
// be fully transparent in a saved image, and clearReservedPixels must change these and no others.
const QList<QPoint> kReserved = {QPoint(10, 33), QPoint(11, 33), QPoint(12, 33), QPoint(10, 34),
                                 QPoint(11, 34), QPoint(10, 74), QPoint(11, 74), QPoint(12, 74),
                                 QPoint(10, 75), QPoint(11, 75)};

} // namespace

class TestTrackingImage : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the encoded songs are shared by all tests, unlike
    // m_work.
    QTemporaryDir m_songs;
    // Held by pointer so that cleanup can delete the directory and init can make a new one for the
    // next test row.
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_home;

    QString song(const QString& name) const { return m_songs.filePath(name); }

    // Writes a WAV beside the target and encodes it to MP3. In stereo the second channel is the
    // first at 0.3 of its level, so the two channels differ. Returns false if either step fails,
    // and a failed write skips the encoding.
    bool encode(const QString& name, const std::vector<float>& left, int rate, bool stereo)
    {
        const QString wav = song(name + QStringLiteral(".wav"));
        const bool written =
            stereo
                ? AudioFixtures::writeStereoWav(wav, left, AudioFixtures::scaled(left, 0.3), rate)
                : AudioFixtures::writeWav(wav, left, rate);
        return written && AudioFixtures::encodeMp3(wav, song(name));
    }

private slots:
    void initTestCase()
    {
        // Must be read before the first init() changes the current directory; cleanup returns
        // here.
        m_home = QDir::currentPath();
        // Four loudness levels, 2 s each.
        std::vector<float> steps;
        // Appending in this order puts level 0.9 at 0-2 s, 0.2 at 2-4 s, 0.6 at 4-6 s and 0.05 at
        // 6-8 s, which theWaveformFollowsTheLoudness relies on.
        for (double level : {0.9, 0.2, 0.6, 0.05})
            steps = AudioFixtures::concat(
                steps, AudioFixtures::scaled(AudioFixtures::noise(44100, 2, 1.0, 5), level));
        // A failed check in initTestCase makes Qt Test skip all the tests, so none of them runs
        // without its song.
        QVERIFY(encode(QStringLiteral("steps.mp3"), steps, 44100, true));
        // The 3-minute song at 44.1 kHz: 7938000 frames.
        QVERIFY(encode(QStringLiteral("three.mp3"), AudioFixtures::noise(44100, 180, 0.5), 44100,
                       false));
        QVERIFY(encode(QStringLiteral("short.mp3"), AudioFixtures::sine(440, 44100, 1.5), 44100,
                       false));
        QVERIFY(
            encode(QStringLiteral("ten48.mp3"), AudioFixtures::noise(48000, 10, 0.5), 48000, true));
        QVERIFY(
            encode(QStringLiteral("six22.mp3"), AudioFixtures::noise(22050, 6, 0.5), 22050, false));
        // 5000 bytes of plain text under an MP3 name: the file exists and opens but holds no
        // audio.
        QVERIFY(TestFiles::write(song(QStringLiteral("text.mp3")),
                                 QByteArray("not audio\n").repeated(500)));
    }

    // Every test works in a fresh directory: the image goes below it.
    void init()
    {
        m_work = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(m_work->path()));
    }
    void cleanup()
    {
        // The directory is left before it is deleted, because some platforms refuse to remove the
        // current directory of a process.
        QDir::setCurrent(m_home);
        m_work.reset();
    }

    // File names are bare here and are resolved by song() in the tests.
    // theTimeColumnsAreWhereTheSongIsDrawn uses the same rows, so a row added here must hold for
    // both tests.
    void eachSegmentInItsColour_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("segments");
        QTest::newRow("four quadrants, stereo 44.1 kHz")
            << "steps.mp3" << 8.0 << HandMadeSegments::equal(8, {1, 2, 3, 4});
        QTest::newRow("3 min, red then green") << "three.mp3" << 180.0 << "0-90|1 90-180|3";
        QTest::newRow("1.5 s, thirds") << "short.mp3" << 1.5 << "0-0.5|1 0.5-1|3 1-1.5|4";
        QTest::newRow("uneven, stereo 48 kHz") << "ten48.mp3" << 10.0 << "0-1|2 1-7.5|4 7.5-10|1";
        QTest::newRow("22.05 kHz, quadrant 0 red") << "six22.mp3" << 6.0 << "0-3|3 3-6|0";
        // The file has 8 s of audio, 352800 frames. By the rule of plotRate a duration of 8.5 s
        // gives 41505 frames per second instead of 44100, so the waveform is expected to fill the
        // whole 8.5 s.
        QTest::newRow("job 0.5 s longer than the audio")
            << "steps.mp3" << 8.5 << HandMadeSegments::equal(8.5, {4, 3, 2, 1});
    }
    void eachSegmentInItsColour()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        QFETCH(QString, segments);
        QVERIFY(TrackingImage::trackingPlotAndSave(*job(7, song(file), duration, segments)));

        QCOMPARE(TrackingImage::filePath(7), QStringLiteral("./resources/moodtrack/7.PNG"));
        const QImage image(QStringLiteral("resources/moodtrack/7.PNG"), "PNG");
        QCOMPARE(image.size(), QSize(TrackingImage::kWidth, TrackingImage::kHeight));
        QVERIFY(image.hasAlphaChannel());
        // Checked on the file read back from disk, so the transparency has to survive the saving
        // as well.
        for (const QPoint& p : kReserved)
            QCOMPARE(qAlpha(image.pixel(p)), 0);

        const Drawing drawing(image);
        // Without a drawing both columns are -1 and every time would map to -1, so this has to
        // hold before column() is used below.
        QVERIFY(drawing.left >= 0 && drawing.right - drawing.left > 300);
        for (const HandMadeSegments::Segment& s : HandMadeSegments::parse(segments)) {
            // A quadrant outside 1 to 4 is expected in the colour of quadrant 1, red; the row with
            // quadrant 0 exercises this.
            const int quadrant = s.quadrant >= 1 && s.quadrant <= 4 ? s.quadrant : 1;
            // Leaves out a tenth of the segment at each end, and at least one column, because
            // rounding may put a border column into the neighbour's colour. A segment 100 columns
            // wide is checked from its column 10 to its column 90.
            const int margin = std::max(
                1, (drawing.column(s.end, duration) - drawing.column(s.start, duration)) / 10);
            const int x0 = drawing.column(s.start, duration) + margin;
            const int x1 = drawing.column(s.end, duration) - margin;
            for (int q = 1; q <= 4; ++q)
                if (q != quadrant)
                    QCOMPARE(count(image, x0, x1, q), 0);
            // Each column is tested by itself, since a total over the segment would hide a gap in
            // the waveform. The message names the column that failed.
            for (int x = x0; x <= x1; ++x)
                QVERIFY2(count(image, x, x, quadrant) > 0, qPrintable(QString::number(x)));
        }
    }

    // The columns handed on before the save are where the drawing starts and
    // ends: the waveform's first sample at 0 s, its last one just before the
    // song's end.
    void theTimeColumnsAreWhereTheSongIsDrawn_data() { eachSegmentInItsColour_data(); }
    void theTimeColumnsAreWhereTheSongIsDrawn()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        QFETCH(QString, segments);
        // No drawn column can be -1, so if the callback never runs, these values cannot match a
        // drawn waveform.
        TrackingImage::TimeColumns columns{-1, -1};
        bool saved = false;
        const auto beforeSave = [&](const TrackingImage::TimeColumns& drawn) {
            // The working directory is new for this row, so the image can exist at this point only
            // if it was written before the callback.
            saved = QFile::exists(TrackingImage::filePath(7));
            columns = drawn;
        };
        QVERIFY(TrackingImage::trackingPlotAndSave(*job(7, song(file), duration, segments),
                                                   beforeSave));
        QVERIFY(!saved);
        const Drawing drawing(QImage(TrackingImage::filePath(7), "PNG"));
        const QString seen = QStringLiteral("columns %1-%2, drawn %3-%4")
                                 .arg(columns.start)
                                 .arg(columns.end)
                                 .arg(drawing.left)
                                 .arg(drawing.right);
        QVERIFY2(columns.start == drawing.left, qPrintable(seen));
        // The start has to match exactly, but the end may lie one column past the last coloured
        // one, as the last sample comes just before the song's end.
        QVERIFY2(columns.end - drawing.right >= 0 && columns.end - drawing.right <= 1,
                 qPrintable(seen));
    }

    // Around the waveform lies a transparent page; the canvas is white.
    void theBackgroundIsTransparent()
    {
        QVERIFY(TrackingImage::trackingPlotAndSave(
            *job(3, song(QStringLiteral("steps.mp3")), 8, QStringLiteral("0-8|2"))));
        const QImage image(QStringLiteral("resources/moodtrack/3.PNG"), "PNG");
        int transparent = 0, white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Comparisons add 0 or 1. A pixel counts as transparent by its alpha alone, and as
                // white only when it is also fully opaque.
                transparent += qAlpha(image.pixel(x, y)) == 0;
                white += image.pixel(x, y) == 0xffffffff;
            }
        const int all = image.width() * image.height();
        // At 431 x 141 the image has 60771 pixels, so the transparent page and the white canvas
        // must each cover more than 15192.
        QVERIFY2(transparent > all / 4, qPrintable(QString::number(transparent)));
        QVERIFY2(white > all / 4, qPrintable(QString::number(white)));
        for (const QPoint& corner : {QPoint(0, 0), QPoint(0, 140), QPoint(430, 140)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
    }

    // The drawing is the waveform: louder stretches stand taller.
    void theWaveformFollowsTheLoudness()
    {
        QVERIFY(TrackingImage::trackingPlotAndSave(*job(5, song(QStringLiteral("steps.mp3")), 8,
                                                        HandMadeSegments::equal(8, {1, 2, 3, 4}))));
        const QImage image(QStringLiteral("resources/moodtrack/5.PNG"), "PNG");
        const Drawing drawing(image);
        // Measures one loudness stretch, three columns in from each end so that a taller neighbour
        // cannot add to its height.
        auto tall = [&](double from, double to) {
            return height(image, drawing.column(from, 8) + 3, drawing.column(to, 8) - 3);
        };
        const int loud = tall(0, 2), quiet = tall(2, 4), middle = tall(4, 6), faint = tall(6, 8);
        const QString heights =
            QStringLiteral("%1 %2 %3 %4").arg(loud).arg(quiet).arg(middle).arg(faint);
        // The order follows the levels 0.9, 0.6, 0.2 and 0.05. The first is 18 times the last, so
        // the factor 8 checked below leaves room for rounding to whole pixel rows.
        QVERIFY2(loud > middle && middle > quiet && quiet > faint && faint > 0,
                 qPrintable(heights));
        // 0.9 against 0.05 of full scale.
        QVERIFY2(loud > 8 * faint, qPrintable(heights));
    }

    void logsTheRunInOrder()
    {
        const QString file = song(QStringLiteral("steps.mp3"));
        LogCapture log;
        QVERIFY(TrackingImage::trackingPlotAndSave(
            *job(42, file, 8, HandMadeSegments::equal(8, {1, 2, 3, 4}))));
        QStringList expected;
        // The complete log is compared, so an extra line, another order or a changed blank fails
        // the test. 352800 is 8 s at 44100 Hz: nSamples counts a stereo frame once, not once per
        // channel.
        expected << QStringLiteral("Started decoding the mp3 file:  \"%1\" ").arg(file)
                 << QStringLiteral("Started ploting the tracking image. ")
                 << QStringLiteral(
                        "Quads:  \"[0-2|1] [2-4|2] [4-6|3] [6-8|4] \"  nSamples  352800 ");
        for (const char* step :
             {"After constructor", "After replot", "After fill", "After filter", "After print",
              "After hack", "After delete 1", "After delete 2", "After delete 3"})
            expected << QStringLiteral("PLOT: ") + QLatin1String(step) + QLatin1Char(' ');
        expected << QStringLiteral("Starting saving the tracking image to disk. ")
                 << QStringLiteral("Finished saving the tracking image to disk. ");
        // All expected lines share the level and the tag, so they are put in front in one place.
        for (QString& line : expected)
            line = QStringLiteral("INFO ") + kTag + line;
        QCOMPARE(log.all(), expected);
    }

    // Segments are checked first: no decoding, no image.
    void noSegmentsNoDecodeNoImage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a song") << song(QStringLiteral("steps.mp3"));
        QTest::newRow("a missing file") << song(QStringLiteral("missing.mp3"));
    }
    void noSegmentsNoDecodeNoImage()
    {
        QFETCH(QString, file);
        LogCapture log;
        CapturedFd err(2);
        QVERIFY(!TrackingImage::trackingPlotAndSave(*job(9, file, 8, QString())));
        QCOMPARE(err.take(), QByteArray()); // a decode of the missing file would complain
        // The list has exactly one entry, so a "Started decoding" line before the warning would
        // fail too.
        QCOMPARE(log.all(),
                 QStringList{QStringLiteral("WARN ") + kTag +
                             QStringLiteral("The number of tracking segments is zero... ")});
        QVERIFY(!QFile::exists(TrackingImage::filePath(9)));
    }

    // No audio, or a duration that gives no frame rate: nothing is drawn.
    void noRateNoImage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        const QString steps = song(QStringLiteral("steps.mp3"));
        // The first two rows have no usable audio; the others pair a good song with a duration
        // that yields no rate.
        QTest::newRow("missing file") << song(QStringLiteral("missing.mp3")) << 8.0;
        QTest::newRow("not audio") << song(QStringLiteral("text.mp3")) << 8.0;
        QTest::newRow("duration 0") << steps << 0.0;
        QTest::newRow("negative duration") << steps << -8.0;
        QTest::newRow("NaN duration") << steps << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite duration") << steps << std::numeric_limits<double>::infinity();
        // 352800 / 1e-300 is about 3.5e305, which a double can still hold but an int cannot.
        QTest::newRow("rate past int") << steps << 1e-300;
    }
    void noRateNoImage()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        LogCapture log;
        CapturedFd err(2);
        QVERIFY(!TrackingImage::trackingPlotAndSave(
            *job(11, file, duration, QStringLiteral("0-4|1 4-8|2"))));
        // The text caught from stderr is dropped: a decoder may complain here, unlike in
        // noSegmentsNoDecodeNoImage.
        err.take();
        QVERIFY(!QFile::exists(TrackingImage::filePath(11)));
        // Only lines beginning this way are counted, so other messages may appear around the
        // single warning.
        QCOMPARE(
            log.starting(QStringLiteral("WARN ") + kTag + QStringLiteral("Nothing to plot")).size(),
            1);
    }

    void plotRate_data()
    {
        QTest::addColumn<qlonglong>("frames");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("rate");
        QTest::newRow("3 min") << 7938000LL << 180.0 << 44100;
        // 441000 / 10.03 is about 43968.1, and the fraction is cut off.
        QTest::newRow("truncated") << 441000LL << 10.03 << 43968;
        QTest::newRow("no frames") << 0LL << 180.0 << 0;
        QTest::newRow("no duration") << 44100LL << 0.0 << 0;
        // 10 / 11 is about 0.9, which truncates to 0, the value that stands for no rate.
        QTest::newRow("below 1") << 10LL << 11.0 << 0;
        // 44100 / 1e-6 is 4.41e10, beyond the int limit of 2147483647, and has to give 0 rather
        // than a wrapped number.
        QTest::newRow("past int") << 44100LL << 1e-6 << 0;
        QTest::newRow("NaN") << 44100LL << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void plotRate()
    {
        QFETCH(qlonglong, frames);
        QFETCH(double, duration);
        QFETCH(int, rate);
        QCOMPARE(TrackingImage::plotRate(frames, duration), rate);
    }

    void nonAsciiNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Spanish") << QStringLiteral("Canci\u00f3n de cuna.mp3");
        QTest::newRow("Japanese") << QStringLiteral("\u96e8\u306e\u6b4c.mp3");
    }
    void nonAsciiNames()
    {
        QFETCH(QString, name);
        // init has already made the work directory current, so the copy goes there and disappears
        // with it in cleanup.
        const QString path = QDir::current().filePath(name);
        QVERIFY(QFile::copy(song(QStringLiteral("steps.mp3")), path));
        QVERIFY(TrackingImage::trackingPlotAndSave(*job(12, path, 8, QStringLiteral("0-8|4"))));
        const QImage image(TrackingImage::filePath(12), "PNG");
        QVERIFY(count(image, 0, image.width() - 1, 4) > 1000);
    }

    // A failed write is a failure; a new image replaces the old one whole.
    void savingIsChecked()
    {
        const QString file = song(QStringLiteral("steps.mp3"));
        // A plain file named "resources" blocks the creation of the folder with that name, which
        // makes the save fail.
        QVERIFY(TestFiles::write(QStringLiteral("resources"), "a file where the folder should be"));
        LogCapture log;
        QVERIFY(!TrackingImage::trackingPlotAndSave(*job(13, file, 8, QStringLiteral("0-8|1"))));
        QCOMPARE(log.starting(QStringLiteral("ERROR ") + kTag + QStringLiteral("Could not write"))
                     .size(),
                 1);

        // The blocking file has to go before a folder can take its name.
        QVERIFY(QFile::remove(QStringLiteral("resources")));
        QVERIFY(QDir().mkpath(QStringLiteral("resources/moodtrack")));
        // Puts 100000 bytes that are no PNG at the image's path, so the size check below passes
        // only if the save replaced them.
        QVERIFY(TestFiles::write(TrackingImage::filePath(13), QByteArray(100000, 'x')));
        QVERIFY(TrackingImage::trackingPlotAndSave(*job(13, file, 8, QStringLiteral("0-8|1"))));
        // The size is written out in numbers, so a change of kWidth or kHeight shows up here,
        // while eachSegmentInItsColour follows the constants.
        QCOMPARE(QImage(TrackingImage::filePath(13), "PNG").size(), QSize(431, 141));
    }

    void clearsExactlyTheTenReservedPixels()
    {
        QImage image(TrackingImage::kWidth, TrackingImage::kHeight, QImage::Format_ARGB32);
        // Opaque red differs from the cleared value 0 in every pixel, so each pixel that was
        // changed can be found.
        image.fill(Qt::red);
        TrackingImage::clearReservedPixels(image);
        int cleared = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != 0xffff0000) {
                    // A changed pixel must be in the list, and the ten listed points are distinct,
                    // so a total of ten also proves that none was missed.
                    QVERIFY(kReserved.contains(QPoint(x, y)));
                    QCOMPARE(image.pixel(x, y), 0u);
                    ++cleared;
                }
        QCOMPARE(cleared, 10);
        QImage tiny(5, 5, QImage::Format_ARGB32);
        TrackingImage::clearReservedPixels(tiny); // out of range: untouched, no crash
    }
};

QTEST_MAIN(TestTrackingImage)
#include "tst_trackingimage.moc"
