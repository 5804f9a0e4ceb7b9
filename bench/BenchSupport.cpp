#include "BenchSupport.h"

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
    return usage.ru_maxrss;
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
    do {
        size_t done = 0;
        rc = mpg123_read(h, buffer.data(), buffer.size(), &done);
        bytes += long(done);
    } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
    mpg123_delete(h);
    if (length)
        *length = double(bytes) / (double(mpg123_encsize(encoding)) * channels * double(rate));
    return secondsSince(start);
}

} // namespace BenchSupport
