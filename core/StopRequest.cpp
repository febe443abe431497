#include "core/StopRequest.h"

#include <atomic>
#include <csignal>

namespace
{
// Lock-free, so it may be written from a signal handler.
std::atomic<int> g_nStop{0};
const int kRequestedBySelf = -1;
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal)
{
    RequestStop(signal);
}
} // namespace

void RequestStop(int signal)
{
    int none = 0;
    g_nStop.compare_exchange_strong(none, signal > 0 ? signal : kRequestedBySelf);
}

bool IsStopRequested()
{
    return g_nStop.load(std::memory_order_relaxed) != 0;
}

int GetStopSignal()
{
    const int stop = g_nStop.load();
    return stop > 0 ? stop : 0;
}

void ClearStopRequest()
{
    g_nStop.store(0);
}

void InstallStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls restart: the request is read where the work checks for it.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
