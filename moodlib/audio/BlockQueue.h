#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace Sentio {

// Hands decoded sample blocks from the decoding thread to the analysing one.
// Bounded, so a fast decoder waits instead of holding the whole song.
class BlockQueue
{
public:
    explicit BlockQueue(std::size_t capacity);

    // Blocks while the queue is full. False, and the block dropped, once closed.
    bool push(std::vector<float> block);
    // False when the queue is closed and empty.
    bool pop(std::vector<float>& block);
    // No more blocks will come; wakes both sides.
    void close();

private:
    std::size_t m_capacity;
    bool m_closed = false;
    std::deque<std::vector<float>> m_blocks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace Sentio
