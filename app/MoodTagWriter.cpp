#include "MoodTagWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const MoodTagWriter::kArousalKey = "AFFECTUNE_AROUSAL";
const char* const MoodTagWriter::kValenceKey = "AFFECTUNE_VALENCE";

namespace {

TagLib::String toTagLib(const QString& text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QString tempoText(double bpm)
{
    return QString::number(qRound(bpm));
}

// The version the file's ID3v2 tag has, so its other frames are not converted.
TagLib::ID3v2::Version versionOf(TagLib::ID3v2::Tag* tag, bool present)
{
    return present && tag && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3
                                                                : TagLib::ID3v2::v4;
}

void setUserText(TagLib::ID3v2::Tag* tag, const char* key, const QString& text)
{
    using TagLib::ID3v2::UserTextIdentificationFrame;
    if (UserTextIdentificationFrame* frame = UserTextIdentificationFrame::find(tag, key)) {
        frame->setText(toTagLib(text));
        return;
    }
    auto* frame = new UserTextIdentificationFrame(TagLib::String::Latin1);
    frame->setDescription(key);
    frame->setText(toTagLib(text));
    tag->addFrame(frame);
}

// Root may write anything, but what is read-only on purpose stays so.
bool writable(const QFileInfo& info)
{
    return info.isWritable() && info.permission(QFile::WriteOwner);
}

// The bytes of `from` into the open `to`; false at the first error (a full disk).
bool copyBytes(const QString& from, QFile& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty())
        if (to.write(chunk) != chunk.size())
            return false;
    return source.error() == QFileDevice::NoError && to.flush();
}

// The owner and group of `from` for `to`, as far as we may give them (a
// shared folder's file keeps its group); then its permissions.
bool takeOwnership(const QString& from, QFile& to)
{
    struct stat st;
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    if (::fchown(to.handle(), st.st_uid, st.st_gid) != 0 &&
        ::fchown(to.handle(), uid_t(-1), st.st_gid) != 0) {
        // Only root gives a file away: the copy stays ours, as a file saved anew.
    }
    return ::fchmod(to.handle(), st.st_mode & 07777) == 0;
}

// So that the rename is on the disk too, not only the copy's bytes.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString MoodTagWriter::valueText(double value)
{
    // QString::number always writes the C locale's dot.
    const QString text = QString::number(value, 'f', 3);
    return text == QLatin1String("-0.000") ? QStringLiteral("0.000") : text;
}

bool MoodTagWriter::write(const QString& path, const Values& values, QString* why)
{
    if (!QFileInfo(path).isFile()) {
        *why = QStringLiteral("the file is gone");
        return false;
    }
    // A linked song keeps its link: the file it points to is the one replaced.
    const QFileInfo info(QFileInfo(path).canonicalFilePath());
    if (!writable(info)) {
        *why = QStringLiteral("the file is read-only");
        return false;
    }
    // Tags that grow shift the audio of a file rewritten in place, under the
    // feet of a decoder that has it open, and a crash midway cuts it. The
    // tags go into a copy beside it instead, which then replaces it whole:
    // readers keep the file they opened. Without a copy nothing is written.
    if (!writable(QFileInfo(info.path()))) {
        *why = QStringLiteral("its folder is read-only");
        return false;
    }
    // The suffix kept, for TagLib to know the format.
    QString pattern = QStringLiteral(".affectune-tags-XXXXXX");
    if (!info.suffix().isEmpty())
        pattern += QLatin1Char('.') + info.suffix();
    QTemporaryFile copy(QDir(info.path()).filePath(pattern));
    if (!copy.open() || !copyBytes(info.filePath(), copy) ||
        !takeOwnership(info.filePath(), copy)) {
        *why = QStringLiteral("no tagged copy could be made beside it: ") + copy.errorString();
        return false;
    }
    {
        const QByteArray name = QFile::encodeName(copy.fileName());
        TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Fast);
        if (ref.isNull() || !ref.audioProperties() ||
            ref.audioProperties()->lengthInMilliseconds() <= 0) {
            *why = QStringLiteral("TagLib cannot read it as a known audio format");
            return false;
        }
        if (ref.file()->readOnly() || !writeFile(ref.file(), values)) {
            *why = QStringLiteral("TagLib could not save it");
            return false;
        }
    }
    // TagLib wrote through a descriptor of its own, to the same file.
    if (::fsync(copy.handle()) != 0 ||
        std::rename(QFile::encodeName(copy.fileName()).constData(),
                    QFile::encodeName(info.filePath()).constData()) != 0) {
        *why = QStringLiteral("the tagged copy could not replace it");
        return false;
    }
    copy.setAutoRemove(false);
    syncFolder(info.path());
    return true;
}

bool MoodTagWriter::writeFile(TagLib::File* file, const Values& values)
{
    using namespace TagLib;
    if (auto* mpeg = dynamic_cast<MPEG::File*>(file)) {
        const ID3v2::Version version = versionOf(mpeg->ID3v2Tag(), mpeg->hasID3v2Tag());
        // As for WAV: a new ID3v2 tag would hide the APE and ID3v1 tags' title.
        if (!mpeg->hasID3v2Tag() && (mpeg->hasAPETag() || mpeg->hasID3v1Tag()))
            mpeg->ID3v2Tag(true)->setProperties(mpeg->properties());
        setId3v2(mpeg->ID3v2Tag(true), values);
        // Only the ID3v2 tag is written; ID3v1 and APE tags stay as they are.
        return mpeg->save(MPEG::File::ID3v2, File::StripNone, version, File::DoNotDuplicate);
    }
    if (auto* wav = dynamic_cast<RIFF::WAV::File*>(file)) {
        const ID3v2::Version version = versionOf(wav->ID3v2Tag(), wav->hasID3v2Tag());
        // Readers take a WAV's ID3v2 tag before its INFO chunk: a new one
        // starts with what the chunk says, or the title would seem gone.
        if (!wav->hasID3v2Tag() && wav->hasInfoTag())
            wav->ID3v2Tag()->setProperties(wav->InfoTag()->properties());
        setId3v2(wav->ID3v2Tag(), values);
        return wav->save(RIFF::WAV::File::ID3v2, File::StripNone, version);
    }
    if (auto* aiff = dynamic_cast<RIFF::AIFF::File*>(file)) {
        const ID3v2::Version version = versionOf(aiff->tag(), aiff->hasID3v2Tag());
        setId3v2(aiff->tag(), values);
        return aiff->save(version);
    }
    if (auto* flac = dynamic_cast<FLAC::File*>(file)) {
        // Readers take the first tag that is not empty: once the Vorbis
        // comment holds the mood, it must hold what the ID3v2 tag says too.
        if ((!flac->hasXiphComment() || flac->xiphComment()->isEmpty()) && flac->hasID3v2Tag())
            flac->xiphComment(true)->setProperties(flac->ID3v2Tag()->properties());
        setXiph(flac->xiphComment(true), values);
        return flac->save();
    }
    Ogg::XiphComment* comment = nullptr;
    if (auto* vorbis = dynamic_cast<Ogg::Vorbis::File*>(file))
        comment = vorbis->tag();
    else if (auto* opus = dynamic_cast<Ogg::Opus::File*>(file))
        comment = opus->tag();
    else if (auto* oggFlac = dynamic_cast<Ogg::FLAC::File*>(file))
        comment = oggFlac->tag();
    else if (auto* speex = dynamic_cast<Ogg::Speex::File*>(file))
        comment = speex->tag();
    if (comment) {
        setXiph(comment, values);
        return file->save();
    }
    if (auto* mp4 = dynamic_cast<MP4::File*>(file)) {
        if (!mp4->tag())
            return false;
        setMp4(mp4->tag(), values);
        return mp4->save();
    }
    return false;
}

void MoodTagWriter::setId3v2(TagLib::ID3v2::Tag* tag, const Values& values)
{
    if (values.tempo > 0.0) {
        const TagLib::ID3v2::FrameList bpm = tag->frameListMap()["TBPM"];
        if (!bpm.isEmpty()) {
            bpm.front()->setText(toTagLib(tempoText(values.tempo)));
        } else {
            auto* frame =
                new TagLib::ID3v2::TextIdentificationFrame("TBPM", TagLib::String::Latin1);
            frame->setText(toTagLib(tempoText(values.tempo)));
            tag->addFrame(frame);
        }
    }
    setUserText(tag, kArousalKey, valueText(values.arousal));
    setUserText(tag, kValenceKey, valueText(values.valence));
}

void MoodTagWriter::setXiph(TagLib::Ogg::XiphComment* comment, const Values& values)
{
    if (values.tempo > 0.0)
        comment->addField("BPM", toTagLib(tempoText(values.tempo)), true);
    comment->addField(kArousalKey, toTagLib(valueText(values.arousal)), true);
    comment->addField(kValenceKey, toTagLib(valueText(values.valence)), true);
}

void MoodTagWriter::setMp4(TagLib::MP4::Tag* tag, const Values& values)
{
    const TagLib::String freeform = "----:com.apple.iTunes:";
    if (values.tempo > 0.0)
        tag->setItem("tmpo", TagLib::MP4::Item(qRound(values.tempo)));
    tag->setItem(freeform + kArousalKey,
                 TagLib::MP4::Item(TagLib::StringList(toTagLib(valueText(values.arousal)))));
    tag->setItem(freeform + kValenceKey,
                 TagLib::MP4::Item(TagLib::StringList(toTagLib(valueText(values.valence)))));
}
