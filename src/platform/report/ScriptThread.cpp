/*
 * Runs jobs on a thread with a large stack while the calling thread sleeps, waking only to run
 * callbacks the job hands back and to call a watch function on a fixed tick. One mutex guards the
 * job and callback slots, and three condition variables carry the handoffs: run() stores a job
 * pointer and wakes loop(), which runs it and wakes run() again; callBack() stores a callback
 * pointer and sleeps until run() has executed it on its own thread. Exceptions cross threads as
 * exception_ptr and are rethrown on the waiting side. PostWatch replaces the thread's dispatcher,
 * so posted events run only when a job calls runPostedEvents().
 */
#include "platform/report/ScriptThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <new>
#include <utility>

namespace report {
namespace {

// Runs `work` and gives what it threw, if anything.
std::exception_ptr caught(const std::function<void()> &work)
{
    // Catches everything, so a throw never leaves a thread function, which would end the process.
    try {
        work();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

// The thread's event dispatcher: it runs no loop of its own and only notes that an event was
// posted, so a job can run the posted events until none is left.
class PostWatch : public QAbstractEventDispatcher
{
public:
    // Written by whichever thread posts an event and cleared by a job on this thread, hence
    // atomic.
    std::atomic<bool> posted {false};

    bool processEvents(QEventLoop::ProcessEventsFlags) override
    {
        QCoreApplication::sendPostedEvents();
        return false;
    }
    void registerSocketNotifier(QSocketNotifier *) override { }
    void unregisterSocketNotifier(QSocketNotifier *) override { }
    // Timers are never registered, so none fires on this thread.
    void registerTimer(int, qint64, Qt::TimerType, QObject *) override { }
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject *) override { return false; }
    QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override { posted = true; }
    void interrupt() override { }
};

ScriptThread::ScriptThread(std::size_t stackBytes)
    : m_posts(new PostWatch), m_thread(QThread::create([this] { loop(); }))
{
    // Both are set before start(), which Qt requires.
    m_thread->setStackSize(uint(stackBytes));
    m_thread->setEventDispatcher(m_posts);
    m_thread->start();
    // Where the address space is limited, a stack of this size may not be had.
    if (!m_thread->isRunning())
        throw std::bad_alloc();
}

ScriptThread::~ScriptThread()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so loop()'s wait predicate cannot miss it.
        m_quit = true;
    }
    m_jobGiven.notify_one();
    m_thread->wait();
}

bool ScriptThread::isCurrent() const
{
    return QThread::currentThread() == m_thread.get();
}

void ScriptThread::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // m_job is tested first, so a job already handed over still runs before a quit takes
        // effect.
        m_jobGiven.wait(lock, [this] { return m_job || m_quit; });
        if (!m_job)
            return;
        // Clearing the slot keeps the wait predicate from running the same job twice.
        const std::function<void()> *job = std::exchange(m_job, nullptr);
        // Unlocked while the job runs, so callBack() and run() can take the mutex.
        lock.unlock();
        std::exception_ptr error = caught(*job);
        lock.lock();
        m_jobError = error;
        m_jobDone = true;
        m_callerWanted.notify_one();
    }
}

void ScriptThread::run(const std::function<void()> &job, const std::function<void()> &watch,
                       int watchMsecs)
{
    const auto tick = std::chrono::milliseconds(watchMsecs);
    std::unique_lock lock(m_mutex);
    m_jobDone = false;
    m_job = &job;
    m_jobGiven.notify_one();
    // Wakes for the job's end or a callback that has not run yet.
    const auto wanted = [this] { return m_jobDone || (m_callback && !m_callbackDone); };
    auto next = std::chrono::steady_clock::now() + tick;
    while (!m_jobDone) {
        // A false return means the tick passed with nothing to do: with watchMsecs 100 and no
        // callbacks, watch runs about every 100 ms.
        if (!m_callerWanted.wait_until(lock, next, wanted)) {
            lock.unlock();
            watch();
            lock.lock();
            next = std::chrono::steady_clock::now() + tick;
            continue;
        }
        // No callback can be pending once the job is done, because callBack() holds the job until
        // its callback has ended.
        if (m_jobDone)
            break;
        lock.unlock();
        std::exception_ptr error = caught(*m_callback);
        lock.lock();
        m_callbackError = error;
        m_callbackDone = true;
        m_callbackEnded.notify_one();
        // Also between callbacks: a script that calls the host without pause is watched too.
        if (std::chrono::steady_clock::now() >= next) {
            lock.unlock();
            watch();
            lock.lock();
            next = std::chrono::steady_clock::now() + tick;
        }
    }
    if (m_jobError)
        std::rethrow_exception(std::exchange(m_jobError, nullptr));
}

void ScriptThread::callBack(const std::function<void()> &callback)
{
    std::unique_lock lock(m_mutex);
    m_callbackDone = false;
    m_callback = &callback;
    m_callerWanted.notify_one();
    // The job sleeps here while run() executes the callback on the other thread.
    m_callbackEnded.wait(lock, [this] { return m_callbackDone; });
    m_callback = nullptr;
    if (m_callbackError)
        std::rethrow_exception(std::exchange(m_callbackError, nullptr));
}

void ScriptThread::runPostedEvents(const std::function<bool()> &stop)
{
    // The flag is cleared before each round, so an event posted during sending sets it again and
    // causes another round.
    while (m_posts->posted.exchange(false) && !stop())
        QCoreApplication::sendPostedEvents();
    QCoreApplication::removePostedEvents(nullptr);
}

} // namespace report
