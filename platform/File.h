// Files by the unit's paths. '\' separates folders; a path that begins with
// '\' lies under $VELKA_ROOT (else the current directory); a path that begins
// with '/' is already a Linux path (what GetModuleFileNameW reports).
#pragma once

#include "platform/Types.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

std::string NativePath(std::u16string_view path);

}

FILE* _wfopen(LPCWSTR path, LPCWSTR mode);
int _wremove(LPCWSTR path);
