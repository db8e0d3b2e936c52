#include "CECommonFiles/App/FileLength.h"

// Measures an open stream by seeking to its end and back, and gives -1 if a seek fails.
long long GetFileLength(std::FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0)
        return -1;
    return length;
}
