// The runtime's decimal conversion, as the unit's programs read their files.
#pragma once

// Leading blanks, a sign, digits; no digits give 0; numbers beyond an int
// saturate.
int DecimalValue(const char* text);
