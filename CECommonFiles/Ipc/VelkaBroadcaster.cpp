/*
 * Sends the unit's notices by two routes: registered messages go through Post to all top-level
 * windows without waiting, while the display-change notice is sent to one window and waits for its
 * answer. The methods differ mainly in how they map a state to the two message parameters. No
 * members are kept, so calls need no order among themselves.
 */
#include "CECommonFiles/Ipc/VelkaBroadcaster.h"

#include "CECommonFiles/App/CallObserver.h"
#include "CECommonFiles/Ipc/RegisteredMessages.h"
#include "platform/Trace.h"

void CVelkaBroadcaster::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Nobody is waited for; a failed post is traced by the window system.
    PostMessageW(HWND_BROADCAST, message, wParam, lParam);
}

void CVelkaBroadcaster::BroadcastPopup(WPARAM wParam, LPARAM lParam) const { Post(WM_VELKA_POPUP, wParam, lParam); }
void CVelkaBroadcaster::BroadcastLcdOnOff(int state) const
{
    // The observer gets the state as passed in, before it is reduced to 1 or 0 for the post.
    NoteCall("BroadcastLcdOnOff", state);
    Post(WM_VELKA_LCDONOFF, state == 1 ? 1 : 0, 0);
}
void CVelkaBroadcaster::BroadcastSpeakerOn() const
{
    NoteCall("BroadcastSpeakerOn");
    Trace("SPK On ------\r\n");
    Post(WM_VELKA_SPKONOFF, 1, 0);
}
void CVelkaBroadcaster::BroadcastSpeakerOff() const
{
    NoteCall("BroadcastSpeakerOff");
    Trace("SPK Off ------\r\n");
    Post(WM_VELKA_SPKONOFF, 0, 0);
}
void CVelkaBroadcaster::BroadcastIllumination(int state) const
{
    NoteCall("BroadcastIllumination", state);
    // The raw state travels along in lParam: state 2 posts 0 and 2, state 1 posts 255 and 1.
    Post(WM_VELKA_ILLUMINATION, state == 1 ? 255 : 0, state);
}
void CVelkaBroadcaster::BroadcastAuxOnOff(int state) const
{
    NoteCall("BroadcastAuxOnOff", state);
    // Unlike the LCD state, this one is passed on without being reduced to 1 or 0.
    Post(WM_VELKA_AUXONOFF, static_cast<WPARAM>(state), 0);
}
void CVelkaBroadcaster::BroadcastVolumeUp() const { Post(VELKA_HR_VOLUP, 0, 0); }
void CVelkaBroadcaster::BroadcastVolumeDown() const { Post(VELKA_HR_VOLDOWN, 0, 0); }
void CVelkaBroadcaster::BroadcastSeekUp() const { Post(VELKA_HR_SEEKUP, 0, 0); }
void CVelkaBroadcaster::BroadcastSeekDown() const { Post(VELKA_HR_SEEKDOWN, 0, 0); }
// The seven key methods share one message, and receivers tell them apart by the code in wParam.
void CVelkaBroadcaster::BroadcastAdoAuxKey1() const { Post(VELKA_HR_NRW_ADOAUXKEY, 1, 0); }
void CVelkaBroadcaster::BroadcastAdoAuxKey2() const { Post(VELKA_HR_NRW_ADOAUXKEY, 2, 0); }
void CVelkaBroadcaster::BroadcastAdoAuxKey3() const { Post(VELKA_HR_NRW_ADOAUXKEY, 3, 0); }
void CVelkaBroadcaster::BroadcastAdoAuxKey4() const { Post(VELKA_HR_NRW_ADOAUXKEY, 4, 0); }
void CVelkaBroadcaster::BroadcastAdoAuxKey12() const { Post(VELKA_HR_NRW_ADOAUXKEY, 12, 0); }
void CVelkaBroadcaster::BroadcastAdoAuxKey14() const { Post(VELKA_HR_NRW_ADOAUXKEY, 14, 0); }
void CVelkaBroadcaster::BroadcastAdoAuxKey13() const { Post(VELKA_HR_NRW_ADOAUXKEY, 13, 0); }

void CVelkaBroadcaster::SendDisplayChanged(int count) const
{
    for (int i = 0; i < count; ++i) {
        // Looked up again for each notice, so the loop ends once the window has gone. A count of 0
        // or less sends nothing.
        HWND navi = FindWindowW(nullptr, kNaviWindowTitle);
        if (!navi)
            return;
        COPYDATASTRUCT notice;
        notice.dwData = NAVI_COPYDATA_DISPLAY_CHANGED;
        notice.cbData = 0;
        notice.lpData = nullptr;
        // SendMessageW returns only after the receiver has handled the message, so the notice can
        // live on the stack.
        SendMessageW(navi, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&notice));
    }
}
