#include "platform/report/ScriptThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace report {
namespace {

// Before sleeping, a thread waits this long for the other one, which usually answers within
// microseconds: far sooner than a sleeping thread is woken.
constexpr auto kSpin = std::chrono::microseconds(100);

template<class Ready> void spin(const Ready &ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (!ready() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

} // namespace

// The thread's event dispatcher: it runs no loop of its own and only notes that an event was
// posted, so a job can run the posted events until none is left.
class PostWatch : public QAbstractEventDispatcher
{
public:
    std::atomic<bool> posted {false};

    bool processEvents(QEventLoop::ProcessEventsFlags) override
    {
        QCoreApplication::sendPostedEvents();
        return false;
    }
    void registerSocketNotifier(QSocketNotifier *) override { }
    void unregisterSocketNotifier(QSocketNotifier *) override { }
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
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread->wait();
}

void ScriptThread::loop()
{
    for (;;) {
        spin([this] { return m_job.load() != nullptr; });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_job || m_quit; });
        if (!m_job)
            return;
        const std::function<void()> *job = m_job.exchange(nullptr);
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_jobError = error;
        m_jobDone = true;
        m_changed.notify_all();
    }
}

void ScriptThread::run(const std::function<void()> &job, const std::function<void()> &watch,
                       int watchMsecs)
{
    std::unique_lock lock(m_mutex);
    m_jobDone = false;
    m_job = &job;
    m_changed.notify_all();
    lock.unlock();
    spin([this] { return m_jobDone || (m_callback && !m_callbackDone); });
    lock.lock();
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchMsecs);
    while (!m_jobDone) {
        if (m_callback && !m_callbackDone) {
            lock.unlock();
            std::exception_ptr error;
            try {
                (*m_callback.load())();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_callbackError = error;
            m_callbackDone = true;
            m_changed.notify_all();
            // A script that calls the host usually calls it again soon, or ends.
            lock.unlock();
            spin([this] { return m_jobDone || (m_callback && !m_callbackDone); });
            lock.lock();
        } else if (m_changed.wait_until(lock, next) == std::cv_status::no_timeout) {
            continue;
        }
        // Also between callbacks: a script that calls the host without pause is watched too.
        if (std::chrono::steady_clock::now() >= next) {
            lock.unlock();
            watch();
            lock.lock();
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchMsecs);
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
    m_changed.notify_all();
    lock.unlock();
    spin([this] { return m_callbackDone.load(); });
    lock.lock();
    m_changed.wait(lock, [this] { return m_callbackDone.load(); });
    m_callback = nullptr;
    if (m_callbackError)
        std::rethrow_exception(std::exchange(m_callbackError, nullptr));
}

void ScriptThread::runPostedEvents(const std::function<bool()> &stop)
{
    while (m_posts->posted.exchange(false) && !stop())
        QCoreApplication::sendPostedEvents();
    QCoreApplication::removePostedEvents(nullptr);
}

} // namespace report
