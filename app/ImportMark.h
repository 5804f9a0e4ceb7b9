#pragma once

#include <QString>
#include <QStringList>

// The library folders whose import has begun and not ended yet, kept in
// "resources/import.pending", so that an import cut short (a crash, a kill, a
// close while the worker was busy) goes on at the next start. The file is the
// user's alone: it names their folders.
class ImportMark
{
public:
    static const char* const kPath;

    void add(const QString& folder);
    // Forgets `folder` and every folder below it.
    void remove(const QString& folder);
    void clear();
    // In the order they were added; empty when every import ended.
    QStringList folders() const;
};
