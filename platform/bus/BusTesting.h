// Seams for the bus's tests. A case that stops the bus leaves its process
// without one for good: it runs in a process of its own.
#pragma once

#include <chrono>
#include <functional>

namespace platform::bus::test {

// Lets go of the bus as before the first use: the connection with every name
// it owned, what was learnt of other processes, the outage and refusals
// traced; the next use connects again (a case ends before its bus).
void Disconnect();
// Back to WM_CLOSE and the registered messages alone.
void ResetPeerMessages();

// Runs once on the bus thread, right after its loop found no stop asked for;
// the loop is woken to come round to it.
void SetLoopHook(std::function<void()> hook);
// Asks the bus thread to end and returns at once.
void RequestStop();
// True once the bus thread's loop has ended, waiting `limit` at most.
bool WaitStopped(std::chrono::milliseconds limit);
// How long the stop at exit waits for the bus thread.
void SetExitWait(std::chrono::milliseconds limit);
// A caller gives up on the bus thread after `limit` rather than its call's
// time and 5 s more (0: that again).
void SetCallerWait(std::chrono::milliseconds limit);
// Runs on any thread that wakes the bus thread, right after it wrote the
// wake-up (nullptr: nothing).
void SetWakeHook(void (*hook)());

}
