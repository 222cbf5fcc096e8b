#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// The thread the report's script engine lives on. Its stack is large enough for the engine's own
// recursion, which no script limit covers, and what the engine queues for later (promise
// reactions are events posted to the engine's thread) waits in this thread's queue, where a job
// runs it or drops it; nothing runs there between jobs. The threads wait for each other asleep,
// so a waiting thread takes no processor from the work.
namespace report {

class PostWatch;

class ScriptThread
{
public:
    // Throws std::bad_alloc when the thread cannot be had.
    explicit ScriptThread(std::size_t stackBytes);
    // Waits for the thread to end; the last job must have left nothing on it.
    ~ScriptThread();
    ScriptThread(const ScriptThread &) = delete;
    ScriptThread &operator=(const ScriptThread &) = delete;

    // Runs `job` on the thread and returns when it has ended, rethrowing what it threw. Meanwhile
    // the calling thread runs the callbacks the job hands over and calls `watch` about every
    // `watchMsecs` milliseconds.
    void run(const std::function<void()> &job, const std::function<void()> &watch, int watchMsecs);
    // True on the thread itself, where a job runs.
    bool isCurrent() const;
    // From a job: runs `callback` on the thread that called run() and returns when it has ended,
    // rethrowing what it threw.
    void callBack(const std::function<void()> &callback);
    // From a job: runs the events posted to the thread, and those they post in turn, until none
    // is left or `stop` returns true; then drops what is left.
    void runPostedEvents(const std::function<bool()> &stop);

private:
    void loop();

    std::mutex m_mutex;
    // The thread waits for a job or its end; the caller of run() for the job's end or a
    // callback; the job for its callback's end.
    std::condition_variable m_jobGiven;
    std::condition_variable m_callerWanted;
    std::condition_variable m_callbackEnded;
    const std::function<void()> *m_job = nullptr;
    bool m_jobDone = false;
    std::exception_ptr m_jobError;
    const std::function<void()> *m_callback = nullptr;
    bool m_callbackDone = false;
    std::exception_ptr m_callbackError;
    bool m_quit = false;
    PostWatch *m_posts = nullptr; // owned by the thread
    std::unique_ptr<QThread> m_thread;
};

} // namespace report
