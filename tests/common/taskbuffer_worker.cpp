// One program's side of the task buffer, for the cross-process tests. Runs in
// the working directory it is started in:
//   taskbuffer_worker append PREFIX COUNT  persists the jobs PREFIX 0..COUNT-1
//   taskbuffer_worker remove PREFIX COUNT  removes them, in order
//   taskbuffer_worker cycle PREFIX COUNT   persists each job and removes it again
//   taskbuffer_worker hold                 holds the lock until a line arrives on
//                                          standard input, then appends "holder"
// The first three print "ready", start on a line from standard input and print
// "done FIRST LAST", the monotonic times in ns of their first and last operation.
#include "DestinationFactory.h"
#include "QsLog.h"
#include "TaksPersistenceManager.h"
#include "TaskFile.h"
#include "TaskFileLock.h"
#include "WorkerJobs.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int hold()
{
    const TaskFileLock lock(QStringLiteral("resources/tirbuffer.txt.lock"));
    std::cout << (lock.isLocked() ? "locked" : "not locked") << std::endl;
    std::string line;
    std::getline(std::cin, line);
    TaskFile(QStringLiteral("resources/tirbuffer.txt")).append(QStringLiteral("holder"));
    return 0;
}

// The monotonic clock is one for all processes of the machine.
long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int work(const std::string& mode, const QString& prefix, int count)
{
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);

    TaksPersistenceManager store;
    const long long first = now();
    for (int i = 0; i < count; ++i) {
        const QString job = workerJob(prefix, i);
        if (mode != "remove")
            store.persist(job);
        if (mode != "append")
            store.remove(job);
    }
    std::cout << "done " << first << ' ' << now() << std::endl;
    return 0;
}

int run(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "hold") == 0)
        return hold();
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    if (mode != "append" && mode != "remove" && mode != "cycle")
        return 2;
    return work(mode, QString::fromUtf8(argv[2]), std::atoi(argv[3]));
}

} // namespace

int main(int argc, char** argv)
{
    // The tests judge the files; a rewrite logs a line per job kept, and
    // formatting millions of those would only slow them. Failures still show.
    QsLogging::Logger::instance().setLoggingLevel(QsLogging::WarnLevel);
    const auto errors = QsLogging::DestinationFactory::makeDebugOutputDestination();
    QsLogging::Logger::instance().addDestination(errors.get());
    const int status = run(argc, argv);
    QsLogging::Logger::instance().removeDestination(errors.get());
    return status;
}
