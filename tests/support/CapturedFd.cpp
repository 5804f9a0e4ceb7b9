/*
 * Swaps a descriptor for a temporary file with dup2 and later swaps it back. C streams are flushed
 * before each switch, so buffered text lands on the side it was written for.
 */
#include "CapturedFd.h"

#include <QDir>

#include <cstdio>

#include <unistd.h>

CapturedFd::CapturedFd(int fd) : m_fd(fd), m_file(QDir::tempPath() + QStringLiteral("/fdXXXXXX"))
{
    if (!m_file.open())
        return;
    std::fflush(nullptr);
    m_saved = dup(fd);
    dup2(m_file.handle(), fd);
}

CapturedFd::~CapturedFd()
{
    restore();
}

QByteArray CapturedFd::take()
{
    restore();
    m_file.seek(0);
    return m_file.readAll();
}

void CapturedFd::restore()
{
    // Makes the destructor harmless after take().
    if (m_saved < 0)
        return;
    std::fflush(nullptr);
    dup2(m_saved, m_fd);
    close(m_saved);
    m_saved = -1;
}
