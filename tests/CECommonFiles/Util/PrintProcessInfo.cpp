// Prints what the process learns about its start, for the ctest checks that
// run it with known arguments.
#include "platform/Text.h"
#include "platform/process_info/ProcessInfo.h"

#include <cstdio>

int main()
{
    std::printf("[%s]\n[%s]\n", platform::Utf16ToUtf8(GetCommandLineW()).c_str(),
        platform::Utf16ToUtf8(platform::GetApplicationName()).c_str());
    return 0;
}
