// Helpers of the Tavrin tests: those of every program, and resource set-up.
#pragma once

#include "platform/graphics/Resource.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/Signature.h"

namespace velka::test {

// Bitmaps from the build's velka-art output.
inline void UseTavrinResources() { platform::gfx::SetResourceDirectory(TavrinResourceDirectory()); }

}
