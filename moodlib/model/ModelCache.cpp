/*
 * Keeps up to kMaxEntries loaded models in a list ordered by last use, each with the dense forms
 * built from it. Every lookup goes through find(), which stats the file, reuses a matching entry
 * and otherwise loads the model anew. The cache owns what it returns: a pointer lasts until its
 * entry is dropped by a changed file, by eviction or by forget().
 */
#include "model/ModelCache.h"

#include "model/DenseSvr.h"

#include <libsvm/svm.h>

#include <sys/stat.h>

namespace Sentio {

namespace {

struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long mtimeNs = 0;

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs;
    }
};

bool stampOf(const std::string& path, FileStamp* stamp)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = st.st_size;
    stamp->mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

struct ModelCache::Entry
{
    std::string path;
    FileStamp stamp;
    svm_model* model = nullptr;
    std::map<std::size_t, std::unique_ptr<DenseSvr>> dense;
    // Widths already refused, so DenseSvr::suits() does not walk all the support vectors again.
    std::map<std::size_t, bool> unsuited;

    // Also runs with a null model after a failed load, which LIBSVM accepts.
    ~Entry() { svm_free_and_destroy_model(&model); }
};

ModelCache& ModelCache::instance()
{
    static ModelCache cache;
    return cache;
}

ModelCache::~ModelCache() = default;

ModelCache::Entry* ModelCache::find(const std::string& path)
{
    FileStamp now;
    const bool exists = stampOf(path, &now);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if ((*it)->path != path)
            continue;
        if (exists && (*it)->stamp == now) {
            // Splicing relinks the node without moving the Entry, so pointers handed out earlier
            // stay valid.
            entries.splice(entries.begin(), entries, it); // most recent first
            return entries.front().get();
        }
        entries.erase(it);
        break;
    }
    if (!exists)
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    // Stamped before loading: a file replaced during the load mismatches at the next lookup and is
    // read again.
    entry->stamp = now;
    entry->model = svm_load_model(path.c_str());
    if (!entry->model)
        return nullptr;
    entries.push_front(std::move(entry));
    // The back is the entry unused for longest; a fifth path pushes it out.
    if (entries.size() > kMaxEntries)
        entries.pop_back();
    return entries.front().get();
}

const svm_model* ModelCache::model(const std::string& path)
{
    const Entry* entry = find(path);
    return entry ? entry->model : nullptr;
}

const DenseSvr* ModelCache::dense(const std::string& path, std::size_t width)
{
    Entry* entry = find(path);
    if (!entry || entry->unsuited.count(width))
        return nullptr;
    auto it = entry->dense.find(width);
    if (it != entry->dense.end())
        return it->second.get();
    if (!DenseSvr::suits(*entry->model, width)) {
        entry->unsuited[width] = true;
        return nullptr;
    }
    return (entry->dense[width] = std::make_unique<DenseSvr>(*entry->model, width)).get();
}

void ModelCache::forget(const std::string& path)
{
    entries.remove_if([&](const std::unique_ptr<Entry>& e) { return e->path == path; });
}

} // namespace Sentio
