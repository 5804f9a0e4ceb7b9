/*
 * Moves the process into a fresh temporary directory and back again, and turns a file's presence
 * and contents into one byte string that tests can set and compare.
 */
#include "TaskBufferDir.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

TaskBufferDir::TaskBufferDir() : m_previous(QDir::currentPath())
{
    // The chain stops at the first failure, so the working directory changes only once resources/
    // has been made.
    m_valid = m_dir.isValid() && QDir(m_dir.path()).mkdir(QStringLiteral("resources")) &&
              QDir::setCurrent(m_dir.path());
}

TaskBufferDir::~TaskBufferDir()
{
    // m_dir is destroyed after this body, so the directory is no longer current when it is
    // removed.
    QDir::setCurrent(m_previous);
}

QByteArray TaskBufferDir::state(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return absent();
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
}

bool TaskBufferDir::setState(const QString& path, const QByteArray& state)
{
    if (state == absent())
        return !QFile::exists(path) || QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(state) == state.size();
}

int TaskBufferDir::mode(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}
