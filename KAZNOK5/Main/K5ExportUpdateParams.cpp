// UpdateParams: a new configuration block sent at once.
#include "KAZNOK5/Main/K5Exports.h"

using namespace k5::exports;

KAZNOK5_API int KAZNOK5_UpdateParams(int id, const DeviceConfig* config)
{
    return WithObject(id, [&](Main& main) { return main.UpdateParams(config); });
}
