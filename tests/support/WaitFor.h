#pragma once

#include <functional>

// Handles this thread's events, as QTest::qWait does, until `done` holds;
// false when `ms` milliseconds passed first. For conditions no signal tells
// of: files another process writes, processes that start or end.
bool waitFor(const std::function<bool()>& done, int ms);
