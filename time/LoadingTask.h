// The task that draws the loading screen on a second thread while the main thread loads.
// It knows nothing of the application: the owner hands it the loop to run, typically
// [&] { return application.ShowLoading(progress); }.
#pragma once

#include "time/Task.h"

#include <functional>

class LoadingTask : public Task
{
public:
    using ShowLoadingFunction = std::function<bool()>;

    explicit LoadingTask(ShowLoadingFunction showLoading);
    ~LoadingTask() override;

protected:
    // The loop's result: 1 for true, 0 for false (also when no loop was given).
    int Run() override;

private:
    ShowLoadingFunction m_showLoading;
};
