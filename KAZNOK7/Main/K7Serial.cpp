// The family's link is compiled once, here, for both libraries.
#include "KAZNOK7/Main/K7Serial.h"

template class CModuleLink<K7LinkProfile2013>;
