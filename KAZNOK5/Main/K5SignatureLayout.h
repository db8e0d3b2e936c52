// Where a signature build looks: line length L and lines, the main, text
// and phone-setup regions, the family (F), text-screen (T) and mute/"MP3
// Play" (M) ids, and the icon tests' lines and byte ranges. Each build's
// values are its profile's `kSignatureLayout` (K5Profile.h), made with the
// helpers below.
#pragma once

#include "KAZNOK5/Main/K5ScreenTypes.h"

#include <span>
#include <string_view>

namespace k5 {

enum class ESignatureForm { None, Common, Ray, YfNoBt };

// How a build uses its volume graphic.
enum class EVolumeTest {
    None,
    ShownBefore, // OnVolumeShown before the report
    ShownAfter, // after the report, also after a status reset
    Screen, // a T screen without mute becomes M "Volume"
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
    // The Ray form's audio-setup lines; the YfNoBt form's sub-screen lines.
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

// An icon range a data file gives (gen-k5-screens emits them per library).
struct IconRangeCheck {
    std::string_view Name;
    int First { 0 };
    int Last { 0 };
};

constexpr bool IconRangesAre(const SignatureLayout& s, std::span<const IconRangeCheck> ranges)
{
    for (const auto& range : ranges) {
        if (!IconRangeIs(s, range.Name, range.First, range.Last))
            return false;
    }
    return true;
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

}
