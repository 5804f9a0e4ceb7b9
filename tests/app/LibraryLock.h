#pragma once

#include <QString>

// Another program holding the library file locked, as a second instance or a
// backup tool may: an exclusive lock with a write in hand, for its lifetime.
class LibraryLock
{
public:
    explicit LibraryLock(const QString& path = QStringLiteral("resources/mood.db"));
    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
};
