// The head-unit audio modes VelkaGUI has a screen for.
#pragma once

// 1 for a mode with a screen (sources, menu pages, the logo screen), else 0.
int IsKnownAudioMode(int mode);
