// SendKey: the key queued for the library's transmit thread.
#include "KAZNOK5/Main/K5Exports.h"

using namespace k5::exports;

KAZNOK5_API int KAZNOK5_SendKey(int id, int key, int state, unsigned char extra)
{
    return WithObject(id, [&](Main& main) { return main.SendKey(key, state, extra); });
}
