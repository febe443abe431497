/*
 * Executes Run on a separate thread and hands its outcome back through the join: Entry stores the
 * exit code or the escaped exception, and the owner reads them only after Join, so they need no
 * lock.
 */
#include "time/Task.h"

#include "core/Exception.h"
#include "core/String.h"

#include <system_error>

Task::Task() : m_bStarted(false), m_bEnded(false), m_nExitCode(0)
{
}

Task::~Task()
{
    Join();
}

void Task::Entry(Task* task)
{
    // Nothing may leave a thread function: the process would end without a word.
    try
    {
        task->m_nExitCode = task->Run();
    }
    catch (...)
    {
        task->m_error = std::current_exception();
        task->m_nExitCode = -1;
    }
}

int Task::GetThreadErrorCode(int error)
{
    // Error 11 becomes 0x8007000B, which is -2147024885 as a signed int; only the low 16 bits of
    // the number survive.
    if (error > 0)
        return static_cast<int>((static_cast<unsigned int>(error) & 0xFFFFu) | 0x80070000u);
    return error;
}

void Task::Start()
{
    if (m_bStarted)
        return;
    try
    {
        m_thread = std::thread(&Task::Entry, this);
    }
    catch (const std::system_error& error)
    {
        throw RunTimeException(String("Can't create Thread ") +
                               String(GetThreadErrorCode(error.code().value())));
    }
    // Set only once the thread exists, so a failed Start can be tried again.
    m_bStarted = true;
    // Let the new thread get going before the caller carries on.
    std::this_thread::yield();
}

void Task::Join() noexcept
{
    if (m_thread.joinable())
    {
        m_thread.join();
        m_bEnded = true;
    }
}

void Task::Wait()
{
    Join();
    if (m_error)
    {
        std::exception_ptr error = m_error;
        // Cleared before the throw, so a second Wait returns normally.
        m_error = nullptr;
        std::rethrow_exception(error);
    }
}

std::optional<int> Task::GetExitCode() const
{
    if (!m_bEnded)
        return std::nullopt;
    return m_nExitCode;
}
