// What a program tells the unit's other programs: registered messages posted
// to every top-level window (never waited for), and the display-change
// notice sent to the navigation program's window "RuDu".
//
//   WM_VELKA_POPUP          as the caller gives them
//   WM_VELKA_LCDONOFF       1 when the state is 1, else 0; 0
//   WM_VELKA_SPKONOFF       1 on, 0 off; 0          (traced "SPK On/Off")
//   WM_VELKA_ILLUMINATION   255 when the state is 1, else 0; the state
//   WM_VELKA_AUXONOFF       the state; 0
//   VELKA_HR_VOLUP/VOLDOWN/SEEKUP/SEEKDOWN   0; 0
//   VELKA_HR_NRW_ADOAUXKEY  the key code 1, 2, 3, 4, 12, 13 or 14; 0
//   WM_COPYDATA to "RuDu"   wParam 0, dwData 1325, no data
//
// It holds no state and calls nothing of its owner, so the display state and
// the handlers of incoming messages can both use it from any thread. Send
// the notice with no lock held: the navigation program may take its time.
#pragma once

#include "platform/window/Window.h"

// The display-change notice to the navigation program's window.
inline constexpr const char16_t* kNaviWindowTitle = u"RuDu";
inline constexpr ULONG_PTR NAVI_COPYDATA_DISPLAY_CHANGED = 1325;

// The broadcasts that follow a record (LCD, speaker, illumination, AUX) are
// reported to the tests' call observer (CallObserver.h) as they are entered.
class CVelkaBroadcaster {
public:
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    void BroadcastPopup(WPARAM wParam, LPARAM lParam) const;
    void BroadcastLcdOnOff(int state) const;
    void BroadcastSpeakerOn() const;
    void BroadcastSpeakerOff() const;
    void BroadcastIllumination(int state) const;
    void BroadcastAuxOnOff(int state) const;
    void BroadcastVolumeUp() const;
    void BroadcastVolumeDown() const;
    void BroadcastSeekUp() const;
    void BroadcastSeekDown() const;
    void BroadcastAdoAuxKey1() const;
    void BroadcastAdoAuxKey2() const;
    void BroadcastAdoAuxKey3() const;
    void BroadcastAdoAuxKey4() const;
    void BroadcastAdoAuxKey12() const;
    void BroadcastAdoAuxKey14() const;
    void BroadcastAdoAuxKey13() const;

    // `count` notices, one after another, while the window is there.
    void SendDisplayChanged(int count = 1) const;
};
