// The length of an open file.
#pragma once

#include <cstdio>

// Found by seeking to the end; the position is put back where it was. -1
// when the file cannot be sought.
long long GetFileLength(std::FILE* file);
