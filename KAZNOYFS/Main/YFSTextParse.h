// The YF Sonata 6CD's parse of a complete 0x3480 record into its database's
// texts.
#pragma once

#include "KAZNOK7/Main/Early/TextState.h"

namespace early {

void ParseYFSText(const BYTE* data, int length, TextState& state);

}
