// The 5G Grandeur's parse of a complete 0x3480 record into its database's
// texts: fields picked by attribute bits, attributes kept.
#pragma once

#include "KAZNOK7/Main/Early/TextState.h"

namespace early {

void ParseHGGRDText(const BYTE* data, int length, TextState& state);

}
