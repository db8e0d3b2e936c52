// A loaded library's thread-locals, small enough (under 48 bytes) that
// AddressSanitizer puts their block right after a 16-byte chunk header: every
// page's first such block starts 16 bytes into the page.
#include <cstdint>

namespace {

thread_local std::uint64_t t_touched { 0 };
// Held only here: the leak check must still see it through the block.
thread_local int* t_held { nullptr };

}

extern "C" __attribute__((visibility("default"))) void VelkaLeakCheckProbeTouch()
{
    ++t_touched;
    if (!t_held)
        t_held = new int(static_cast<int>(t_touched));
}
