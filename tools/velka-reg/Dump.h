// velka-reg's walk of the registry, as text: apart from its program so that
// a test can count what the walk reads.
#pragma once

#include "platform/registry/Registry.h"

#include <cstdio>
#include <string>

namespace velka::reg {

// Writes the key `key` (named `path`) and everything below it to `out`, one
// key a line and its values indented below it. False, with `error` ("PATH:
// error N (text)"), when a key cannot be read.
bool DumpTree(HKEY key, const std::string& path, std::FILE* out, std::string* error);

}
