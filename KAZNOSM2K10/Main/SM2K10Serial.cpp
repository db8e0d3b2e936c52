// The SM link is compiled once, here.
#include "KAZNOSM2K10/Main/SM2K10Serial.h"

template class CModuleLink<sm::LinkProfile>;
