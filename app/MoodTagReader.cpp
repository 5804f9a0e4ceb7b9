/*
 * Turns the two mood tags into a pair of numbers or nothing. The file overload gathers the
 * properties, adding MP4 atoms under the plain keys, and passes them to the property overload,
 * which parses each key through value() and accepts the pair only when both succeed.
 */
#include "MoodTagReader.h"

#include "MoodTagWriter.h"
#include "QsLog.h"

#include <taglib/mp4file.h>
#include <taglib/tpropertymap.h>

#include <cmath>

std::optional<MoodTagReader::Mood> MoodTagReader::read(const TagLib::PropertyMap& properties,
                                                       const QString& fileName)
{
    bool arousalPresent = false;
    bool valencePresent = false;
    const std::optional<double> arousal =
        value(properties, MoodTagWriter::kArousalKey, fileName, &arousalPresent);
    const std::optional<double> valence =
        value(properties, MoodTagWriter::kValenceKey, fileName, &valencePresent);
    if (arousal && valence)
        return Mood{*arousal, *valence};
    // Two tags present with one unusable get no second line here: with 0.250 and 2, value() has
    // already logged the 2.
    if (arousalPresent != valencePresent)
        LOG_WARN() << "[MoodTagReader::read] " << fileName
                   << " carries only one of its arousal and valence tags; both are ignored.";
    return std::nullopt;
}

std::optional<MoodTagReader::Mood> MoodTagReader::read(TagLib::File* file, const QString& fileName)
{
    TagLib::PropertyMap properties = file->properties();
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (mp4->tag()) {
            for (const char* key : {MoodTagWriter::kArousalKey, MoodTagWriter::kValenceKey}) {
                const TagLib::String atom = TagLib::String("----:com.apple.iTunes:") + key;
                // The atom's text takes the place of a property with the same key, so value()
                // needs no MP4 case.
                if (mp4->tag()->contains(atom))
                    properties.replace(key, mp4->tag()->item(atom).toStringList());
            }
        }
    }
    return read(properties, fileName);
}

std::optional<double> MoodTagReader::value(const TagLib::PropertyMap& properties, const char* key,
                                           const QString& fileName, bool* present)
{
    // An empty list counts as absent. Unusable text still counts as present, which lets read()
    // tell a missing tag from a bad one.
    const auto found = properties.find(key);
    *present = found != properties.end() && !found->second.isEmpty();
    if (!*present)
        return std::nullopt;
    const QString text = QString::fromStdString(found->second.front().to8Bit(true)).trimmed();
    // QString::toDouble reads the C locale's dot, whatever the user's locale.
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number) && number >= -1.0 && number <= 1.0)
        return number;
    LOG_WARN() << "[MoodTagReader::read] " << fileName << " has " << key << " = " << text
               << ", not a number from -1 to 1; its mood tags are ignored.";
    return std::nullopt;
}
