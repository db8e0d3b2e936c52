// The two SM libraries: one code base, and the display decoding's
// differences as data. KAZNORSM against KAZNORSM2013, and nothing else:
//
//   DisplayTextInfo      no second cursor pair, no time text; 'C', 'R' and
//                        's' (modes 2, 0x20, 0x04) set the first pair only
//   'A' 'C' 'c' walks    codes below 0x20 are text, not skipped
//   's' mode 3           every code replaces its field with "%02d:%02d"
//                        (2013: one running text, line 1 field 0 to the
//                        time text)
//   radio names          "AM", "FM", "RADIO" (2013: also "FM1", "FM2")
//   ' ' after 'q'        '&' and '%' both give cursor 2 (2013: '&' 3)
#pragma once

#include "CEDLLCommonFiles/KAZNOSM2K10DLL.h"

#include <array>
#include <string_view>

struct KAZNORSM2013Profile {
    static constexpr const char* kLibraryName = "KAZNORSM2013";
    static constexpr const char* kSummary = "Renault Samsung SM 2013 (10 makers, 21 vehicles)";
    static constexpr DeviceTableProfile kTables = sm::kTables;
    using DisplayTextInfo = sm::rsm2013::DisplayTextInfo;
    static constexpr bool kSecondCursor = true; // and the time text
    static constexpr bool kSkipControlCodes = true;
    static constexpr std::array<std::u16string_view, 5> kRadioNames { u"AM", u"FM", u"FM1", u"FM2", u"RADIO" };
    static constexpr bool kAmpersandIsThree = true;
};

struct KAZNORSMProfile {
    static constexpr const char* kLibraryName = "KAZNORSM";
    static constexpr const char* kSummary = "Renault Samsung SM (10 makers, 21 vehicles)";
    static constexpr DeviceTableProfile kTables = sm::kTables;
    using DisplayTextInfo = sm::rsm::DisplayTextInfo;
    static constexpr bool kSecondCursor = false;
    static constexpr bool kSkipControlCodes = false;
    static constexpr std::array<std::u16string_view, 3> kRadioNames { u"AM", u"FM", u"RADIO" };
    static constexpr bool kAmpersandIsThree = false;
};
