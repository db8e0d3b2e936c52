// CRC-32 with the reflected polynomial 0xEDB88320, one table byte at a time.
//
//   BufferCrc32        register from 0xFFFFFFFF, returned without the final
//                      complement (CRC-32/JAMCRC): the screen signatures
//   TextCrc32, ...File standard CRC-32 (the complement stored in `crc`)
//
// File results: 0 success; the platform's last error when the file cannot be
// opened, read, mapped or viewed; 24 when its size cannot be read; 23 when
// the computation raised an exception; 50 from StreamFileCrc32 (not
// supported). A null or empty name, or a null text, fails its check and gives
// ERROR_INVALID_PARAMETER.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstdint>

class CCrc32Static {
public:
    virtual ~CCrc32Static() = default;
    CCrc32Static() = delete;

    static void UpdateCrc32(BYTE byte, DWORD& crc) { crc = (crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]; }
    // 0xFFFFFFFF for a length of 0 or less. Inline: the recognisers hash
    // regions of 61 to 116 bytes, where a call costs a tenth.
    static DWORD BufferCrc32(const BYTE* data, int length)
    {
        DWORD crc = 0xFFFFFFFFu;
        for (int i = 0; data != nullptr && i < length; ++i)
            crc = (crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF];
        return crc;
    }
    // Each UTF-16 unit contributes its low byte.
    static DWORD TextCrc32(LPCWSTR text, DWORD& crc);
    // 4096-byte reads; a failing read ends with its error and the CRC of what
    // was read before it.
    static DWORD ReadFileCrc32(LPCWSTR fileName, DWORD& crc);
    // Views of at most kViewBytes at successive offsets of one mapping.
    static DWORD MapFileCrc32(LPCWSTR fileName, DWORD& crc);
    static DWORD StreamFileCrc32(LPCWSTR fileName, DWORD& crc);
    static bool GetFileSize64(HANDLE file, std::uint64_t& size);

    static constexpr DWORD kViewBytes = 0xA00000;
    static constexpr int kReadBytes = 4096;
    static constexpr DWORD kErrorException = 23;
    static constexpr DWORD kErrorSize = 24;
    static constexpr DWORD kErrorNotSupported = 50;

    static constexpr std::array<DWORD, 256> kTable = [] {
        std::array<DWORD, 256> table {};
        for (DWORD i = 0; i < 256; ++i) {
            DWORD value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            table[i] = value;
        }
        return table;
    }();
    static_assert(kTable[1] == 0x77073096u && kTable[255] == 0x2D02EF8Du);
};
