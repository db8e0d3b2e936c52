// UpdateAudioVariation: the new variation and the configuration sent at once.
#include "KAZNOK5/Main/K5Exports.h"

using namespace k5::exports;

KAZNOK5_API int KAZNOK5_UpdateAudioVariation(int id, const k5::AudioVariation* variation)
{
    return WithObject(id, [&](Main& main) { return main.UpdateAudioVariation(variation); });
}
