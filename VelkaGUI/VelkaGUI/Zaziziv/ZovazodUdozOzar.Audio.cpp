// Painters of the audio area.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

// FIXME: VelkaGUI: climate, phone, audio and sound-setup screens
void CZovazodUdozOzar::DrawAudio(CDC*) { }
