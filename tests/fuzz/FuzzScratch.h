#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The one folder a fuzz target may write to: made under $TMPDIR (else /tmp) at
// the first input and removed when the process exits, however many inputs ran.
class FuzzScratch
{
public:
    static const std::string& dir()
    {
        // Never destroyed, so the exit handler still finds it.
        static const std::string* path = new std::string(make());
        return *path;
    }

    // Writes the input to `name` inside the folder, replacing the last one, and
    // returns its path. Aborts when it cannot: a target that reads nothing
    // would report coverage of nothing.
    static std::string write(const char* name, const std::uint8_t* data, std::size_t size)
    {
        const std::string path = dir() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
            std::abort();
        return path;
    }

private:
    static std::string make()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/affectune-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit(removeAll);
        return pattern;
    }

    static void removeAll()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir(), ignored);
    }
};
