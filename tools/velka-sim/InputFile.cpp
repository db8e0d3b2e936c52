/*
 * Reads a whole file into a string in 64 KiB pieces, refusing it once it exceeds the limit;
 * failures after opening leave the text empty.
 */
#include "tools/velka-sim/InputFile.h"

#include "platform/File.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velka::sim {

bool ReadInputFile(const std::string& path, std::size_t limit, std::string& text, std::string& why)
{
    text.clear();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        platform::OpenRegularFile(platform::Utf8ToUtf16(path), u"rb", &why), &std::fclose);
    if (!file)
        return false;
    char buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        // The text never exceeds the limit, so this subtraction can't wrap. With limit 4096, 4096
        // bytes pass and 4097 fail.
        if (got > limit - text.size()) {
            why = "larger than " + std::to_string(limit) + " bytes";
            text.clear();
            return false;
        }
        text.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    // A short read means end or error; only this tells them apart.
    if (std::ferror(file.get())) {
        why = std::strerror(errno);
        text.clear();
        return false;
    }
    return true;
}

}
