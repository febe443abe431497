#include "time/LoadingTask.h"

#include <utility>

LoadingTask::LoadingTask(ShowLoadingFunction showLoading) : m_showLoading(std::move(showLoading))
{
}

LoadingTask::~LoadingTask()
{
    // The thread reads m_showLoading; it must be done before that member goes.
    Join();
}

int LoadingTask::Run()
{
    if (!m_showLoading)
        return 0;
    return m_showLoading() ? 1 : 0;
}
