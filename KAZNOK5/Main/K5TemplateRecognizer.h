// Screen recognition by templates (the builds ETemplateBuild names, each
// profile's kTemplateBuild): exact byte
// comparisons at fixed places of the 144 x 32-byte bit screen.
//
//   OnScreenData(n):  n > 0: DetectScreenChange (first match ends it)
//                     Alpheon: DetectTitleText (also for n == 0)
//                     screen id from G1 at rows 40 or 47 -> state 2
//                     report the state when it changed
//
//   chain Alpheon    climate, title change (unless radio contents), volume,
//                    mode scan (13 tests, last match wins), mute on, mute
//                    off, TEL, radio tune, check line, USB; each traced
//   chain Lacetti    climate and title (two forms each), volume, mode scan
//                    (7 tests, latched), mute on/off, TEL, radio tune
//                    (state without latch), check line, USB, the top-left
//                    and lower icons (latched); no traces
//
// A volume popup calls OnScreenEvent and lets the chain go on ("Volume
// Change" is never written). Latches are library-wide: once set, their
// test changes the state no more while the library is loaded. Runs on the
// serial thread under the library's delivery lock; allocates nothing.
#pragma once

#include "CECommonFiles/Trace/PrintTrace.h"
#include "KAZNOK5/Main/K5ScreenReport.h"
#include "KAZNOK5/Main/K5ScreenTypes.h"

#include <span>

namespace k5 {

// The templates by their place in the chain; an incomplete one never matches.
struct TemplateSet {
    std::span<const BYTE> G1; // 12 x 3
    std::span<const BYTE> G2; // 8 x 3
    std::span<const BYTE> G3; // 8 x 3
    Template Mode[13];
    Template Title[3];
    Template MuteOn;
    Template MuteOff;
    Template Tel;
    Template MuteCheckLine;
    Template UsbA;
    Template UsbB;
    Template RadioContents;
    Template TopLeftIcon; // Lacetti
    Template LowerIcon[2]; // Lacetti
};

// The Lacetti build's once-per-load latches.
struct TemplateLatches {
    bool Scan[7] {};
    bool TopLeftIcon { false };
    bool LowerIcon[2] {};
};

enum class ETemplateBuild { Alpheon, Lacetti };

}

class CTemplateRecognizer {
public:
    static constexpr int kScreenBytes = k5::kTemplateRows * k5::kTemplateColumns;

    CTemplateRecognizer(k5::ETemplateBuild build, const k5::TemplateSet& templates, k5::TemplateLatches& latches)
        : m_build(build)
        , m_t(templates)
        , m_latches(latches)
    {
    }

    // Before the host's OnScreenData. `screen` is the record's whole screen
    // buffer (old bytes past n included); shorter than 144 x 32 reads nothing.
    void OnScreenData(std::span<const BYTE> screen, int n, bool tableRegistered, IK5ScreenReport& report)
    {
        m_report = &report;
        const bool whole = screen.size() >= static_cast<std::size_t>(kScreenBytes);
        const BYTE* s = whole ? screen.data() : nullptr;
        if (m_build == k5::ETemplateBuild::Alpheon) {
            if (n > 0 && s)
                DetectScreenChange(s, tableRegistered);
            if (s)
                DetectTitleText(s);
            UpdateScreenId(s ? DetectScreenId(s, true) : 0);
        } else if (n > 0 && s) {
            DetectScreenChange(s, tableRegistered);
            UpdateScreenId(DetectScreenId(s, false));
        }
        if (m_state != m_lastReported) {
            m_lastReported = m_state;
            Report();
        }
        m_report = nullptr;
    }

    // The module's status reset (first flag 1): state 0, reported at once;
    // Lacetti only when the state was not 0 already.
    void StatusReset(IK5ScreenReport& report)
    {
        if (m_build == k5::ETemplateBuild::Lacetti && m_state == 0)
            return;
        m_state = 0;
        report.ScreenStateA(m_state, kEmptyText, m_screenId);
    }
    // The Lacetti build's resend request.
    void SetState(int state) { m_state = state; }

    int State() const { return m_state; }
    int LastReportedState() const { return m_lastReported; }
    int ScreenId() const { return m_screenId; }

private:
    static constexpr WCHAR kEmptyText[1] = { 0 };
    static constexpr int kColumns = k5::kTemplateColumns;

public:
    // The template's bytes at its place (an incomplete one: never).
    static bool Found(const BYTE* s, const k5::Template& t)
    {
        if (!t.Complete())
            return false; // rows not gathered yet
        for (int i = 0; i < t.Rows; ++i) {
            const BYTE* row = s + (t.Row + i) * kColumns + t.Column;
            for (int j = 0; j < t.Columns; ++j) {
                if (row[j] != t.Bytes[static_cast<std::size_t>(i * t.Columns + j)])
                    return false;
            }
        }
        return true;
    }

private:
    static bool Glyph(const BYTE* s, std::span<const BYTE> glyph, int rows, int row, int column)
    {
        return Found(s, k5::Template { row, column, rows, 3, glyph });
    }
    static bool All(const BYTE* s, int row, int first, int last, BYTE value)
    {
        for (int k = first; k <= last; ++k) {
            if (s[row * kColumns + k] != value)
                return false;
        }
        return true;
    }
    static BYTE At(const BYTE* s, int row, int column) { return s[row * kColumns + column]; }

    void Report() { m_report->ScreenStateA(m_state, kEmptyText, m_screenId); }
    void Event() { m_report->ScreenEvent(); }
    void Trace(const char16_t* text)
    {
        if (m_build == k5::ETemplateBuild::Alpheon)
            PrintTrace<kPrintTraceBufferK5>(u"%s", text);
    }
    // A latched change: once per load, and only to a new state.
    void Latched(bool& latch, int state)
    {
        if (m_state == state || latch)
            return;
        m_lastReported = m_state;
        m_state = state;
        latch = true;
    }

    bool EventTest(const BYTE* s, const k5::Template& t)
    {
        if (!Found(s, t))
            return false;
        Event();
        return true;
    }

    void DetectScreenChange(const BYTE* s, bool tableRegistered)
    {
        if (m_build == k5::ETemplateBuild::Alpheon)
            DetectScreenChangeAlpheon(s);
        else
            DetectScreenChangeLacetti(s, tableRegistered);
    }

    void DetectScreenChangeAlpheon(const BYTE* s)
    {
        struct Step {
            bool (CTemplateRecognizer::*test)(const BYTE*);
            const char16_t* trace;
        };
        static constexpr Step kChain[] = {
            { &CTemplateRecognizer::DetectClimateData, u"AHU Data\r\n" },
            { &CTemplateRecognizer::DetectTitleChange, u"CD Title Change or radio tune\r\n" },
            { &CTemplateRecognizer::DetectVolumeChange, u"Volume Change\r\n" },
            { &CTemplateRecognizer::ScanScreenMode, nullptr },
            { &CTemplateRecognizer::DetectMuteOn, u"Mute on\r\n" },
            { &CTemplateRecognizer::DetectMuteOff, u"Mute off\r\n" },
            { &CTemplateRecognizer::DetectTelScreen, u"TEL\r\n" },
            { &CTemplateRecognizer::DetectRadioTune, u"Radio Tune\r\n" },
            { &CTemplateRecognizer::DetectMuteOnCheckLine, u"Check Mute On For Checking Line\r\n" },
            { &CTemplateRecognizer::DetectUsbOperation, u"USB operation.\r\n" },
        };
        for (const Step& step : kChain) {
            if ((this->*step.test)(s)) {
                if (step.trace)
                    Trace(step.trace);
                return;
            }
        }
    }

    void DetectScreenChangeLacetti(const BYTE* s, bool tableRegistered)
    {
        using Test = bool (CTemplateRecognizer::*)(const BYTE*);
        static constexpr Test kChain[] = {
            &CTemplateRecognizer::DetectClimateFirstForm,
            &CTemplateRecognizer::DetectClimateSecondForm,
            &CTemplateRecognizer::DetectTitleFirstForm,
            &CTemplateRecognizer::DetectTitleSecondForm,
            &CTemplateRecognizer::DetectVolumeChange,
            &CTemplateRecognizer::ScanScreenMode,
            &CTemplateRecognizer::DetectMuteOn,
            &CTemplateRecognizer::DetectMuteOff,
            &CTemplateRecognizer::DetectTelScreen,
            &CTemplateRecognizer::DetectRadioTune,
            &CTemplateRecognizer::DetectMuteOnCheckLine,
            &CTemplateRecognizer::DetectUsbOperation,
        };
        for (Test test : kChain) {
            if ((this->*test)(s))
                return;
        }
        // The icons change the state only for a host that listens.
        if (DetectTopLeftIcon(s)) {
            if (tableRegistered)
                Latched(m_latches.TopLeftIcon, 1);
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (Found(s, m_t.LowerIcon[i])) {
                if (tableRegistered)
                    Latched(m_latches.LowerIcon[i], i == 0 ? 6 : 5);
                return;
            }
        }
    }

    void DetectTitleText(const BYTE* s)
    {
        for (const k5::Template& title : m_t.Title) {
            if (EventTest(s, title))
                return;
        }
    }

    int DetectScreenId(const BYTE* s, bool withEvent)
    {
        if (Glyph(s, m_t.G1, 12, 40, 1)) {
            if (withEvent)
                Event();
            return 1;
        }
        return Glyph(s, m_t.G1, 12, 47, 1) ? 1 : 0;
    }

    void UpdateScreenId(int id)
    {
        if (id == m_screenId)
            return;
        m_screenId = id;
        if (id == 1)
            m_state = 2;
        Report();
    }

    // Row 2 bytes 1-30 ff and row 3 starting 20 00: the climate and title
    // screens' frame.
    static bool TopFrame(const BYTE* s) { return All(s, 2, 1, 30, 0xFF) && At(s, 3, 0) == 0x20 && At(s, 3, 1) == 0x00; }

    bool DetectClimateData(const BYTE* s)
    {
        if (!(TopFrame(s) && At(s, 2, 0) != 0x3F && At(s, 2, 31) != 0xE0 && At(s, 4, 0) == 0x20
                && At(s, 4, 11) == 0x80))
            return false;
        m_report->ClimateScreen();
        return true;
    }
    bool IsRadioContentsUpdate(const BYTE* s) const { return Found(s, m_t.RadioContents); }
    bool DetectTitleChange(const BYTE* s)
    {
        if (!TopFrame(s))
            return false;
        if (IsRadioContentsUpdate(s)) {
            Trace(u"Radio contents update.\r\n");
            return false;
        }
        Event();
        return true;
    }
    bool DetectVolumeChange(const BYTE* s)
    {
        if (At(s, 44, 8) == 0x3F && All(s, 44, 9, 23, 0xFF) && At(s, 45, 8) == 0x3F && At(s, 45, 23) == 0x01)
            Event();
        return false; // the chain goes on
    }

    static bool FirstTopForm(const BYTE* s) { return All(s, 1, 0, 30, 0xFF) && At(s, 1, 31) == 0xF8; }
    static bool SecondTopForm(const BYTE* s)
    {
        return All(s, 2, 1, 30, 0xFF) && At(s, 2, 0) == 0x3F && At(s, 2, 31) == 0xE0;
    }
    bool DetectClimateFirstForm(const BYTE* s)
    {
        if (!(FirstTopForm(s) && At(s, 2, 0) == 0x80 && At(s, 2, 31) == 0x08 && At(s, 3, 11) == 0x80))
            return false;
        m_report->ClimateScreen();
        return true;
    }
    bool DetectClimateSecondForm(const BYTE* s)
    {
        if (!(SecondTopForm(s) && At(s, 3, 0) == 0x20 && At(s, 3, 31) == 0x20 && At(s, 4, 11) == 0x80
                && At(s, 4, 20) == 0x02))
            return false;
        m_report->ClimateScreen();
        return true;
    }
    bool DetectTitleFirstForm(const BYTE* s)
    {
        if (!(FirstTopForm(s) && At(s, 2, 0) == 0x80))
            return false;
        Event();
        return true;
    }
    bool DetectTitleSecondForm(const BYTE* s)
    {
        if (!SecondTopForm(s))
            return false;
        Event();
        return true;
    }

    // Alpheon: 13 tests, the last match wins, tests 1-8 make the match.
    // Lacetti: 7 of them, each with its own effect first.
    bool ScanScreenMode(const BYTE* s)
    {
        const int remembered = m_state;
        bool matched = false;
        if (m_build == k5::ETemplateBuild::Alpheon) {
            static constexpr int kState[13] = { 3, 4, 1, 1, 2, 5, 6, 7, 1, 1, 3, 4, 2 };
            static constexpr bool kEvent[13] = { true, true, false, false, true, false, false, true };
            for (int i = 0; i < 13; ++i) {
                if (!Found(s, m_t.Mode[i]))
                    continue;
                m_state = kState[i];
                if (kEvent[i])
                    Event();
                matched = matched || i < 8;
            }
        } else {
            struct ScanTest {
                int mode; // index into Mode
                int state;
                bool event;
                int latch; // -1: none
            };
            static constexpr ScanTest kScan[7] = { { 0, 3, true, 0 }, { 1, 4, true, 1 }, { 2, 1, false, 2 },
                { 4, 2, true, -1 }, { 5, 5, false, 4 }, { 6, 6, false, 5 }, { 7, 7, true, 6 } };
            for (const ScanTest& t : kScan) {
                if (!Found(s, m_t.Mode[t.mode]))
                    continue;
                if (t.event)
                    Event();
                if (t.latch >= 0)
                    Latched(m_latches.Scan[t.latch], t.state);
                m_state = t.state;
                matched = true;
            }
        }
        if (!matched)
            return false;
        if (m_state != remembered)
            Report();
        Event();
        return true;
    }
    bool DetectScreenMode2(const BYTE* s) const { return Found(s, m_t.Mode[4]); }

    bool DetectMuteOn(const BYTE* s) { return EventTest(s, m_t.MuteOn); }
    bool DetectMuteOff(const BYTE* s) { return EventTest(s, m_t.MuteOff); }
    bool DetectTelScreen(const BYTE* s) { return EventTest(s, m_t.Tel); }
    bool DetectMuteOnCheckLine(const BYTE* s) { return EventTest(s, m_t.MuteCheckLine); }
    bool DetectUsbOperation(const BYTE* s) { return EventTest(s, m_t.UsbA) || EventTest(s, m_t.UsbB); }
    bool DetectTopLeftIcon(const BYTE* s) const { return Found(s, m_t.TopLeftIcon); }

    // Four sub-tests, all run; Lacetti sets the state from the glyph alone.
    bool DetectRadioTune(const BYTE* s)
    {
        struct SubTest {
            bool g2;
            int row;
        };
        static constexpr SubTest kSubTests[4] = { { true, 53 }, { false, 53 }, { true, 58 }, { false, 58 } };
        bool any = false;
        for (const SubTest& t : kSubTests) {
            if (!Glyph(s, t.g2 ? m_t.G2 : m_t.G3, 8, t.row, 1))
                continue;
            if (m_build == k5::ETemplateBuild::Lacetti) {
                const int state = t.g2 ? 3 : 4;
                if (m_state != state) {
                    m_lastReported = m_state;
                    m_state = state;
                }
            }
            if (!All(s, 58, 26, 30, 0x00))
                continue;
            Event();
            any = true;
        }
        if (any)
            Event();
        return any;
    }

    k5::ETemplateBuild m_build;
    k5::TemplateSet m_t;
    k5::TemplateLatches& m_latches;
    IK5ScreenReport* m_report { nullptr };
    int m_state { -1 };
    int m_lastReported { -1 };
    int m_screenId { 0 };
};
