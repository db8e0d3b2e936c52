// One library's screen data as gen-k5-screens emits it from its data file
// (k5::screens::<library>::kScreenData); the library's profile names it.
#pragma once

#include "KAZNOK5/Main/K5SignatureRecognizer.h"
#include "KAZNOK5/Main/K5TemplateRecognizer.h"

#include <span>

namespace k5 {

struct ScreenData {
    SignatureData Signatures;
    TemplateSet Templates;
    // The icon ranges the file gives; the profile's layout must have them.
    std::span<const IconRangeCheck> IconRanges;
};

}
