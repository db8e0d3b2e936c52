// The module's run-length coding of picture bytes.
#pragma once

#include "platform/Types.h"

// Decodes input positions 0..inputLength (inclusive, as the module counts)
// but never past `available` bytes, writing at most `outputLimit` bytes.
//   '~' '~'      one '~'
//   '~' c n      c written n times
//   other        itself
// Returns the bytes written.
int DecodeRunLength(const BYTE* input, int inputLength, int available, BYTE* output, int outputLimit);
