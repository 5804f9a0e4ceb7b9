// The mood tag writer on real files: an MP3 from lame carrying a cover,
// another TXXX frame, a comment, an ID3v1 and an APE tag, and FLAC, Ogg
// Vorbis, Opus and WAV files from libsndfile. Each is written and read back
// with TagLib: the values, the other tags and the audio.
#include "AudioFixtures.h"
#include "CommaLocale.h"
#include "LogCapture.h"
#include "MoodTagQueue.h"
#include "MoodTagReader.h"
#include "MoodTagWriter.h"
#include "SoundFiles.h"
#include "TaggedFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The argument true asks TagLib for UTF-8, which is what fromStdString() expects.
QString text(const TagLib::String& s)
{
    return QString::fromStdString(s.to8Bit(true));
}

// Every value of every property TagLib reads from the file.
QMap<QString, QStringList> properties(const QString& path)
{
    // Kept in a variable because constData() points into it. The false below skips reading the
    // audio properties, as only tags are needed. A file TagLib cannot open gives an empty map.
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), false);
    QMap<QString, QStringList> map;
    if (ref.isNull())
        return map;
    TagLib::PropertyMap props = ref.file()->properties();
    // TagLib leaves an MP4's freeform atoms out of its properties.
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(ref.file())) {
        // Added under their plain names, so the tests can look for the same two keys in every
        // format.
        for (const char* key : {"AFFECTUNE_AROUSAL", "AFFECTUNE_VALENCE"}) {
            const TagLib::String atom = TagLib::String("----:com.apple.iTunes:") + key;
            if (mp4->tag()->contains(atom))
                props.replace(key, mp4->tag()->item(atom).toStringList());
        }
    }
    for (const auto& entry : props) {
        QStringList values;
        for (const TagLib::String& value : entry.second)
            values << text(value);
        map.insert(text(entry.first), values);
    }
    return map;
}

// What of a file lies outside its properties: an MP3's picture, ID3v1 and
// APE tags, a WAV's INFO chunk.
QStringList extrasOf(const QString& format, const QString& path)
{
    // Formats other than WAV and MP3 give an empty list, so comparing their extras before and
    // after a write always passes.
    if (format == QLatin1String("wav")) {
        const QByteArray name = QFile::encodeName(path);
        TagLib::RIFF::WAV::File file(name.constData(), false);
        if (!file.hasInfoTag())
            return {};
        return {QStringLiteral("INFO ") + text(file.InfoTag()->properties().toString())};
    }
    if (format != QLatin1String("mp3"))
        return {};
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), false);
    QStringList extras;
    if (file.hasID3v2Tag()) {
        // The picture's bytes go in as hex, so a change to any one of them changes the text.
        for (TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameListMap()["APIC"]) {
            const auto* picture = static_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
            extras << QStringLiteral("APIC %1 %2 %3")
                          .arg(text(picture->mimeType()))
                          .arg(int(picture->type()))
                          .arg(QString::fromLatin1(
                              QByteArray(picture->picture().data(), int(picture->picture().size()))
                                  .toHex()));
        }
        // Keeps the tag's major version in the comparison: a write that converted the tag from one
        // ID3v2 version to another would show up.
        extras << QStringLiteral("ID3v2.%1").arg(file.ID3v2Tag()->header()->majorVersion());
    }
    if (file.hasID3v1Tag())
        extras << QStringLiteral("ID3v1 ") + text(file.ID3v1Tag()->title());
    // Only the length of the cover entry is recorded, which reveals a lost or shortened cover.
    if (file.hasAPETag())
        extras << QStringLiteral("APE ") + text(file.APETag()->title()) +
                      QStringLiteral(" cover bytes ") +
                      QString::number(
                          file.APETag()->itemListMap()["COVER ART (FRONT)"].toString().size());
    return extras;
}

// Every name in the folder, hidden ones too.
QStringList listing(const QString& folder)
{
    // Hidden names count, so a leftover working copy shows up whatever it is called. Sorting lets
    // two listings be compared directly.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The reference owns the file object, so it has to live until read() has returned. The null check
// comes first because there is no file to pass otherwise.
bool hasMood(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), false);
    return !ref.isNull() && MoodTagReader::read(ref.file(), path).has_value();
}

// A missing file gives an empty array, so a vanished song compares equal before and after a
// refused write.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tempo, arousal and valence, in that order. The tempos are not whole numbers, to show the
// rounding: 119.6 is written as 120 and 95.4 as 95. The moods are exact in binary and in three
// decimals, so they read back unchanged.
const MoodTagWriter::Values kFirst{119.6, 0.25, -0.125};
const MoodTagWriter::Values kSecond{95.4, 0.5, -0.75};

} // namespace

// Each test makes its own file in the shared temporary folder, writes mood tags to it and compares
// what it held before and after. Several tests also compare the folder's listing, so a listing has
// to be taken after the test's own files are in place.
class TestMoodTags : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Removes a file left by an earlier test under the same name, then makes one titled after the
    // name given. An empty string means that it could not be made.
    QString fixture(const QString& format, const QString& name)
    {
        const QString path = m_dir.filePath(name + QLatin1Char('.') + format);
        QFile::remove(path);
        if (!TaggedFiles::make(format, path, QStringLiteral("Song of ") + name))
            return QString();
        return path;
    }

    // One row for each format the fixtures can make, named after it.
    static void addFormatRows()
    {
        QTest::addColumn<QString>("format");
        for (const QString& format : TaggedFiles::formats())
            QTest::newRow(qPrintable(format)) << format;
    }

    // The audio as each format lets it be compared: Ogg pages carry a
    // sequence number and a checksum that a longer comment header shifts for
    // every later page, so there the decoded samples are compared instead.
    static QByteArray audioOf(const QString& format, const QString& path)
    {
        // QByteArray copies the samples, so the vector may go out of scope. Comparing the bytes
        // demands identical samples, with no tolerance.
        if (format == QLatin1String("ogg") || format == QLatin1String("opus")) {
            const std::vector<float> samples = TaggedFiles::decodedSamples(path);
            return QByteArray(reinterpret_cast<const char*>(samples.data()),
                              int(samples.size() * sizeof(float)));
        }
        return TaggedFiles::audioBytes(format, path);
    }

private slots:
    void writesTheValuesAndLeavesTheRest_data() { addFormatRows(); }
    // Writes twice to the same file. After each write the three mood properties are taken out of
    // the map, and everything else must equal what was there at the start.
    void writesTheValuesAndLeavesTheRest()
    {
        QFETCH(QString, format);
        const QString path = fixture(format, QStringLiteral("first"));
        QVERIFY2(!path.isEmpty(), "the fixture could not be made");
        QMap<QString, QStringList> before = properties(path);
        // (TagLib reads no title from an AIFF's NAME chunk.)
        if (format != QLatin1String("aiff"))
            QCOMPARE(before.value(QStringLiteral("TITLE")),
                     QStringList{QStringLiteral("Song of first")});
        QVERIFY(!before.contains(QStringLiteral("AFFECTUNE_AROUSAL")));
        const QByteArray audio = audioOf(format, path);
        // Two empty arrays would compare as equal later, so there has to be real audio to compare.
        QVERIFY(audio.size() > 1000);
        const QStringList extras = extrasOf(format, path);
        // These checks make sure that the fixture really carries the extras, or their survival
        // would prove nothing.
        if (format == QLatin1String("wav"))
            QCOMPARE(extras.filter(QStringLiteral("Song of first")).size(), 1);
        if (format == QLatin1String("mp3")) {
            QCOMPARE(before.value(QStringLiteral("OTHER_TAG")),
                     QStringList{QStringLiteral("keep me")});
            QCOMPARE(extras.filter(QStringLiteral("APIC image/png ")).size(), 1);
            QVERIFY(extras.contains(QStringLiteral("ID3v1 Song of first")));
            QVERIFY(extras.contains(QStringLiteral("APE Song of first cover bytes 200")));
        }
        // The tagged copy takes the place of the file: with its permissions,
        // and nothing of it left beside.
        const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ReadUser | QFile::WriteUser |
                                               QFile::ReadGroup;
        // Readable by the group but not by others. A new file under the common umask of 022 would
        // get 0644, so a copy that did not take over the permissions would be noticed.
        QVERIFY(QFile::setPermissions(path, permissions));
        // Root may give the file to another user; the copy is given to the same.
        const bool root = ::geteuid() == 0;
        // Only root may give a file away. Owner and group get different numbers, so swapping them
        // would show as well.
        if (root)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
        // Taken after all the setup and before the write, so a working copy left behind is the
        // only thing that could add a name.
        const QStringList names = listing(m_dir.path());

        QString why;
        QVERIFY2(MoodTagWriter::write(path, kFirst, &why), qPrintable(why));
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(listing(m_dir.path()), names);

        QMap<QString, QStringList> after = properties(path);
        // take() removes the key it returns, which is why the rest of the map can be compared with
        // the old one as a whole. The old one must therefore have no BPM.
        QCOMPARE(after.take(QStringLiteral("BPM")), QStringList{QStringLiteral("120")});
        QCOMPARE(after.take(QStringLiteral("AFFECTUNE_AROUSAL")),
                 QStringList{QStringLiteral("0.250")});
        QCOMPARE(after.take(QStringLiteral("AFFECTUNE_VALENCE")),
                 QStringList{QStringLiteral("-0.125")});
        QCOMPARE(after, before);
        QCOMPARE(extrasOf(format, path), extras);
        QCOMPARE(audioOf(format, path), audio);
        // What an import reads back.
        {
            const QByteArray name = QFile::encodeName(path);
            TagLib::FileRef ref(name.constData(), false);
            // Read while the reference is still open, as the reader works on its file object.
            const std::optional<MoodTagReader::Mood> mood = MoodTagReader::read(ref.file(), path);
            QVERIFY(mood);
            QCOMPARE(mood->arousal, 0.25);
            QCOMPARE(mood->valence, -0.125);
        }

        // Written again: the values replaced, not added beside the old ones.
        QVERIFY2(MoodTagWriter::write(path, kSecond, &why), qPrintable(why));
        after = properties(path);
        // A list of exactly one value: a second write that added to the first would give 120 and
        // 95 together.
        QCOMPARE(after.take(QStringLiteral("BPM")), QStringList{QStringLiteral("95")});
        QCOMPARE(after.take(QStringLiteral("AFFECTUNE_AROUSAL")),
                 QStringList{QStringLiteral("0.500")});
        QCOMPARE(after.take(QStringLiteral("AFFECTUNE_VALENCE")),
                 QStringList{QStringLiteral("-0.750")});
        QCOMPARE(after, before);
        QCOMPARE(extrasOf(format, path), extras);
        QCOMPARE(audioOf(format, path), audio);
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(listing(m_dir.path()), names);
        if (root) {
            // Two replacements have happened by now, and each of them had to pass the owner and
            // group on.
            QCOMPARE(QFileInfo(path).ownerId(), 4321u);
            QCOMPARE(QFileInfo(path).groupId(), 4322u);
        }
    }

    // Title, artist and album kept only in tags other than the one written
    // still read through TagLib's properties, which a reader takes from the
    // first tag that is not empty.
    void tagsOnlyInOtherLayersStillRead_data()
    {
        // The first word is the file's extension, the others are the tags it gets.
        QTest::addColumn<QString>("layers");
        QTest::newRow("mp3 with only ID3v1") << QStringLiteral("mp3 id3v1");
        QTest::newRow("mp3 with APE and ID3v1") << QStringLiteral("mp3 ape id3v1");
        QTest::newRow("flac with only ID3v2") << QStringLiteral("flac id3v2");
    }
    // Adding the first tag of the preferred kind could hide the title held in another, since that
    // tag is then no longer empty. The three fields must read the same after the write as before.
    void tagsOnlyInOtherLayersStillRead()
    {
        QFETCH(QString, layers);
        const QStringList parts = layers.split(QLatin1Char(' '));
        const QString path = m_dir.filePath(QStringLiteral("layers.") + parts.first());
        QFile::remove(path);
        const std::vector<float> tone = AudioFixtures::harmonicTone(330, 4, 44100, 3);
        const QByteArray name = QFile::encodeName(path);
        if (parts.first() == QLatin1String("mp3")) {
            const QString wav = m_dir.filePath(QStringLiteral("layers.wav"));
            QVERIFY(AudioFixtures::writeWav(wav, tone, 44100));
            QVERIFY(
                AudioFixtures::encodeMp3(wav, path, {QStringLiteral("-b"), QStringLiteral("128")}));
            TagLib::MPEG::File file(name.constData(), false);
            // Removes every tag the encoder may have written, so that only the ones created below
            // are in the file.
            file.strip(TagLib::MPEG::File::AllTags);
            // A bit mask of the tags to save: ID3v1 in both MP3 rows, and APE added only where the
            // row names it.
            int tags = TagLib::MPEG::File::ID3v1;
            // The argument true creates the tag if there is none. The file object owns it, so the
            // pointers are good only while the file is in scope.
            std::vector<TagLib::Tag*> layered{file.ID3v1Tag(true)};
            if (parts.contains(QStringLiteral("ape"))) {
                tags |= TagLib::MPEG::File::APE;
                layered.push_back(file.APETag(true));
            }
            for (TagLib::Tag* tag : layered) {
                tag->setTitle("Layered Title");
                tag->setArtist("Layered Artist");
                tag->setAlbum("Layered Album");
            }
            QVERIFY(file.save(tags, TagLib::File::StripOthers));
        } else {
            QVERIFY(SoundFiles::write(path, SoundFiles::Format::Flac, tone, 44100));
            TagLib::FLAC::File file(name.constData(), false);
            // An existing but empty Xiph comment makes TagLib fall through to the ID3v2 tag filled
            // in below.
            file.xiphComment(true)->removeAllFields();
            TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
            tag->setTitle("Layered Title");
            tag->setArtist("Layered Artist");
            tag->setAlbum("Layered Album");
            QVERIFY(file.save());
        }
        // Confirms that the fields are readable before the write, as two missing values would also
        // compare equal at the end.
        const QMap<QString, QStringList> before = properties(path);
        QCOMPARE(before.value(QStringLiteral("TITLE")),
                 QStringList{QStringLiteral("Layered Title")});
        QCOMPARE(before.value(QStringLiteral("ARTIST")),
                 QStringList{QStringLiteral("Layered Artist")});
        QCOMPARE(before.value(QStringLiteral("ALBUM")),
                 QStringList{QStringLiteral("Layered Album")});

        QString why;
        QVERIFY2(MoodTagWriter::write(path, kFirst, &why), qPrintable(why));
        QVERIFY(hasMood(path));
        const QMap<QString, QStringList> after = properties(path);
        // Compares with the values read earlier, so an artist or album hidden by the new tag comes
        // out as a difference.
        for (const char* key : {"TITLE", "ARTIST", "ALBUM"})
            QCOMPARE(after.value(QLatin1String(key)), before.value(QLatin1String(key)));
    }

    // A decoder that opened the file before the write (Curvewright drawing
    // it, the player playing it) reads the audio it opened to its end, though
    // tags that grow shift the audio in a file rewritten in place.
    void readerOfTheFileDuringAWrite_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("flac") << QStringLiteral("flac");
        QTest::newRow("ogg") << QStringLiteral("ogg");
    }
    void readerOfTheFileDuringAWrite()
    {
        QFETCH(QString, format);
        const QString path = m_dir.filePath(QStringLiteral("read.") + format);
        QFile::remove(path);
        // A minute of stereo noise, which compresses poorly and keeps the file large, so most of
        // it still has to be read when the write happens.
        QCOMPARE(QProcess::execute(QStringLiteral("sox"),
                                   {QStringLiteral("-n"), QStringLiteral("-r"),
                                    QStringLiteral("44100"), QStringLiteral("-c"),
                                    QStringLiteral("2"), path, QStringLiteral("synth"),
                                    QStringLiteral("60"), QStringLiteral("pinknoise")}),
                 0);
        const std::vector<float> clean = TaggedFiles::decodedSamples(path);
        // 44100 * 2 * 50 is 4,410,000 samples, or 50 seconds of stereo, which shows that the file
        // was made and decoded nearly whole.
        QVERIFY(clean.size() > 44100 * 2 * 50);

        // libsndfile wants the structure zeroed when a file is opened for reading.
        SF_INFO info{};
        const QByteArray name = QFile::encodeName(path);
        SNDFILE* reader = sf_open(name.constData(), SFM_READ, &info);
        QVERIFY(reader);
        // Closes the decoder when the test ends, also if a check below leaves it early.
        auto closing = qScopeGuard([reader] { sf_close(reader); });
        QCOMPARE(info.channels, 2);
        // Ten seconds more room than the audio needs, so a decoder that returned too much would be
        // caught by the size check and not cut off.
        std::vector<float> read(clean.size() + 44100 * 2 * 10);
        // Puts the decoder one second into the file before the tags are written.
        sf_count_t frames = sf_readf_float(reader, read.data(), 44100);
        QCOMPARE(frames, sf_count_t(44100));

        QString why;
        QVERIFY2(MoodTagWriter::write(path, kFirst, &why), qPrintable(why));
        QVERIFY(hasMood(path));
        for (;;) {
            // A frame is two floats, hence the offset of frames * 2. The request is capped at the
            // room left: the buffer holds about 70 seconds or 3,087,000 frames, so after the first
            // second some 3,042,900 are free and 4096 are asked for. A full buffer would ask for 0
            // and end the loop.
            const sf_count_t more =
                sf_readf_float(reader, read.data() + frames * 2,
                               std::min<sf_count_t>(4096, sf_count_t(read.size()) / 2 - frames));
            if (more <= 0)
                break;
            frames += more;
        }
        // Cut to what was really read, so audio that ended early fails the size check first.
        read.resize(std::size_t(frames) * 2);
        QCOMPARE(read.size(), clean.size());
        QVERIFY(read == clean);
        // A decoder that opens the path now gets the tagged file, which must hold the same
        // samples.
        QCOMPARE(TaggedFiles::decodedSamples(path), clean);
    }

    // A song reached through a link: the link stays, its target is tagged,
    // and nothing is left beside either.
    void symlinkedSongKeepsItsLink()
    {
        // Song and link lie in different folders, so each listing at the end shows whether
        // something was left on its side.
        const QString songs = m_dir.filePath(QStringLiteral("songs"));
        const QString links = m_dir.filePath(QStringLiteral("links"));
        QVERIFY(QDir().mkpath(songs) && QDir().mkpath(links));
        const QString target = songs + QStringLiteral("/linked.flac");
        QVERIFY(TaggedFiles::make(QStringLiteral("flac"), target, QStringLiteral("Linked")));
        const QString link = links + QStringLiteral("/linked.flac");
        QVERIFY(QFile::link(target, link));
        const QByteArray audio = TaggedFiles::audioBytes(QStringLiteral("flac"), target);

        QString why;
        QVERIFY2(MoodTagWriter::write(link, kFirst, &why), qPrintable(why));
        // Putting the tagged copy in place of the link itself would turn it into an ordinary file
        // and leave the target without tags.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QVERIFY(hasMood(target));
        QCOMPARE(properties(target).value(QStringLiteral("TITLE")),
                 QStringList{QStringLiteral("Linked")});
        QCOMPARE(TaggedFiles::audioBytes(QStringLiteral("flac"), target), audio);
        QCOMPARE(listing(songs), QStringList{QStringLiteral("linked.flac")});
        QCOMPARE(listing(links), QStringList{QStringLiteral("linked.flac")});
    }

    // Without a tempo the file's own tempo tag is left as it was.
    void unknownTempoLeavesTheTempoTag_data() { addFormatRows(); }
    // A tempo of 0.0 means unknown. The first write must not create a BPM tag, the second sets it
    // to 120, and the third must leave that 120 standing while it still replaces the moods.
    void unknownTempoLeavesTheTempoTag()
    {
        QFETCH(QString, format);
        const QString path = fixture(format, QStringLiteral("tempo"));
        QVERIFY(!path.isEmpty());
        QString why;
        QVERIFY2(MoodTagWriter::write(path, {0.0, 0.1, 0.2}, &why), qPrintable(why));
        QVERIFY(!properties(path).contains(QStringLiteral("BPM")));
        QVERIFY2(MoodTagWriter::write(path, kFirst, &why), qPrintable(why));
        QVERIFY2(MoodTagWriter::write(path, {0.0, 0.3, 0.4}, &why), qPrintable(why));
        const QMap<QString, QStringList> after = properties(path);
        QCOMPARE(after.value(QStringLiteral("BPM")), QStringList{QStringLiteral("120")});
        QCOMPARE(after.value(QStringLiteral("AFFECTUNE_AROUSAL")),
                 QStringList{QStringLiteral("0.300")});
    }

    void valueTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Three decimals always: 0.33333 becomes 0.333 and -0.6666 becomes -0.667. The last row
        // rounds to zero and must lose its sign, giving 0.000.
        QTest::newRow("quarter") << 0.25 << QStringLiteral("0.250");
        QTest::newRow("negative") << -0.125 << QStringLiteral("-0.125");
        QTest::newRow("rounded up") << 0.33333 << QStringLiteral("0.333");
        QTest::newRow("rounded at the third") << -0.6666 << QStringLiteral("-0.667");
        QTest::newRow("one") << 1.0 << QStringLiteral("1.000");
        QTest::newRow("minus zero") << -0.0001 << QStringLiteral("0.000");
    }
    void valueTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(MoodTagWriter::valueText(value), expected);
        // The same value again with a decimal comma in the C locale. Where no such locale is
        // installed this only repeats the first check.
        CommaLocale comma;
        QCOMPARE(MoodTagWriter::valueText(value), expected);
    }

    // A German desktop's C locale writes "0,25"; the tags keep the dot.
    void commaLocaleWritesADot()
    {
        const QString path = fixture(QStringLiteral("flac"), QStringLiteral("comma"));
        QVERIFY(!path.isEmpty());
        // Switched on after the fixture is made, so that only the writer works under the comma
        // locale.
        CommaLocale comma;
        // Without such a locale the test would pass whatever the writer did, so it is reported as
        // skipped.
        if (!comma.active())
            QSKIP("no comma-decimal locale is installed");
        QString why;
        QVERIFY2(MoodTagWriter::write(path, kFirst, &why), qPrintable(why));
        const QMap<QString, QStringList> after = properties(path);
        QCOMPARE(after.value(QStringLiteral("AFFECTUNE_AROUSAL")),
                 QStringList{QStringLiteral("0.250")});
        QCOMPARE(after.value(QStringLiteral("AFFECTUNE_VALENCE")),
                 QStringList{QStringLiteral("-0.125")});
    }

    void filesThatCannotBeWritten_data()
    {
        // The kind names the fixture file and selects how it is made unwritable; the other column
        // is the reason the writer must give.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only")
            << QStringLiteral("read-only") << QStringLiteral("the file is read-only");
        QTest::newRow("vanished") << QStringLiteral("vanished")
                                  << QStringLiteral("the file is gone");
        QTest::newRow("not audio")
            << QStringLiteral("text")
            << QStringLiteral("TagLib cannot read it as a known audio format");
        // No copy can be made there, and the file is not rewritten in place.
        QTest::newRow("read-only folder")
            << QStringLiteral("folder") << QStringLiteral("its folder is read-only");
        // The copy cannot be written whole: the file stays as it was.
        QTest::newRow("full disk")
            << QStringLiteral("full") << QStringLiteral("no tagged copy could be made beside it");
    }
    // Each kind is tried twice, once directly and once through the queue. Both times the file's
    // bytes and the folder's listing must stay as they were.
    void filesThatCannotBeWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString path = fixture(QStringLiteral("mp3"), kind);
        QVERIFY(!path.isEmpty());
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        // The permissions of the temporary folder itself, used later to make the locked one
        // writable again.
        const QFile::Permissions open = QFile::permissions(m_dir.path());
        // Runs even if a check fails early; a folder left read-only would keep the temporary
        // directory from being cleaned up. For the other kinds the folder does not exist and the
        // call does nothing.
        auto unlock = qScopeGuard([&] { QFile::setPermissions(folder, open); });
        QString file = path;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(folder));
            file = folder + QStringLiteral("/song.mp3");
            // A leftover file has to go first, because QFile::rename() does not overwrite. The
            // song is moved in before the folder loses its write permission, and the folder stays
            // searchable so that the song can still be opened.
            QFile::remove(file);
            QVERIFY(QFile::rename(path, file));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadUser | QFile::ExeUser));
        } else if (kind == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(path,
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        else if (kind == QLatin1String("vanished"))
            QVERIFY(QFile::remove(path));
        else if (kind == QLatin1String("text"))
            QVERIFY(QFile(path).open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Both are recorded after the setup, so they describe the file as the writer finds it. For
        // the vanished song the array is empty.
        const QByteArray bytes = fileBytes(file);
        const QStringList names = listing(QFileInfo(file).path());
        // A full disk, as far as this process can tell: no file it writes
        // may grow past half of this one.
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // An untouched copy, needed to put the limit back.
        const rlimit unlimited = limit;
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error that the writer can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        auto unfill = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
            std::signal(SIGXFSZ, oldHandler);
        });
        if (kind == QLatin1String("full")) {
            // Lowers only the soft limit. The hard one stays, so the process may raise the soft
            // limit again without special rights.
            limit.rlim_cur = rlim_t(bytes.size() / 2);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }

        QString reason;
        QVERIFY(!MoodTagWriter::write(file, kFirst, &reason));
        // (The system's own words may follow.)
        QVERIFY2(reason == why || (kind == QLatin1String("full") && reason.startsWith(why)),
                 qPrintable(reason));
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(listing(QFileInfo(file).path()), names);
        // Through the queue: a warning that says why, and still nothing changed.
        {
            LogCapture log;
            MoodTagQueue queue;
            queue.enqueue(file, kFirst);
            // Waits for the queue to finish, so that the warning is in the log when it is read.
            queue.flush();
            const QStringList warnings =
                log.starting(QStringLiteral("WARN [MoodTagQueue::writeNow]"));
            // A single warning, holding both the path and the reason the direct call gave.
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains(file) && warnings.first().contains(why),
                     qPrintable(warnings.first()));
        }
        // The limit and the signal handler are put back by hand here, so the guard is released to
        // avoid doing it twice.
        unfill.dismiss();
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(listing(QFileInfo(file).path()), names);
        // Gives the read-only song its write permission back. The result is ignored, since the
        // vanished file has none to change.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Off the caller's thread, in order; a file that cannot be written is a
    // warning in the log and the next one is still written.
    void queueWritesInTheBackground()
    {
        // This file is never made, so the first job in the queue is certain to fail.
        const QString gone = m_dir.filePath(QStringLiteral("gone.mp3"));
        const QString path = fixture(QStringLiteral("ogg"), QStringLiteral("queued"));
        QVERIFY(!path.isEmpty());
        LogCapture log;
        MoodTagQueue queue;
        // Attached before anything is enqueued, or the first signals could be missed.
        QSignalSpy written(&queue, &MoodTagQueue::written);
        queue.enqueue(gone, kFirst);
        queue.enqueue(path, kFirst);
        queue.enqueue(path, kSecond);
        queue.flush();
        // Waits with the event loop running, so signals still on their way after flush() can
        // arrive.
        QTRY_COMPARE(written.size(), 3);
        // The results come in the order of the calls: the missing file first, reported as false,
        // and the second write to the good file last.
        QCOMPARE(written.at(0), (QVariantList{gone, false}));
        QCOMPARE(written.at(2), (QVariantList{path, true}));
        // 0.500 belongs to the values enqueued last. Had the two writes to this file changed
        // places, 0.250 would be left.
        QCOMPARE(properties(path).value(QStringLiteral("AFFECTUNE_AROUSAL")),
                 QStringList{QStringLiteral("0.500")});
        const QStringList warnings = log.starting(QStringLiteral("WARN [MoodTagQueue::writeNow]"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains(gone));
    }
};

// Runs the class with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMoodTags)
#include "tst_moodtags.moc"
