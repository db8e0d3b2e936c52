// Screen recognition by region signatures (every layout-B build): CRC-32 of
// fixed regions looked up in the build's tables, refined by two text tables
// and byte-exact icon tests, reported when it changes.
//
//   main regions --HeadUnitScreenTable--> id (0: none)
//   id F: text regions --BtScreenTextTable--> text
//         no text: phone-setup signature keeps F, else T
//         "MP3 Play" -> M, other texts -> T
//   T (and M where the layout says MuteOnM) with the mute icon -> M "Audio Mute"
//
// Runs on the serial thread under the library's delivery lock; reads only
// the first lines x L bytes of the screen (whatever the last screen left
// there) and allocates nothing. The reported id and the stored status flag
// belong to the main object and are passed in.
#pragma once

#include "CECommonFiles/CRC/Crc32Static.h"
#include "KAZNOK5/Main/K5ScreenReport.h"
#include "KAZNOK5/Main/K5SignatureLayout.h"

#include <span>
#include <string_view>

namespace k5 {

struct SignatureData {
    std::span<const ScreenRow> Screens;
    std::span<const TextRow> Texts;
    std::span<const TextRow> AudioSetup; // a screens file's "audio" lines
    std::span<const ScreenRow> SubScreens; // its "sub" lines
    IconPatterns Mute[2];
    IconPatterns Volume;
};

}

class CSignatureRecognizer {
public:
    static constexpr int kTextUnits = 32;

    CSignatureRecognizer(const k5::SignatureLayout& layout, const k5::SignatureData& data)
        : m_layout(layout)
        , m_data(data)
    {
    }

    // `screen` holds at least lines x L bytes (else nothing is read and
    // nothing reported). `reportedId` starts at -1 in the main object.
    void RecognizeScreen(std::span<const BYTE> screen, int storedFlag, int& reportedId, IK5ScreenReport& report)
    {
        if (screen.size() < static_cast<std::size_t>(m_layout.L) * static_cast<std::size_t>(m_layout.Lines))
            return;
        switch (m_layout.Form) {
        case k5::ESignatureForm::Common:
            RecognizeCommon(screen.data(), storedFlag, reportedId, report);
            break;
        case k5::ESignatureForm::Ray:
        case k5::ESignatureForm::YfNoBt:
            RecognizeFlags(screen.data(), storedFlag, reportedId, report);
            break;
        case k5::ESignatureForm::None:
            break;
        }
    }

    BOOL IsMuteIconShown(const BYTE* screen) const
    {
        if (m_layout.MuteTests == 0)
            return FALSE;
        return IconShown(screen, m_layout.Mute, m_data.Mute[0])
            || (m_layout.MuteTests > 1 && IconShown(screen, m_layout.Mute, m_data.Mute[1]));
    }
    BOOL IsVolumeShown(const BYTE* screen) const { return IconShown(screen, m_layout.VolumeLines, m_data.Volume); }
    BOOL IsAudioSetupScreen(const BYTE* screen) const
    {
        return FindRow(m_data.AudioSetup, Signature(screen, m_layout.ExtraA), Signature(screen, m_layout.ExtraB))
            != nullptr;
    }

    // The text of the last recognised screen (empty unless one was found).
    const WCHAR* Text() const { return m_text; }

private:
    DWORD Signature(const BYTE* screen, const k5::Region& r) const
    {
        return CCrc32Static::BufferCrc32(screen + r.Line * m_layout.L + r.First, r.Length);
    }

    // The first row with both signatures (or only the first) equal; a row
    // whose first signature is 0 ends the table.
    template <class Row>
    static const Row* FindRow(std::span<const Row> rows, DWORD a, DWORD b, bool both = true)
    {
        for (const Row& row : rows) {
            if (row.A == 0)
                break;
            if (row.A == a && (!both || row.B == b))
                return &row;
        }
        return nullptr;
    }

    BOOL IconShown(const BYTE* screen, const k5::IconRange& r, const k5::IconPatterns& p) const
    {
        if (!p.Complete())
            return FALSE; // patterns not gathered yet
        return MatchScreenBytes(p.Upper.data(), screen + r.Upper * m_layout.L, r.First, r.Last)
            && MatchScreenBytes(p.Lower.data(), screen + r.Lower * m_layout.L, r.First, r.Last);
    }

    void SetText(const WCHAR* text)
    {
        int i = 0;
        for (; text && text[i] != 0 && i < kTextUnits - 1; ++i)
            m_text[i] = text[i];
        m_text[i] = 0;
    }
    bool TextIs(std::u16string_view text) const { return std::u16string_view(m_text) == text; }

    bool IsFamily(int id) const
    {
        return id != 0 && (id == m_layout.Family || (m_layout.Family2 >= 0 && id == m_layout.Family2));
    }

    int FindText(const BYTE* screen, const k5::Region& a, const k5::Region& b)
    {
        if (const auto* row = FindRow(m_data.Texts, Signature(screen, a), Signature(screen, b))) {
            SetText(row->Text);
            return 1;
        }
        return 0;
    }

    int CommonScreenId(const BYTE* screen)
    {
        const auto* row = FindRow(m_data.Screens, Signature(screen, m_layout.MainA), Signature(screen, m_layout.MainB));
        int id = row ? row->Id : 0;
        SetText(nullptr);
        if (!IsFamily(id))
            return id;
        FindText(screen, m_layout.TextA, m_layout.TextB);
        if (m_layout.SecondText)
            FindText(screen, m_layout.Text2A, m_layout.Text2B);
        if (m_text[0] == 0) {
            if (m_layout.PhoneSetup && Signature(screen, m_layout.Phone) == m_layout.PhoneSignature) {
                SetText(m_layout.PhoneText);
                return id;
            }
            id = m_layout.TextScreen;
        } else if (TextIs(u"MP3 Play")) {
            id = m_layout.MuteScreen;
            if (m_layout.MuteOnM && IsMuteIconShown(screen))
                SetText(u"Audio Mute");
        } else {
            id = m_layout.TextScreen;
        }
        if (id == m_layout.TextScreen) {
            if (m_layout.MuteTests > 0 && IsMuteIconShown(screen)) {
                id = m_layout.MuteScreen;
                SetText(u"Audio Mute");
            } else if (m_layout.Volume == k5::EVolumeTest::Screen && IsVolumeShown(screen)) {
                id = m_layout.MuteScreen;
                SetText(u"Volume");
            }
        }
        return id;
    }

    void RecognizeCommon(const BYTE* screen, int storedFlag, int& reportedId, IK5ScreenReport& report)
    {
        const int id = CommonScreenId(screen);
        if (m_layout.Volume == k5::EVolumeTest::ShownBefore)
            report.VolumeShown(IsVolumeShown(screen));
        if (storedFlag == 1) {
            reportedId = 0;
            SetText(nullptr);
            report.ScreenState(0, m_text);
        } else if (id != reportedId) {
            reportedId = id;
            report.ScreenState(id, m_text);
        } else if (id == m_layout.TextScreen) {
            report.ScreenState(id, m_text); // its text may have changed
        }
        if (m_layout.Volume == k5::EVolumeTest::ShownAfter)
            report.VolumeShown(IsVolumeShown(screen));
    }

    void RecognizeFlags(const BYTE* screen, int storedFlag, int& reportedId, IK5ScreenReport& report)
    {
        const bool ray = m_layout.Form == k5::ESignatureForm::Ray;
        const auto* row = FindRow(
            m_data.Screens, Signature(screen, m_layout.MainA), ray ? 0 : Signature(screen, m_layout.MainB), !ray);
        int id = row ? row->Id : 0;
        if (ray && id != 0 && IsAudioSetupScreen(screen))
            id = m_layout.AudioSetupId;
        int subFlag = 0;
        if (!ray && FindRow(m_data.SubScreens, Signature(screen, m_layout.ExtraA), Signature(screen, m_layout.ExtraB)))
            subFlag = 1;
        const int iconFlag = ray && IsMuteIconShown(screen) ? 1 : 0;
        SetText(nullptr);
        if (storedFlag == 1) {
            reportedId = 0;
            report.ScreenStateFlags(0, 0, 0, m_text);
            return;
        }
        if (id != reportedId)
            reportedId = id;
        else if (subFlag != m_lastSubFlag)
            m_lastSubFlag = subFlag;
        else if (iconFlag != m_lastIconFlag)
            m_lastIconFlag = iconFlag;
        else
            return;
        report.ScreenStateFlags(reportedId, subFlag, iconFlag, m_text);
    }

    k5::SignatureLayout m_layout;
    k5::SignatureData m_data;
    WCHAR m_text[kTextUnits] {};
    int m_lastSubFlag { 0 };
    int m_lastIconFlag { 0 };
};
