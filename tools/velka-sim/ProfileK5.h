// The K5 family: one profile per library of K5Profile.h, each
// with that library's tables, messages and screen limits.
#pragma once

#include "tools/velka-sim/Profile.h"

#include <span>

namespace velka::sim {

std::span<const Profile* const> K5Profiles();

// One 0x6000 payload: 0, n (u16), total (u16), index, the coded bytes.
Bytes ScreenSegment(int index, int announced, int total, const Bytes& body);

// The 0x6000 payloads of one screen: `pixels` run-length coded (`runs`) and
// cut into four segments of at most `segmentMax` bytes. `fault`: "" or one of
// total (a wrong total), order (segments 0, 2, 1, 3), short (segment 1 carries
// a byte less than it announces), over (segment 0 announces segmentMax + 1).
// False with `error` when the code does not fit or the fault is unknown.
bool ScreenSegments(const Bytes& pixels, int segmentMax, bool runs, std::string_view fault, std::vector<Bytes>& out,
    std::string& error);

}
