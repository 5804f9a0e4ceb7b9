/*
 * Passes sample blocks between threads in order, with one mutex and one condition variable serving
 * both sides.
 */
#include "audio/BlockQueue.h"

namespace Sentio {

// With a capacity of 0, push() would wait until the queue is closed.
BlockQueue::BlockQueue(std::size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

bool BlockQueue::push(std::vector<float> block)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || m_blocks.size() < m_capacity; });
    if (m_closed)
        return false;
    m_blocks.push_back(std::move(block));
    m_changed.notify_all();
    return true;
}

bool BlockQueue::pop(std::vector<float>& block)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || !m_blocks.empty(); });
    // Tested instead of m_closed, so blocks queued before close() are still delivered.
    if (m_blocks.empty())
        return false;
    block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_changed.notify_all();
    return true;
}

void BlockQueue::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

} // namespace Sentio
