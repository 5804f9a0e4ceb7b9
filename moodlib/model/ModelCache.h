#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>

struct svm_model;

namespace Sentio {

class DenseSvr;

// The regression models read from files, kept while the file stays the same
// (same inode, size and modification time), so a program that predicts song
// after song with the same models reads and prepares each file once. Like the
// rest of the library it serves one caller at a time.
class ModelCache
{
public:
    static ModelCache& instance();
    ~ModelCache();

    // The model in `path`, read when new or changed; null when unreadable.
    const svm_model* model(const std::string& path);
    // Its dense form for rows of `width` values, or null when the model does
    // not suit one (DenseSvr::suits).
    const DenseSvr* dense(const std::string& path, std::size_t width);
    // Forgets `path`, which is being rewritten.
    void forget(const std::string& path);

private:
    struct Entry;
    static constexpr std::size_t kMaxEntries = 4;

    ModelCache() = default;
    Entry* find(const std::string& path);

    std::list<std::unique_ptr<Entry>> entries;
};

} // namespace Sentio
