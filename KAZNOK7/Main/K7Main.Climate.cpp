// Listener operations 17 to 24: the picture and the climate unit's state
// into their exported records.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "platform/Sync.h"
#include "platform/Trace.h"

#include <cstring>

namespace {

// StatusBits as the 0x132 decoder keeps them (FanSpeed has its own field).
constexpr int kStatusAirIntake = 0; // b1 & 4
// The masked bits stay at their place in the byte and are not shifted down. The tests in
// `OnAHUStatusChanged` therefore compare with values such as 0x0D and 0x10, not with 1.
constexpr int kStatusAC = 1; // b2 & 0x0F
constexpr int kStatusClimate = 2; // b3 & 0xF0
constexpr int kStatusDual = 3; // b3.0
constexpr int kStatusAuto = 4; // b1.0
constexpr int kStatusAirClean = 5; // b5 & 0x30

}

template <class Profile>
int CK7Main<Profile>::OnPictureCleared()
{
    // Only tells the host. `hostPicture` is left alone, so a host that kept its address still
    // finds the last complete picture there.
    Call(&K7CallbackTable::OnPictureClear, 1);
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnPictureComplete(const PictureInfo* picture)
{
    // Reports a null picture in debug builds. The test below covers the other builds: it returns 1
    // as usual, without calling the host or changing the record.
    DEBUGCHK(picture != nullptr);
    if (!picture)
        return 1;
    // A separate record from the decoders' own `picture`, so the pixels the host sees change only
    // when a picture is complete, not while one is being received.
    PictureInfo& record = m_library.hostPicture;
    // The time of this hand-over, not the tick count held in the source picture.
    record.TickCount = GetTickCount();
    record.PictureKind = picture->PictureKind;
    // The size comes from the destination, which works only while `Pixels` is an array inside the
    // struct; for a pointer it would copy just the pointer.
    std::memcpy(record.Pixels, picture->Pixels, sizeof record.Pixels);
    Call(&K7CallbackTable::OnPictureInfo, 1, static_cast<const PictureInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUSetTempChanged(const ClimateInfo* climate)
{
    AHUSetTempInfo& record = m_library.ahuSetTemp;
    record.LeftSetTemperature = climate->LeftSetTemperature;
    record.RightSetTemperature = climate->RightSetTemperature;
    record.SetTemperatureFlag = climate->OutsideTemperatureFlag != 0 ? 1 : 0;
    Call(&K7CallbackTable::OnAHUSetTempInfo, 1, static_cast<const AHUSetTempInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUStatusChanged(const ClimateInfo* climate)
{
    AHUStatusInfo& record = m_library.ahuStatus;
    const int flow = climate->AirFlowMode;
    // Modes 1 to 6 pass through; 0, 7 or a negative value give 0.
    record.AirFlowMode = flow >= 1 && flow <= 6 ? flow : 0;
    // Bit 2 alone decides: set gives 2, clear gives 1. The result is never 0.
    record.AirIntake = (climate->StatusBits[kStatusAirIntake] & 4) ? 2 : 1;
    // The whole low nibble has to be 0x0D; a value that shares only some of its bits, such as
    // 0x05, counts as off.
    record.ACOn = (climate->StatusBits[kStatusAC] & 0x0F) == 0x0D ? 1 : 0;
    // Compares the whole high nibble, so 0x10 is on but 0x30 is off, although both have bit 4 set.
    record.ClimateOn = (climate->StatusBits[kStatusClimate] & 0xF0) == 0x10 ? 1 : 0;
    record.DualOn = climate->StatusBits[kStatusDual];
    record.FanSpeed = climate->FanSpeed;
    record.AutoOn = climate->StatusBits[kStatusAuto];
    const int clean = climate->StatusBits[kStatusAirClean] & 0x30;
    // The two bits give three results: 0x10 becomes 1, 0x20 becomes 2, and both bits clear or both
    // set (0x30) become 0.
    record.AirClean = clean == 0x10 ? 1 : clean == 0x20 ? 2 : 0;
    // Comes from a field of its own, not from `StatusBits`.
    record.StatusFlag = climate->Can134Flag;
    Call(&K7CallbackTable::OnAHUStatusInfo, 1, static_cast<const AHUStatusInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUCurrentTimeChanged(const ClimateInfo* climate)
{
    // The values are copied as decoded, without a range check or conversion.
    AHUCurrentTime& record = m_library.ahuTime;
    record.ClockByte2 = climate->ClockByte2;
    record.ClockByte3 = climate->ClockByte3;
    record.ClockByte4 = climate->ClockByte4;
    record.ClockHour = climate->ClockHour;
    record.ClockMinute = climate->ClockMinute;
    record.ClockPeriod = climate->ClockPeriod;
    record.ClockNibble5 = climate->ClockNibble5;
    Call(&K7CallbackTable::OnAHUCurrentTime, 1, GetAHUCurrentTime());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUExternaltempChanged(const ClimateInfo* climate)
{
    AHUExternaltempInfo& record = m_library.ahuExternalTemp;
    record.OutsideTemperature = climate->OutsideTemperature;
    // `OnAHUSetTempChanged` reads the same flag for its record, so changing how it is decoded
    // affects both callbacks.
    record.OutsideTemperatureValid = climate->OutsideTemperatureFlag != 0 ? 1 : 0;
    Call(&K7CallbackTable::OnAHUExternaltempInfo, 1, GetAHUExternaltempInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUShowRequested()
{
    // Carries no record: the call itself is the whole message.
    Call(&K7CallbackTable::OnAHUShowRequest, 1);
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnAHUModeChanged(const ClimateInfo* climate)
{
    AHUModeInfo& record = m_library.ahuMode;
    // Modes 2 to 4 move down by one. Everything else, including mode 1, is reported as 0, so 1 and
    // 2 stay distinct.
    switch (climate->DisplayMode) {
    case 2:
        record.AHUDisplayMode = 1;
        break;
    case 3:
        record.AHUDisplayMode = 2;
        break;
    case 4:
        record.AHUDisplayMode = 3;
        break;
    default:
        record.AHUDisplayMode = 0;
        break;
    }
    // Inverted: exactly 1 gives 0, and any other value gives 1.
    record.AHUDisplayModeFlag = climate->DisplayModeFlag == 1 ? 0 : 1;
    Call(&K7CallbackTable::OnAHUModeInfo, 1, static_cast<const AHUModeInfo*>(&record));
    return 1;
}

// Must name every operation defined in this file, so that code calling them from elsewhere can
// link.
#define K7_CLIMATE_OPERATIONS(P)                                                                                       \
    template int CK7Main<P>::OnPictureCleared();                                                                       \
    template int CK7Main<P>::OnPictureComplete(const PictureInfo*);                                                    \
    template int CK7Main<P>::OnAHUSetTempChanged(const ClimateInfo*);                                                  \
    template int CK7Main<P>::OnAHUStatusChanged(const ClimateInfo*);                                                   \
    template int CK7Main<P>::OnAHUCurrentTimeChanged(const ClimateInfo*);                                              \
    template int CK7Main<P>::OnAHUExternaltempChanged(const ClimateInfo*);                                             \
    template int CK7Main<P>::OnAHUShowRequested();                                                                     \
    template int CK7Main<P>::OnAHUModeChanged(const ClimateInfo*);

K7_CLIMATE_OPERATIONS(VELKA_BRIDGE_PROFILE)
