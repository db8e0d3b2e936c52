// One instance per program: the first writes its process id into
// "<folder>\<app name>.proc"; a later start reads it, wakes that process's
// window and ends.
//
//   Tavrin   folder: the executable's    mutex ...0FD1
//   VelkaGUI folder: \ResidentFlash\Ex\Velka   mutex ...0FD5
#pragma once

#include "CECommonFiles/App/NamedMutex.h"
#include "platform/window/Window.h"

#include <optional>
#include <string>

// Posted by a second instance to the first one's window.
inline constexpr UINT WM_INSTANCE_ACTIVATE = WM_USER + 12345;

// TRUE for the first instance (its process id written), FALSE for a second
// one (after it has woken the first). A start counts as a second one when
// the mutex existed or another process holds the folder's lock file.
// `folder` nullopt: unknown, so no file is read or written.
// A second start that could wake nothing (no usable process file, no such
// process, one that did not answer within a few seconds, no window of it)
// says why in one line on stderr and in the trace, and puts that reason in
// `unreached`; it stays empty otherwise.
BOOL CheckSingleInstance(CNamedMutex& mutex, const std::optional<std::u16string>& folder, const std::u16string& appName,
    std::string* unreached = nullptr);

// The exit status of a second start that woke nothing.
inline constexpr int kUnreachedInstanceStatus = 3;

// The window-enumeration callback of a second instance: shows and raises the
// first window of process `processId` and posts it WM_INSTANCE_ACTIVATE;
// FALSE (stop) once it has, else TRUE.
BOOL ActivateInstanceWindow(HWND hwnd, LPARAM processId);
