// Painters of the climate screen and the climate bar.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

// FIXME: VelkaGUI: climate, phone, audio and sound-setup screens
void CZovazodUdozOzar::DrawAHU(CDC*) { }

// FIXME: VelkaGUI: climate, phone, audio and sound-setup screens
void CZovazodUdozOzar::DrawAHUBar(CDC*) { }
