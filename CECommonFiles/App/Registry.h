// The registry tree through which a program describes itself and its module:
//
//   HKEY_LOCAL_MACHINE\SOFTWARE\SORBEL        deleted at start and at exit
//     APP     NAME = "K73", VER = "V 1.1"    (VelkaGUI: "GS", "V1.5")
//     MODULE  VER  = "V <module version>"
//
// Strings are stored without their terminating zero.
#pragma once

#include "platform/registry/Registry.h"

#include <string>

inline constexpr const char16_t* kRegistryRoot = u"SOFTWARE\\SORBEL";
inline constexpr const char16_t* kRegistryAppKey = u"SOFTWARE\\SORBEL\\APP";
inline constexpr const char16_t* kRegistryModuleKey = u"SOFTWARE\\SORBEL\\MODULE";
inline constexpr int kRegistryPathLength = 260;

// TRUE also when the tree was not there.
BOOL DeleteRegistryRoot();
// Deletes `path` and everything below it; `path` is a buffer of 260 units
// that the recursion extends and puts back.
BOOL DeleteRegistryTree(HKEY root, char16_t* path);
BOOL WriteRegistryString(HKEY root, const char16_t* key, const char16_t* name, const std::u16string& text);
