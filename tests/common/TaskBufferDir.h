#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary working directory holding an empty "resources/", current for
// the life of the fixture, as both programs run in theirs.
class TaskBufferDir
{
public:
    TaskBufferDir();
    ~TaskBufferDir();
    TaskBufferDir(const TaskBufferDir&) = delete;
    TaskBufferDir& operator=(const TaskBufferDir&) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }

    // Stands for a file that does not exist in tables of file contents.
    static QByteArray absent() { return QByteArrayLiteral("<absent>"); }
    // The file's bytes, or absent().
    static QByteArray state(const QString& path);
    // Writes the bytes, or removes the file for absent(); false on failure.
    static bool setState(const QString& path, const QByteArray& state);
    // The permission bits of a file, as stat reports them; -1 when missing.
    static int mode(const QString& path);

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_valid = false;
};
