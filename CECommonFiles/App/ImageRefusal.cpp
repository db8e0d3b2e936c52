#include "CECommonFiles/App/ImageRefusal.h"

#include "platform/Text.h"

std::u16string ImageRefusalText(const std::u16string& path, const std::string& why)
{
    if (why.empty() || why == "missing")
        return platform::FormatText(u"%s 가 존재하지 않습니다.", path.c_str());
    if (why == "empty")
        return platform::FormatText(u"화일 사이즈가 0 입니다. [%s]", path.c_str());
    if (why == kImageTooLarge)
        return platform::FormatText(u"%s 가 너무 큽니다. (4 GiB 이상)", path.c_str());
    // A folder, a FIFO, a device, a socket: there is nothing to read as an image.
    if (why.rfind("a ", 0) == 0 || why == "not a regular file")
        return platform::FormatText(u"%s 는 화일이 아닙니다. (%s)", path.c_str(), platform::Utf8ToUtf16(why).c_str());
    return platform::FormatText(u"%s 를 열 수 없습니다. (%s)", path.c_str(), platform::Utf8ToUtf16(why).c_str());
}
