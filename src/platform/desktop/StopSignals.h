#pragma once
// SIGTERM and SIGINT ask the run to end: the frame loop sees the request after the frame in
// progress and ends the way quitting does (the quit hooks save the profile).
namespace platform::desktop {

// Installs the handlers (once per process).
void InstallStopSignals();
// True once SIGTERM or SIGINT arrived.
bool StopRequested();
// The signal that asked, or 0.
int StopSignal();

}  // namespace platform::desktop
