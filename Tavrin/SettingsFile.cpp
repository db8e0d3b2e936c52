#include "Tavrin/SettingsFile.h"

#include "Tavrin/ModulePath.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLineBuffer = 64; // a line is read in pieces of at most 63 characters
constexpr int kLineCount = 4;

// Like the runtime's line reader: up to and including a line end, or 63
// characters of a longer line, whose rest is the next piece.
bool ReadPiece(std::FILE* file, std::string* piece)
{
    piece->clear();
    while (static_cast<int>(piece->size()) < kLineBuffer - 1) {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        piece->push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !piece->empty();
}

}

std::u16string CSettingsFile::Path() const { return m_path.empty() ? ProgramFilePath(u".cfg") : m_path; }

int CSettingsFile::InRange(int line, int value, int low, int high, int fallback, std::vector<std::string>* problems)
{
    if (value >= low && value <= high)
        return value;
    problems->push_back(std::string("line ") + std::to_string(line) + " of " + platform::Utf16ToUtf8(Path()) + " is "
        + std::to_string(value) + ", outside " + std::to_string(low) + ".." + std::to_string(high) + "; "
        + std::to_string(fallback) + " is used.");
    return fallback;
}

// Every show loads the file again: what a load or a save found is traced
// when it differs from what the last one found.
void CSettingsFile::TraceProblems(std::vector<std::string> problems, std::vector<std::string>* last)
{
    if (problems == *last)
        return;
    for (const auto& problem : problems)
        Trace("Settings: %s\r\n", problem.c_str());
    *last = std::move(problems);
}

bool CSettingsFile::UnchangedSinceLoad(const std::u16string& path) const
{
    platform::FileStamp stamp;
    return m_bLoaded && path == m_loadedPath && platform::StampOf(m_loadedNativePath, &stamp) && stamp == m_loadedStamp
        && m_nAutoHide == m_loadedValues[0] && m_nBarAtTop == m_loadedValues[1] && m_nValue3 == m_loadedValues[2]
        && m_nValue4 == m_loadedValues[3];
}

void CSettingsFile::RememberLoad(const std::u16string& path, const platform::FileStamp& stamp)
{
    if (path != m_loadedPath) {
        m_loadedPath = path;
        m_loadedNativePath = platform::NativePath(path);
    }
    m_loadedStamp = stamp;
    m_loadedValues[0] = m_nAutoHide;
    m_loadedValues[1] = m_nBarAtTop;
    m_loadedValues[2] = m_nValue3;
    m_loadedValues[3] = m_nValue4;
    m_bLoaded = true;
}

BOOL CSettingsFile::Load()
{
    // A path of its own is used where it lies, not copied.
    std::u16string fallback;
    const std::u16string& path = m_path.empty() ? (fallback = Path()) : m_path;
    if (path.empty())
        return FALSE;
    if (UnchangedSinceLoad(path))
        return TRUE;
    m_bLoaded = false;
    // Taken before the read: an edit meanwhile gives another stamp next time.
    platform::FileStamp stamp;
    const bool stamped = platform::StampOf(platform::NativePath(path), &stamp);
    std::string why;
    std::FILE* file = platform::OpenRegularFile(path, u"rb", &why);
    if (!file) {
        // Only a file that is not there is made; one that can't be read is
        // someone's settings all the same.
        if (errno == ENOENT) {
            TraceProblems({}, &m_loadProblems);
            Save();
        } else {
            TraceProblems({ platform::Utf16ToUtf8(path) + " can't be read (" + why
                              + "); the values in use stay, the file is left as it is." },
                &m_loadProblems);
        }
        return FALSE;
    }
    std::vector<std::string> problems;
    std::string piece;
    for (int line = 0; line < kLineCount && ReadPiece(file, &piece); ++line) {
        const int value = DecimalValue(piece.c_str());
        switch (line) {
        case 0:
            m_nAutoHide = InRange(1, value, kAutoHideFirst, kAutoHideLast, kDefaultAutoHide, &problems);
            break;
        case 1:
            m_nBarAtTop = InRange(2, value, 0, 1, 0, &problems);
            break;
        case 2:
            m_nValue3 = value;
            break;
        default:
            m_nValue4 = InRange(4, value, 0, 1, 0, &problems);
            break;
        }
    }
    std::fclose(file);
    TraceProblems(std::move(problems), &m_loadProblems);
    if (stamped)
        RememberLoad(path, stamp);
    return TRUE;
}

BOOL CSettingsFile::Save()
{
    const std::u16string path = Path();
    if (path.empty())
        return FALSE;
    std::string contents;
    for (int value : { m_nAutoHide, m_nBarAtTop == 1 ? 1 : 0, m_nValue3, m_nValue4 })
        contents += std::to_string(value) + "\r\n";
    std::string why;
    if (!platform::ReplaceFile(path, contents, &why)) {
        TraceProblems({ platform::Utf16ToUtf8(path) + " can't be written (" + why + "); the file is left as it is." },
            &m_saveProblems);
        return FALSE;
    }
    TraceProblems({}, &m_saveProblems);
    return TRUE;
}
