#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the task buffer tests share: the files, sample jobs, and the messages
// the operations log, spaced as the logging component streams them.
namespace TaskBufferKit {

extern const QString kBuffer;
extern const QString kBlacklist;
extern const QString kLock;

// Jobs for songs with non-ASCII names.
extern const QString kCancion;
extern const QString kAme;

QString persisted(const QString& task);
QString blacklisted(const QString& task);
QString gotBlacklisted(int n);
QString gotTasks(int n);
QString removing(const QString& task);
QString removed(const QString& task, int kept);
QString refused(const QString& operation, const QString& task);

extern const QString kNoBlacklistToRead;
extern const QString kNoBufferToRead;
extern const QString kNoBufferToWrite;
extern const QString kNoBlacklistToWrite;
extern const QString kBufferKept;

// The lines in UTF-8, each followed by a line feed: the files' format.
QByteArray utf8Lines(const QStringList& lines);
// Runs one operation by its name, "getAll rejecting" for getAll(true); the
// getters' results are returned.
QStringList run(const QString& operation, const QString& task = QString());

} // namespace TaskBufferKit
