// The head-unit audio modes VelkaGUI has a screen for (byte 0 of 0x3180;
// the decoder keeps the CD's raw 8 and 12 as 16 and 20).
#pragma once

// Sources (the audio area's source screen).
inline constexpr int kAudioModeRadio = 4;
inline constexpr int kAudioModeCdTrack = 16;
inline constexpr int kAudioModeCdFilePlay = 20; // MP3 disc
inline constexpr int kAudioModeCdFileList = 28;
inline constexpr int kAudioModeAux = 32;
inline constexpr int kAudioModeUsbFilePlay = 36;
inline constexpr int kAudioModeUsbFileList = 40;
inline constexpr int kAudioModeIPodFilePlay = 44;
inline constexpr int kAudioModeIPodFileList = 48;
inline constexpr int kAudioModeIPodMenu = 52;
inline constexpr int kAudioModeMessage = 88; // MessageText
// Menus (the menu screen).
inline constexpr int kAudioModeSetup = 64;
inline constexpr int kAudioModeTone = 68;
inline constexpr int kAudioModePosition = 72;
inline constexpr int kAudioModeEqualizer = 76;
inline constexpr int kAudioModeSurround = 80;
inline constexpr int kAudioModePhoneMessage = 92;
inline constexpr int kAudioModeCall = 100;
inline constexpr int kAudioModePhoneMenu = 108;
inline constexpr int kAudioModePhoneList = 112;
inline constexpr int kAudioModePrivateCall = 116;
inline constexpr int kAudioModePhoneRegistration = 120;
inline constexpr int kAudioModePhoneEntry = 124;
// The logo screen.
inline constexpr int kAudioModeNoSource = 172;

// 1 for a mode with a screen (sources, menu pages, the logo screen), else 0.
int IsKnownAudioMode(int mode);
