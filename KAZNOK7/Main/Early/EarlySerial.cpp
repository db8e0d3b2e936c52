// The three earlier links are compiled once, here.
#include "KAZNOK7/Main/Early/EarlySerial.h"

template class CModuleLink<early::HGGRDLinkProfile>;
template class CModuleLink<early::K7LinkProfile>;
template class CModuleLink<early::YFSLinkProfile>;
