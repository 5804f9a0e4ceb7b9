/*
 * Takes memory figures and child processes from getrusage and Linux's /proc, and a baseline time
 * from a full libmpg123 decode. The functions share no state; pids from childrenNamed() can be
 * passed to residentKiB(), which copes with a process that has ended meanwhile.
 */
#include "BenchSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <mpg123.h>

#include <sys/resource.h>

#include <vector>

namespace BenchSupport {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in KiB. It is a high-water mark that never falls, so it covers everything
    // the process has done.
    return usage.ru_maxrss;
}

long residentKiB(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> value)
            return value;
        // Drops the rest of the line so that the next word read is again a key.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

std::vector<long> childrenNamed(const std::string& name)
{
    std::vector<long> found;
    const long self = ::getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": comm may hold spaces, so read after the last ')'.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto open = line.find('('), close = line.rfind(')');
        // A process that ended since the listing leaves an empty line and is skipped here.
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        // The kernel cuts the command name to 15 characters, so a longer `name` never matches.
        if (parent == self && line.substr(open + 1, close - open - 1) == name)
            found.push_back(std::stol(pid));
    }
    return found;
}

double plainDecode(const std::string& path, double* length)
{
    const auto start = Clock::now();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (!h || mpg123_open(h, path.c_str()) != MPG123_OK ||
        mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
        mpg123_delete(h);
        return -1.0;
    }
    std::vector<unsigned char> buffer(1 << 16);
    long bytes = 0;
    int rc;
    // A format change is reported as its own code, not as a failure, so reading goes on.
    do {
        size_t done = 0;
        rc = mpg123_read(h, buffer.data(), buffer.size(), &done);
        bytes += long(done);
    } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
    mpg123_delete(h);
    // For 16-bit stereo at 44100 Hz a second is 2 * 2 * 44100 = 176400 bytes, so 1764000 bytes
    // make 10 s.
    if (length)
        *length = double(bytes) / (double(mpg123_encsize(encoding)) * channels * double(rate));
    return secondsSince(start);
}

} // namespace BenchSupport
