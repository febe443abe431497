// A unit of work on a thread of its own. The thread is created by Start, not by the constructor,
// so a task that is never started owns no thread and Wait on it returns at once.
#pragma once

#include <exception>
#include <optional>
#include <thread>

class Task
{
public:
    Task();
    // Joins a thread still running: destroying the task under its feet would leave the thread
    // calling into freed memory. Owners should Wait before destroying anyway.
    virtual ~Task();

    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Creates the thread and lets it run Run(); later calls do nothing. Throws RunTimeException
    // "Can't create Thread <code>" when the system refuses a thread.
    void Start();

    // Blocks until the thread has ended; returns at once when there is no thread (never started,
    // or already waited for). An exception that escaped Run is rethrown here, once.
    void Wait();

    bool IsStarted() const { return m_bStarted; }

    // Run's result, known once Wait has seen the thread end.
    std::optional<int> GetExitCode() const;

    // The code put after "Can't create Thread " for a system error number: positive numbers
    // become 0x8007xxxx result codes, written as signed decimals.
    static int GetThreadErrorCode(int error);

protected:
    virtual int Run() = 0;

    // Wait without rethrowing; for destructors of derived tasks, which must stop their thread
    // before their own members go away.
    void Join() noexcept;

private:
    static void Entry(Task* task);

    std::thread m_thread;
    bool m_bStarted;
    bool m_bEnded;   // the thread has been joined
    int m_nExitCode; // written by the thread, read after the join
    std::exception_ptr m_error;
};
