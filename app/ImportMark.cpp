#include "ImportMark.h"

#include "DiskIOBot.h"
#include "QsLog.h"
#include "TaskFile.h"

#include <algorithm>

const char* const ImportMark::kPath = "resources/import.pending";

namespace {

TaskFile markFile()
{
    return TaskFile(QLatin1String(ImportMark::kPath));
}

void store(const QStringList& folders)
{
    if (markFile().rewrite(folders) != TaskFile::Result::Done)
        LOG_ERROR() << "[ImportMark] Could not write the file " << QLatin1String(ImportMark::kPath);
}

} // namespace

void ImportMark::add(const QString& folder)
{
    QStringList all = folders();
    if (all.contains(folder))
        return;
    store(all << folder);
}

void ImportMark::remove(const QString& folder)
{
    QStringList all = folders();
    const auto below = [&](const QString& f) { return DiskIOBot::isUnderFolder(f, folder); };
    if (std::none_of(all.begin(), all.end(), below))
        return;
    all.erase(std::remove_if(all.begin(), all.end(), below), all.end());
    store(all);
}

void ImportMark::clear()
{
    if (markFile().exists() && !markFile().remove())
        LOG_ERROR() << "[ImportMark] Could not remove the file "
                    << QLatin1String(ImportMark::kPath);
}

QStringList ImportMark::folders() const
{
    QStringList lines;
    markFile().readLines(&lines);
    lines.removeAll(QString());
    return lines;
}
