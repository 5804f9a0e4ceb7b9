#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Redirects a file descriptor (standard output or error) into a temporary file
// for the life of the object, so a test can read what the code printed.
class CapturedFd
{
public:
    explicit CapturedFd(int fd);
    ~CapturedFd();
    CapturedFd(const CapturedFd&) = delete;
    CapturedFd& operator=(const CapturedFd&) = delete;

    // Stops capturing and returns everything written meanwhile.
    QByteArray take();

private:
    void restore();

    int m_fd;
    int m_saved = -1;
    QTemporaryFile m_file;
};
