#pragma once

#include <QString>
#include <QStringList>

// The tracking jobs that must survive a crash of Curvewright, in two files
// both programs share: "resources/tirbuffer.txt" holds every job handed to the
// generator and not finished yet, oldest first; "resources/blacklist.txt" the
// jobs never to run again. Every operation holds a lock beside the buffer, so
// one program never loses what the other writes meanwhile. Failures are logged;
// callers carry on.
class TaksPersistenceManager
{
public:
    // Appends a job to the buffer. An empty task, or one spanning lines, is
    // refused: it would read back as other tasks.
    void persist(const QString& task);
    // Appends a job to the blacklist, refusing tasks spanning lines likewise.
    void addToBlacklist(const QString& task);
    // Every line of the blacklist; empty when there is none.
    QStringList getBacklist();
    // The buffered tasks that are not blacklisted. With rejectFirst the first
    // line, the job that was running when the generator died, moves to the
    // blacklist and is left out with its copies.
    QStringList getAll(bool rejectFirst);
    // Rewrites the buffer without every line equal to task, and without the
    // blacklisted ones. A buffer that cannot be read or rewritten is kept.
    void remove(const QString& task);
    // Deletes both files (and the exit mark).
    void clearAll();

    // The generator was told "EXIT": the application closes it normally, so
    // the job it is running was interrupted, not fatal.
    void setExitMark();
    // Whether the last run ended after "EXIT"; the mark is used up.
    bool takeExitMark();
    // The job the generator runs now, kept until it is done, with a word the
    // generator keeps beside it (what the job's image was when it began).
    void setRunningMark(const QString& task, const QString& note = QString());
    void clearRunningMark();
    // The job that was running when the last run ended (empty: none) and its
    // note; used up.
    QString takeRunningMark(QString* note = nullptr);
};
