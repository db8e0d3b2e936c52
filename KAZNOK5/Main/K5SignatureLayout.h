// Where each signature build looks: line length L and lines, the main, text
// and phone-setup regions, the family (F), text-screen (T) and mute/"MP3
// Play" (M) ids, and the icon tests' lines and byte ranges.
//
//   library      L    main (lines 0, 1)  F      T   M   text regions (lines 6, 7)  phone setup (line 5)  mute volume
//   KAZNOK7L     266  93, 82             10     11  12  73, 115                    10, 100: 95D6D61F     2 x 70-190   -
//   KAZNOI40     266  1, 102             10     11  12  80, 109                    -                     68-188       -
//   KAZNOYFL     230  1, 79              10     11  12  4/5 then 6/7: 57, 115      -                     46-114 5/6
//   30-129 shown KAZNOK5      305  1, 103             13     19  20  94, 116                    94, 116: 7896074D
//   83-151       - KAZNOMDAVT   266  1, 103             15     21  22  75, 115                    75, 115: 91CEEF4A - -
//   KAZNOMOR     266  1, 103             15/16  20  21  74, 116                    74, 116: 7896074D     84-152       -
//   KAZNOTUS     305  111, 84            10     11  12  94, 116                    -                     84-152 5/6
//   63-153 shown KAZNOSPT     305  1, 103             13     19  20  94, 116                    94, 116: 7896074D
//   84-152       - KAZNOACT     266  1, 103             18/19  24  25  74, 116                    74, 116: 7896074D
//   84-152       - KAZNOSOR     266  1, 61              10     11  12  74, 116                    - 67-200       5/6
//   55-144 "Volume" KAZNOCNV     266  1, 65              18/19  24  25  74, 116                    74, 116: 7896074D
//   84-152       5/6 63-153 shown, after KAZNORAYC    194  line 0 1-37 (first signature only); audio setup lines 2, 4
//   1-70; icon lines 0/1 74-88 KAZNOYFBNOB  266  lines 0, 1 1-73; sub-screen lines 0, 1 75-99; no icon
#pragma once

#include "KAZNOK5/Main/K5ScreenTypes.h"

#include <string_view>

namespace k5 {

enum class ESignatureForm { None, Common, Ray, YfNoBt };

// How a build uses its volume graphic.
enum class EVolumeTest {
    None,
    ShownBefore, // OnVolumeShown before the report (KAZNOYFL, KAZNOTUS)
    ShownAfter, // after the report, also after a status reset (KAZNOCNV)
    Screen, // a T screen without mute becomes M "Volume" (KAZNOSOR)
};

struct SignatureLayout {
    ESignatureForm Form { ESignatureForm::None };
    int L { 0 };
    int Lines { 0 };
    Region MainA {};
    Region MainB {};
    int Family { 0 };
    int Family2 { -1 };
    int TextScreen { 0 };
    int MuteScreen { 0 };
    Region TextA {};
    Region TextB {};
    bool SecondText { false };
    Region Text2A {};
    Region Text2B {};
    bool PhoneSetup { false };
    Region Phone {};
    DWORD PhoneSignature { 0 };
    const WCHAR* PhoneText { nullptr };
    int MuteTests { 0 };
    bool MuteOnM { false };
    IconRange Mute {};
    EVolumeTest Volume { EVolumeTest::None };
    IconRange VolumeLines {};
    // KAZNORAYC: audio-setup lines; KAZNOYFBNOB: sub-screen lines.
    Region ExtraA {};
    Region ExtraB {};
    int AudioSetupId { 0 };
};

constexpr bool RegionInside(const Region& r, const SignatureLayout& s)
{
    return r.Line >= 0 && r.Line < s.Lines && r.First >= 0 && r.Length > 0 && r.First + r.Length <= s.L;
}
constexpr bool IconInside(const IconRange& r, const SignatureLayout& s)
{
    return r.Upper >= 0 && r.Lower >= 0 && r.Upper < s.Lines && r.Lower < s.Lines && r.First >= 0 && r.First <= r.Last
        && r.Last < s.L;
}
constexpr int IconLength(const IconRange& r) { return r.Last - r.First + 1; }

// Every region the build reads lies inside its lines x L.
constexpr bool LayoutInside(const SignatureLayout& s)
{
    switch (s.Form) {
    case ESignatureForm::None:
        return true;
    case ESignatureForm::Ray:
        return RegionInside(s.MainA, s) && RegionInside(s.ExtraA, s) && RegionInside(s.ExtraB, s)
            && IconInside(s.Mute, s);
    case ESignatureForm::YfNoBt:
        return RegionInside(s.MainA, s) && RegionInside(s.MainB, s) && RegionInside(s.ExtraA, s)
            && RegionInside(s.ExtraB, s);
    case ESignatureForm::Common:
        break;
    }
    return RegionInside(s.MainA, s) && RegionInside(s.MainB, s) && RegionInside(s.TextA, s) && RegionInside(s.TextB, s)
        && (!s.SecondText || (RegionInside(s.Text2A, s) && RegionInside(s.Text2B, s)))
        && (!s.PhoneSetup || RegionInside(s.Phone, s)) && (s.MuteTests == 0 || IconInside(s.Mute, s))
        && (s.Volume == EVolumeTest::None || IconInside(s.VolumeLines, s));
}

// A data file's icon range is the layout's ("mute1", "mute2" and "icon" are
// mute tests, "volume" the volume graphic).
constexpr bool IconRangeIs(const SignatureLayout& s, std::string_view name, int first, int last)
{
    if (name == "volume")
        return s.Volume != EVolumeTest::None && s.VolumeLines.First == first && s.VolumeLines.Last == last;
    const int tests = name == "mute2" ? 2 : 1;
    return (name == "mute1" || name == "mute2" || name == "icon") && s.MuteTests >= tests && s.Mute.First == first
        && s.Mute.Last == last;
}

namespace layout {

constexpr SignatureLayout Common(
    int l, int mainFirst, int mainLength, int family, int family2, int text, int mute, int textFirst, int textLength)
{
    SignatureLayout s;
    s.Form = ESignatureForm::Common;
    s.L = l;
    s.Lines = l == 230 ? 14 : 13;
    s.MainA = { 0, mainFirst, mainLength };
    s.MainB = { 1, mainFirst, mainLength };
    s.Family = family;
    s.Family2 = family2;
    s.TextScreen = text;
    s.MuteScreen = mute;
    s.TextA = { 6, textFirst, textLength };
    s.TextB = { 7, textFirst, textLength };
    return s;
}
constexpr SignatureLayout WithPhone(SignatureLayout s, int first, int length, DWORD signature)
{
    s.PhoneSetup = true;
    s.Phone = { 5, first, length };
    s.PhoneSignature = signature;
    return s;
}
constexpr SignatureLayout WithMute(SignatureLayout s, int tests, int first, int last)
{
    s.MuteTests = tests;
    s.Mute = { 6, 7, first, last };
    return s;
}
constexpr SignatureLayout WithVolume(SignatureLayout s, EVolumeTest kind, int first, int last)
{
    s.Volume = kind;
    s.VolumeLines = { 5, 6, first, last };
    return s;
}

constexpr SignatureLayout K7L()
{
    auto s = WithMute(WithPhone(Common(266, 93, 82, 10, -1, 11, 12, 73, 115), 10, 100, 0x95D6D61Fu), 2, 70, 190);
    s.PhoneText = u"Phone Setup Main";
    s.MuteOnM = true;
    return s;
}
constexpr SignatureLayout I40()
{
    auto s = WithMute(Common(266, 1, 102, 10, -1, 11, 12, 80, 109), 1, 68, 188);
    s.MuteOnM = true;
    return s;
}
constexpr SignatureLayout YFL()
{
    auto s = WithVolume(
        WithMute(Common(230, 1, 79, 10, -1, 11, 12, 57, 115), 1, 46, 114), EVolumeTest::ShownBefore, 30, 129);
    s.TextA = { 4, 57, 115 };
    s.TextB = { 5, 57, 115 };
    s.SecondText = true;
    s.Text2A = { 6, 57, 115 };
    s.Text2B = { 7, 57, 115 };
    return s;
}
// The two builds with a sub-flag and an icon flag.
constexpr SignatureLayout Flags(
    ESignatureForm form, int l, int lines, Region mainA, Region mainB, Region extraA, Region extraB)
{
    SignatureLayout s;
    s.Form = form;
    s.L = l;
    s.Lines = lines;
    s.MainA = mainA;
    s.MainB = mainB;
    s.ExtraA = extraA;
    s.ExtraB = extraB;
    return s;
}
constexpr SignatureLayout Ray()
{
    auto s = Flags(ESignatureForm::Ray, 194, 6, { 0, 1, 37 }, { 0, 1, 37 }, { 2, 1, 70 }, { 4, 1, 70 });
    s.Mute = { 0, 1, 74, 88 };
    s.MuteTests = 1;
    s.AudioSetupId = 7;
    return s;
}
constexpr SignatureLayout YfNoBt()
{
    return Flags(ESignatureForm::YfNoBt, 266, 13, { 0, 1, 73 }, { 1, 1, 73 }, { 0, 75, 25 }, { 1, 75, 25 });
}

}

// The build's layout by library name; ESignatureForm::None for the template
// builds (KAZNOALP, KAZNOLCT).
constexpr SignatureLayout SignatureLayoutOf(std::string_view library)
{
    using namespace layout;
    constexpr DWORD kPhone = 0x7896074Du;
    if (library == "KAZNOK7L")
        return K7L();
    if (library == "KAZNOI40")
        return I40();
    if (library == "KAZNOYFL")
        return YFL();
    if (library == "KAZNOK5")
        return WithMute(WithPhone(Common(305, 1, 103, 13, -1, 19, 20, 94, 116), 94, 116, kPhone), 1, 83, 151);
    if (library == "KAZNOMDAVT")
        return WithPhone(Common(266, 1, 103, 15, -1, 21, 22, 75, 115), 75, 115, 0x91CEEF4Au);
    if (library == "KAZNOMOR")
        return WithMute(WithPhone(Common(266, 1, 103, 15, 16, 20, 21, 74, 116), 74, 116, kPhone), 1, 84, 152);
    if (library == "KAZNOTUS")
        return WithVolume(
            WithMute(Common(305, 111, 84, 10, -1, 11, 12, 94, 116), 1, 84, 152), EVolumeTest::ShownBefore, 63, 153);
    if (library == "KAZNOSPT")
        return WithMute(WithPhone(Common(305, 1, 103, 13, -1, 19, 20, 94, 116), 94, 116, kPhone), 1, 84, 152);
    if (library == "KAZNOACT")
        return WithMute(WithPhone(Common(266, 1, 103, 18, 19, 24, 25, 74, 116), 74, 116, kPhone), 1, 84, 152);
    if (library == "KAZNOSOR")
        return WithVolume(
            WithMute(Common(266, 1, 61, 10, -1, 11, 12, 74, 116), 1, 67, 200), EVolumeTest::Screen, 55, 144);
    if (library == "KAZNOCNV")
        return WithVolume(WithMute(WithPhone(Common(266, 1, 65, 18, 19, 24, 25, 74, 116), 74, 116, kPhone), 1, 84, 152),
            EVolumeTest::ShownAfter, 63, 153);
    if (library == "KAZNORAYC")
        return Ray();
    if (library == "KAZNOYFBNOB")
        return YfNoBt();
    return {};
}

#define VELKA_K5_LAYOUT_INSIDE(name) static_assert(LayoutInside(SignatureLayoutOf(name)), name);
VELKA_K5_LAYOUT_INSIDE("KAZNOK7L")
VELKA_K5_LAYOUT_INSIDE("KAZNOI40")
VELKA_K5_LAYOUT_INSIDE("KAZNOYFL")
VELKA_K5_LAYOUT_INSIDE("KAZNOK5")
VELKA_K5_LAYOUT_INSIDE("KAZNOMDAVT")
VELKA_K5_LAYOUT_INSIDE("KAZNOMOR")
VELKA_K5_LAYOUT_INSIDE("KAZNOTUS")
VELKA_K5_LAYOUT_INSIDE("KAZNOSPT")
VELKA_K5_LAYOUT_INSIDE("KAZNOACT")
VELKA_K5_LAYOUT_INSIDE("KAZNOSOR")
VELKA_K5_LAYOUT_INSIDE("KAZNOCNV")
VELKA_K5_LAYOUT_INSIDE("KAZNORAYC")
VELKA_K5_LAYOUT_INSIDE("KAZNOYFBNOB")
#undef VELKA_K5_LAYOUT_INSIDE

}
