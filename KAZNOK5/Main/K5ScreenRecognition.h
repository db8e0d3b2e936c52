// The main object's screen recogniser, reporting to the host's entries:
// layout B by the profile's signature layout and tables, layout A by its
// templates.
//
//   CLCTMain::OnScreenData --> RecognizeScreen --> OnScreenState, OnVolumeShown
//                          --> the host's OnScreenData
//   layout A               --> the template chain --> OnScreenState,
//                              OnClimateScreen, OnScreenEvent
#pragma once

#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "KAZNOK5/Main/K5HostReport.h"
#include "KAZNOK5/Main/Screens/K5ScreenData.h"

#include <type_traits>

template <class Profile>
class CK5ScreenRecognition {
    static constexpr k5::SignatureLayout kLayout = Profile::kSignatureLayout;
    static_assert(kLayout.Form != k5::ESignatureForm::None, "a signature build");
    static_assert(kLayout.L * kLayout.Lines <= Profile::Limits::kDecodedMax, "the regions lie in the decoded screen");

public:
    // On the serial thread, with the screen record (null: nothing to see).
    template <class Binding>
    void RecognizeScreen(
        const typename Profile::Screen* record, int storedFlag, int& reportedId, const Binding& callbacks)
    {
        static_assert(sizeof record->Screen >= static_cast<std::size_t>(kLayout.L * kLayout.Lines));
        if (!record)
            return;
        HostReport<Binding> report(callbacks);
        m_recognizer.RecognizeScreen(record->Screen, storedFlag, reportedId, report);
    }

private:
    template <class Binding, class Table = typename k5::TableOf<Binding>::Type>
    class HostReport final : public CK5HostReport<Binding> {
    public:
        using CK5HostReport<Binding>::CK5HostReport;
        void ScreenState(int screenId, const WCHAR* text) override
        {
            if constexpr (std::is_invocable_v<decltype(Table::OnScreenState), void*, int, const WCHAR*>)
                this->m_callbacks.Call(&Table::OnScreenState, 1, screenId, text);
        }
        void ScreenStateFlags([[maybe_unused]] int screenId, [[maybe_unused]] int subFlag,
            [[maybe_unused]] int iconFlag, [[maybe_unused]] const WCHAR* text) override
        {
            if constexpr (std::is_invocable_v<decltype(Table::OnScreenState), void*, int, int, int, const WCHAR*>)
                this->m_callbacks.Call(&Table::OnScreenState, 1, screenId, subFlag, iconFlag, text);
        }
        void VolumeShown(int shown) override { this->m_callbacks.Call(&Table::OnVolumeShown, 1, shown); }
    };

    CSignatureRecognizer m_recognizer { kLayout, Profile::kScreens.Signatures };
};

// Layout A: the template recogniser with the library's latches (made on
// first use, kept while the library is loaded). Serial thread only.
template <class Profile>
class CK5TemplateRecognition {
public:
    // Before the host's OnScreenData, with the screen record (null: nothing).
    template <class Binding>
    void OnScreenData(const typename Profile::Screen* record, const Binding& callbacks)
    {
        if (!record)
            return;
        HostReport<Binding> report(callbacks);
        m_recognizer.OnScreenData(record->Screen, record->ScreenLength, callbacks.Registered(), report);
    }
    // The module's status reset (its first flag 1).
    template <class Binding>
    void StatusReset(const Binding& callbacks)
    {
        HostReport<Binding> report(callbacks);
        m_recognizer.StatusReset(report);
    }
    // The Lacetti build's resend request sets the state to 0 without a report.
    void ResendRequested()
    {
        if constexpr (Profile::kTemplateBuild == k5::ETemplateBuild::Lacetti)
            m_recognizer.SetState(0);
    }
    const CTemplateRecognizer& Recognizer() const { return m_recognizer; }

private:
    static k5::TemplateLatches& Latches()
    {
        static k5::TemplateLatches s_latches;
        return s_latches;
    }

    template <class Binding, class Table = typename k5::TableOf<Binding>::Type>
    class HostReport final : public CK5HostReport<Binding> {
    public:
        using CK5HostReport<Binding>::CK5HostReport;
        void ScreenStateA(int state, const WCHAR* text, int screenId) override
        {
            this->m_callbacks.Call(&Table::OnScreenState, 1, state, text, screenId);
        }
        void ClimateScreen() override { this->m_callbacks.Call(&Table::OnClimateScreen, 1); }
        void ScreenEvent() override { this->m_callbacks.Call(&Table::OnScreenEvent, 1); }
    };

    CTemplateRecognizer m_recognizer { Profile::kTemplateBuild, Profile::kScreens.Templates, Latches() };
};
