// The task buffer reader on fuzzed files: the bytes before the first NUL are
// "resources/tirbuffer.txt", those after it "resources/blacklist.txt" (none
// without a NUL). Reading must never return a blacklisted task, and removing
// a task must keep every other one, in order.
#include "FuzzScratch.h"
#include "TaksPersistenceManager.h"

#include <QSet>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

// The manager's files are relative to the working directory; libFuzzer's
// corpus and artifact paths are relative to the one it started in.
class InScratch
{
public:
    InScratch()
    {
        std::filesystem::create_directories(FuzzScratch::dir() + "/resources");
        if (!::getcwd(m_previous, sizeof m_previous) || ::chdir(FuzzScratch::dir().c_str()) != 0)
            std::abort();
    }
    ~InScratch()
    {
        if (::chdir(m_previous) != 0)
            std::abort();
    }

private:
    char m_previous[4096];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const InScratch here;
    TaksPersistenceManager store;
    store.clearAll();
    const void* nul = std::memchr(data, 0, size);
    const std::size_t split = nul ? static_cast<const std::uint8_t*>(nul) - data : size;
    FuzzScratch::write("resources/tirbuffer.txt", data, split);
    if (nul)
        FuzzScratch::write("resources/blacklist.txt", data + split + 1, size - split - 1);

    const QStringList blacklist = store.getBacklist();
    const QSet<QString> excluded(blacklist.begin(), blacklist.end());
    const QStringList tasks = store.getAll(false);
    for (const QString& task : tasks)
        if (excluded.contains(task))
            std::abort();

    if (!tasks.isEmpty()) {
        const QString gone = tasks.first();
        store.remove(gone);
        QStringList expected = tasks;
        expected.removeAll(gone);
        if (store.getAll(false) != expected)
            std::abort();
    }
    store.getAll(true);
    return 0;
}
