/*
 * Reads one queue entry by its first byte into a kind with a percent or a text. Null, empty,
 * unknown and too-short entries keep kind 0.
 */
#include "VelkaGUI/FWDownload/DownloadMessage.h"

#include "platform/Text.h"

#include <algorithm>

DecodedDownloadMessage DecodeDownloadMessage(const BYTE* message, DWORD length)
{
    DecodedDownloadMessage decoded;
    if (message == nullptr || length < 1)
        return decoded;
    // A length above 288 is cut here, so the text read ends inside the entry.
    const DWORD kept = std::min<DWORD>(length, DownloadMessage::kSize);
    switch (message[0]) {
    case kDownloadProgress:
        if (kept >= 3)
            decoded = { kDownloadProgress, message[2], {} };
        break;
    case kDownloadStatus:
        // A full entry gives (288 - 2) / 2 = 143 units; 3 bytes give kind E4 with 0 units.
        if (kept > static_cast<DWORD>(DownloadMessage::kTextOffset))
            decoded = { kDownloadStatus, 0,
                platform::ReadText(
                    message + DownloadMessage::kTextOffset, (kept - DownloadMessage::kTextOffset) / sizeof(char16_t)) };
        break;
    case kDownloadStop:
        decoded.kind = kDownloadStop;
        break;
    default:
        break;
    }
    return decoded;
}
