#pragma once

#include <QString>
#include <QStringList>

// One of the task files both programs share: a task per line, in UTF-8 so
// every path survives whatever the locale, each line ended by a line feed.
// The file is readable and writable by the user only: it lists the user's music.
// Callers hold the TaskFileLock around every read-modify-write.
class TaskFile
{
public:
    enum class Result
    {
        Done,
        OpenFailed,
        WriteFailed
    };

    explicit TaskFile(const QString& path);

    QString path() const { return m_path; }
    bool exists() const;

    // Every line in file order, empty ones included; a line feed ends the line
    // before it and starts none. False, with no lines, when it cannot be opened.
    bool readLines(QStringList* lines) const;
    // Adds one line at the end, creating the file. A failed write is undone,
    // so no half line is left for the next one to join.
    Result append(const QString& line) const;
    // Replaces the whole content in one step: a crash leaves either the old or
    // the new file, never a part. No lines deletes the file.
    Result rewrite(const QStringList& lines) const;
    // True when the file is gone afterwards.
    bool remove() const;

private:
    QString m_path;
};
