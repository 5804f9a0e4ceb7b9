/*
 * Builds the log texts that the task buffer tests expect and runs store operations chosen by name,
 * so that a test can be a table of operations, files and messages. The message functions fill a
 * task or a count into a fixed pattern, and the constants hold the messages that need neither.
 * run() works on the files under resources/ in the current directory, which has to be set up
 * before it is called.
 */
#include "TaskBufferKit.h"

#include "TaksPersistenceManager.h"

#include <QtGlobal>

namespace TaskBufferKit {

// Relative paths, resolved against the working directory at the moment of use.
const QString kBuffer = QStringLiteral("resources/tirbuffer.txt");
const QString kBlacklist = QStringLiteral("resources/blacklist.txt");
const QString kLock = QStringLiteral("resources/tirbuffer.txt.lock");

const QString kCancion = QStringLiteral("/music/Canción de cuna.mp3|245.123|17");
const QString kAme = QStringLiteral("/music/雨の歌.mp3|181.5|18");

namespace {

QString quotedItem(const char* prefix, const QString& task)
{
    // The doubled space and the trailing one belong to the message: persisted("a") gives
    // [TaksPersistenceManager::persist]  "a" with a space after the closing quote. Both arguments
    // go in with one arg() call, so a "%1" inside a task stays as it is.
    return QStringLiteral("[TaksPersistenceManager::%1]  \"%2\" ").arg(QLatin1String(prefix), task);
}

} // namespace

QString persisted(const QString& task)
{
    return quotedItem("persist", task);
}

QString blacklisted(const QString& task)
{
    return quotedItem("addToBlacklist", task);
}

QString gotBlacklisted(int n)
{
    return QStringLiteral("[TaksPersistenceManager::getBacklist] Got %1  black listed tasks. ")
        .arg(n);
}

QString gotTasks(int n)
{
    return QStringLiteral("[TaksPersistenceManager::getAll] Got %1  tasks. ").arg(n);
}

QString removing(const QString& task)
{
    return QStringLiteral("[TaksPersistenceManager::remove] Removing  \"%1\" ").arg(task);
}

QString removed(const QString& task, int kept)
{
    // With task "a" and 2 kept, the end reads: and maitained  2 tasks on the buffer, then a space.
    // The spelling is part of the text.
    return QStringLiteral("[TaksPersistenceManager::remove] Removed  \"%1\"  and maitained  %2 "
                          "tasks on the buffer ")
        .arg(task)
        .arg(kept);
}

QString refused(const QString& operation, const QString& task)
{
    return QStringLiteral("[TaksPersistenceManager::%1] Refused an empty task or one that holds a line break:  "
                          "\"%2\" ")
        .arg(operation, task);
}

const QString kNoBlacklistToRead = QStringLiteral(
    "[TaksPersistenceManager::getBacklist] Could not open the file 'resources/blacklist.txt' for "
    "reading. ");
const QString kNoBufferToRead = QStringLiteral(
    "[TaksPersistenceManager::getAll] Could not open the file 'resources/tirbuffer.txt' for "
    "reading. ");
const QString kNoBufferToWrite = QStringLiteral(
    "[TaksPersistenceManager::persist] Could not open the file 'resources/tirbuffer.txt' for "
    "writing. ");
const QString kNoBlacklistToWrite = QStringLiteral(
    "[TaksPersistenceManager::addToBlacklist] Could not open the file 'resources/blacklist.txt' "
    "for writing. ");
const QString kBufferKept = QStringLiteral(
    "[TaksPersistenceManager::remove] Could not rewrite the file 'resources/tirbuffer.txt'; it is "
    "left as it was. ");

QByteArray utf8Lines(const QStringList& lines)
{
    // The last line gets its line feed too: "a" and "b" give "a\nb\n", and an empty list gives no
    // bytes.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

QStringList run(const QString& operation, const QString& task)
{
    // A new store for each call, so one operation's object is never reused by the next.
    TaksPersistenceManager store;
    if (operation == QLatin1String("persist"))
        store.persist(task);
    else if (operation == QLatin1String("addToBlacklist"))
        store.addToBlacklist(task);
    else if (operation == QLatin1String("getBacklist"))
        return store.getBacklist();
    else if (operation == QLatin1String("getAll"))
        return store.getAll(false);
    else if (operation == QLatin1String("getAll rejecting"))
        return store.getAll(true);
    else if (operation == QLatin1String("remove"))
        store.remove(task);
    else if (operation == QLatin1String("clearAll"))
        store.clearAll();
    else
        qFatal("unknown operation %s", qPrintable(operation));
    // Reached by the operations without a result; the getters have returned above, and an unknown
    // name ends the program in qFatal, so a mistyped one cannot pass as an empty result.
    return {};
}

} // namespace TaskBufferKit
