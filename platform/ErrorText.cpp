/*
 * Turns a numeric error code into text for messages. Codes carrying the ERROR_ERRNO_BASE bit are
 * described by the C library, and the others by a short table of known codes; a code outside that
 * table comes back as the bare number.
 */
#include "platform/ErrorText.h"

#include <cstring>

namespace platform {

namespace {

const char* WindowsCodeText(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return "no error";
    case ERROR_FILE_NOT_FOUND:
        return "no such file or device";
    case ERROR_ACCESS_DENIED:
        return "access denied or in use";
    case ERROR_INVALID_HANDLE:
        return "invalid or closed handle";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "not enough memory";
    case ERROR_INVALID_PARAMETER:
        return "invalid parameter";
    case ERROR_TIMEOUT:
        return "timed out";
    default:
        return nullptr;
    }
}

}

std::string ErrorText(DWORD code)
{
    std::string text = std::to_string(code);
    if ((code & ERROR_ERRNO_BASE) != 0) {
        // Clearing the base bit leaves the errno: 536870951 gives 39, so the text reads "536870951
        // (ENOTEMPTY: Directory not empty)".
        const int error = static_cast<int>(code & ~static_cast<DWORD>(ERROR_ERRNO_BASE));
        const char* name = strerrorname_np(error);
        text += " (";
        if (name)
            text += std::string(name) + ": ";
        text += std::strerror(error);
        return text + ")";
    }
    if (const char* meaning = WindowsCodeText(code))
        return text + " (" + meaning + ")";
    return text;
}

std::string ErrnoText(int error) { return std::to_string(error) + ": " + std::strerror(error); }

}
