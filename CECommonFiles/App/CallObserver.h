// The one seam through which a program's dialog and broadcaster tell a test
// what they were asked to do: each display operation, key handler and
// broadcast reports its name and value (-1 for none) as it is entered,
// before any lock is taken. Nothing outside the process sees it.
//
// Reports come from the UI thread, the link's threads and the data handlers
// at once. A report takes the observer under a short lock and calls it
// without one, so an observer may take any lock the caller does not hold; a
// call already under way finishes with the observer it took, so clear it
// only after the threads that report have ended.
#pragma once

#include <functional>

using CallObserver = std::function<void(const char* name, int value)>;

// Tests only; an empty observer ends the reports.
void SetCallObserver(CallObserver observer);
void NoteCall(const char* name, int value = -1);
