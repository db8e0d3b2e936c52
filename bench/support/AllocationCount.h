// Every allocation of a benchmark program counted, so a decoder that
// allocates per message shows in its figures. Linking this replaces the
// global operator new and delete of the program.
#pragma once

namespace velka::bench {

long AllocationCount();
// Those of the calling thread only: what other threads do meanwhile is not counted.
long ThreadAllocationCount();

}
