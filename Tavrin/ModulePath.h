// Where the program's own files live: beside the executable, named after it.
#pragma once

#include "platform/Types.h"

#include <string>

// The executable's directory without a trailing backslash; FALSE when the
// module file name cannot be read.
BOOL GetModuleDirectory(std::u16string* directory);

// Tests only: another directory stands for the executable's (null: the real
// one again), so a test finds its own bridge library and firmware image.
void SetModuleDirectoryForTests(const std::u16string* directory);

// "<directory>\<program name><extension>" (extension with its dot), or empty
// when the directory is unknown.
std::u16string ProgramFilePath(const char16_t* extension);
