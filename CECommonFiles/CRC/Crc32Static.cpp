/*
 * Computes the complemented CRC-32 of a text or a whole file and reports how the run ended. Text,
 * read and mapped runs share a guard object that starts the caller's register, owns the handles
 * and finishes the value on every return. The two file variants pass only their byte loop to a
 * common opener, which checks the name, opens the file and turns exceptions into a code. A run
 * refused before its first byte therefore leaves 0 in crc.
 */
#include "CECommonFiles/CRC/Crc32Static.h"

#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Trace.h"

namespace {

// The unit opened with sequential scan and the read-only, hidden, system and
// archive attributes.
constexpr DWORD kOpenFlags = FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN
    | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
static_assert(kOpenFlags == 0x08000027u);

bool NameChecked(LPCWSTR fileName)
{
    DEBUGCHK(fileName != nullptr);
    DEBUGCHK(fileName == nullptr || fileName[0] != 0);
    return fileName != nullptr && fileName[0] != 0;
}

HANDLE OpenForCrc(LPCWSTR fileName)
{
    return CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, kOpenFlags, nullptr);
}

// Closes what is open and stores the complement, whatever ended the run.
class CrcRun {
public:
    explicit CrcRun(DWORD& crc)
        : m_crc(crc)
    {
        m_crc = 0xFFFFFFFFu;
    }
    // A returned GetLastError() has been evaluated before this destructor runs, so closing the
    // handles cannot change the reported error.
    ~CrcRun()
    {
        if (m_mapping)
            CloseHandle(m_mapping);
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        m_crc = ~m_crc;
    }
    CrcRun(const CrcRun&) = delete;
    CrcRun& operator=(const CrcRun&) = delete;

    DWORD& m_crc;
    // The two empty marks differ because CreateFileW reports failure with INVALID_HANDLE_VALUE and
    // CreateFileMappingW with null.
    HANDLE m_file { INVALID_HANDLE_VALUE };
    HANDLE m_mapping { nullptr };
};

// Opens the file and hands the run to `body`; an exception on the way
// ends it with 23.
template <class Body>
DWORD OnFile(LPCWSTR fileName, DWORD& crc, Body body)
{
    // Built before the name check, so that a refused name also leaves a defined value in crc.
    CrcRun run(crc);
    if (!NameChecked(fileName))
        return ERROR_INVALID_PARAMETER;
    try {
        run.m_file = OpenForCrc(fileName);
        if (run.m_file == INVALID_HANDLE_VALUE)
            return GetLastError();
        return body(run);
    } catch (...) {
        return CCrc32Static::kErrorException;
    }
}

void UpdateBytes(const BYTE* data, std::uint64_t count, DWORD& crc)
{
    for (std::uint64_t i = 0; i < count; ++i)
        CCrc32Static::UpdateCrc32(data[i], crc);
}

}

DWORD CCrc32Static::TextCrc32(LPCWSTR text, DWORD& crc)
{
    DEBUGCHK(text != nullptr);
    CrcRun run(crc);
    if (text == nullptr)
        return ERROR_INVALID_PARAMETER;
    for (; *text != 0; ++text)
        UpdateCrc32(static_cast<BYTE>(*text & 0xFF), run.m_crc);
    return 0;
}

DWORD CCrc32Static::ReadFileCrc32(LPCWSTR fileName, DWORD& crc)
{
    return OnFile(fileName, crc, [](CrcRun& run) -> DWORD {
        BYTE buffer[kReadBytes];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(run.m_file, buffer, sizeof buffer, &got, nullptr))
                return GetLastError();
            // A successful read of 0 bytes is the end of the file.
            if (got == 0)
                return 0;
            UpdateBytes(buffer, got, run.m_crc);
        }
    });
}

DWORD CCrc32Static::MapFileCrc32(LPCWSTR fileName, DWORD& crc)
{
    return OnFile(fileName, crc, [](CrcRun& run) -> DWORD {
        std::uint64_t remaining = 0;
        if (!GetFileSize64(run.m_file, remaining))
            return kErrorSize;
        // An empty file cannot be mapped; its CRC is 0, the same as from ReadFileCrc32.
        if (remaining == 0)
            return 0;
        run.m_mapping = CreateFileMappingW(run.m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (run.m_mapping == nullptr)
            return GetLastError();
        for (std::uint64_t offset = 0; remaining > 0;) {
            // A view's offset must be a multiple of the 64 KB allocation granularity, and
            // kViewBytes is 160 times that. A 25 MB file is hashed through views of 10, 10 and 5
            // MB.
            const std::uint64_t count = remaining < kViewBytes ? remaining : kViewBytes;
            const void* view = MapViewOfFile(run.m_mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                static_cast<DWORD>(offset & 0xFFFFFFFFu), static_cast<SIZE_T>(count));
            // Never read through a view that isn't there.
            if (view == nullptr)
                return GetLastError();
            UpdateBytes(static_cast<const BYTE*>(view), count, run.m_crc);
            UnmapViewOfFile(view);
            offset += count;
            remaining -= count;
        }
        return 0;
    });
}

// Leaves crc untouched, unlike the other runs.
DWORD CCrc32Static::StreamFileCrc32(LPCWSTR, DWORD&) { return kErrorNotSupported; }

bool CCrc32Static::GetFileSize64(HANDLE file, std::uint64_t& size)
{
    DEBUGCHK(file != INVALID_HANDLE_VALUE);
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // 0xFFFFFFFF can also be the true low half, as in a size of 0x1FFFFFFFF, so the last error
    // decides.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        size = 0;
        return false;
    }
    size = (static_cast<std::uint64_t>(high) << 32) | low;
    return true;
}
