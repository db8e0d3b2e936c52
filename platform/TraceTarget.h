// Where the debug trace goes (platform/Trace.h).
#pragma once

namespace platform {

// TRUE when trace lines go to stderr (no file, not off, no capture), so a
// line meant for both is written once.
bool TraceGoesToStderr();

}
