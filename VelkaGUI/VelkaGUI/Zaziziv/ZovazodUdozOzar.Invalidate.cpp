// The invalidators the dialog's listener methods call: each marks its
// rectangles, in a fixed order, and nothing before Init.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"

// Climate screen.
BOOL CZovazodUdozOzar::InvalidateLeftTemp()
{
    // Sprite and number have separate rectangles. Both must be marked, or a temperature change
    // could repaint one and leave the other stale.
    Invalidate(g_rcLeftTempSprite);
    Invalidate(g_rcLeftTempText);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateRightTemp()
{
    Invalidate(g_rcRightTempSprite);
    Invalidate(g_rcRightTempText);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateFanSpeed()
{
    Invalidate(g_rcFanSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateOutsideTemp()
{
    Invalidate(g_rcOutsideTempBack);
    Invalidate(g_rcOutsideTempText);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAirDirection()
{
    Invalidate(g_rcAirDirectionSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAutoAC()
{
    Invalidate(g_rcAutoACSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAHU()
{
    // Builds the full refresh from the single invalidators, so a rectangle added to one of them is
    // covered here too. The return values are ignored because each of them returns TRUE.
    InvalidateLeftTemp();
    InvalidateFanSpeed();
    InvalidateOutsideTemp();
    InvalidateAirDirection();
    InvalidateAutoAC();
    InvalidateRightTemp();
    return TRUE;
}

// Climate bar.
BOOL CZovazodUdozOzar::InvalidateAHUBarLeftTemp()
{
    // The bar has its own set of rectangles; marking the climate screen's set does not refresh it.
    Invalidate(g_rcAHUBarLeftTempSprite);
    Invalidate(g_rcAHUBarLeftTempText);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAHUBarRightTemp()
{
    Invalidate(g_rcAHUBarRightTempSprite);
    Invalidate(g_rcAHUBarRightTempText);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAHUBarFanSpeed()
{
    Invalidate(g_rcAHUBarFanSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAHUBarOutsideTemp()
{
    Invalidate(g_rcAHUBarOutsideTempBack);
    Invalidate(g_rcAHUBarOutsideTempText);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAHUBarAirDirection()
{
    Invalidate(g_rcAHUBarAirDirectionSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAHUBarAutoAC()
{
    Invalidate(g_rcAHUBarAutoACSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateAHUBar()
{
    InvalidateAHUBarLeftTemp();
    InvalidateAHUBarFanSpeed();
    InvalidateAHUBarOutsideTemp();
    InvalidateAHUBarAirDirection();
    InvalidateAHUBarAutoAC();
    InvalidateAHUBarRightTemp();
    return TRUE;
}

// Phone screens.
BOOL CZovazodUdozOzar::InvalidatePhoneMenuButtons()
{
    // Takes the whole table, so the Return button at index 2 is marked along with the two menu
    // buttons.
    InvalidateEach(g_rcPhoneMenuButtons);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePIN()
{
    // This is the rectangle where DrawPhoneRegistration writes PhoneTexts[0]; the panel around it
    // is not marked.
    Invalidate(g_rcPhonePIN);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePhoneList()
{
    // Covers the five entries and Return at index 5. Moving the cursor recolours two entries, the
    // one left and the one reached.
    InvalidateEach(g_rcPhoneListItems);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePhoneActionButtons()
{
    InvalidateEach(g_rcPhoneEntryButtons);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePhoneText()
{
    Invalidate(g_rcPhoneTextArea);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePhoneEntryMarks()
{
    // DrawPhoneEntry checks at most one box, so a state change has to clear the old box as well as
    // fill the new one. Marking the whole table does both.
    InvalidateEach(g_rcPhoneEntryMarks);
    return TRUE;
}

// Audio area.
BOOL CZovazodUdozOzar::InvalidateKeypadArea()
{
    Invalidate(g_rcKeypadArea);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateRadioBand()
{
    // The band has no rectangle of its own here: it shows through the unit, " KHz" or " MHz",
    // which DrawRadio joins to the frequency text. The source title also depends on the band and
    // needs InvalidateSourceTitle.
    Invalidate(g_rcRadioFrequency);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateRadioFrequency()
{
    Invalidate(g_rcRadioFrequency);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateRadioFrequencyAlt()
{
    Invalidate(g_rcRadioFrequency);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateBSMLabel()
{
    // The label depends on RadioStatus, which also picks the preset channel frame. A new status
    // can therefore call for InvalidatePresetChannel as well.
    Invalidate(g_rcBSMLabel);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateStereoLabel()
{
    Invalidate(g_rcStereoLabel);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePresetChannel()
{
    Invalidate(g_rcPresetChannel);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateTrackNumber()
{
    // Only the digits change between tracks, so the fixed "TRACK" label is left out.
    Invalidate(g_rcTrackNumber);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateSourceTitle()
{
    Invalidate(g_rcSourceTitleSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateMessageText()
{
    // The AUX text and the head unit's messages share this line.
    Invalidate(g_rcMessageLine);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateDeviceIcons()
{
    // Changing the current disc alters two slots, the old and the new, so the whole table is
    // marked.
    InvalidateEach(g_rcDeviceIcons);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateVolume()
{
    // Going from 34 to 35 changes the icon and also removes the number, so both places need
    // repainting.
    Invalidate(g_rcVolumeIcon);
    Invalidate(g_rcVolumeValue);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateBTIcon()
{
    Invalidate(g_rcBluetoothIcon);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateCallIcon()
{
    Invalidate(g_rcCallIcon);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateSetupPanel()
{
    // Each of the five sound setup pages returns at once if this panel is outside the area being
    // painted, so marking the whole panel refreshes whichever page is showing.
    Invalidate(g_rcSetupPanel);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateEQMode()
{
    // Marks only the status sprite. The check mark on the EQ page follows the same preset but is
    // refreshed through InvalidateSetupPanel.
    Invalidate(g_rcEQModeSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePlayMode()
{
    Invalidate(g_rcPlayModeSprite);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePlayTime()
{
    Invalidate(g_rcPlayTime);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidatePauseText()
{
    Invalidate(g_rcPauseText);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateFileText()
{
    // DrawFilePlay shows the icons and both lines under one condition, so all four appear or
    // vanish together.
    Invalidate(g_rcFolderIcon);
    Invalidate(g_rcFileIcon);
    Invalidate(g_rcFileLine1);
    Invalidate(g_rcFileLine2);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateFileCounter()
{
    Invalidate(g_rcFileCounter);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateListText()
{
    Invalidate(g_rcListLine1);
    Invalidate(g_rcListLine2);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateListRows()
{
    // The highlight leaves one row and lands on another, and each row also holds a text, so all
    // rows are marked.
    InvalidateEach(g_rcListRows);
    return TRUE;
}

BOOL CZovazodUdozOzar::InvalidateScrollArrows()
{
    Invalidate(g_rcScrollArrows);
    return TRUE;
}
