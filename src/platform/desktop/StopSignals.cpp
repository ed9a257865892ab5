/*
 * A handler notes the latest SIGTERM or SIGINT in one flag, which the queries read; nothing clears
 * it, so a request stands.
 */
#include "platform/desktop/StopSignals.h"

#include <signal.h>

#include <csignal>

namespace platform::desktop {
namespace {

// sig_atomic_t because the handler may interrupt a read.
volatile std::sig_atomic_t g_signal = 0;

void onStopSignal(int sig) {
    g_signal = sig;
}

}  // namespace

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait in progress returns early
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool StopRequested() {
    return g_signal != 0;
}

int StopSignal() {
    return g_signal;
}

}  // namespace platform::desktop
