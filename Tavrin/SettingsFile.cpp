#include "Tavrin/SettingsFile.h"

#include "Tavrin/ModulePath.h"
#include "platform/File.h"

#include <climits>
#include <cstdio>
#include <string>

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

BOOL CSettingsFile::Load()
{
    const std::u16string path = Path();
    std::FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), u"rb");
    if (!file) {
        Save();
        return FALSE;
    }
    std::string piece;
    for (int line = 0; line < kLineCount && ReadPiece(file, &piece); ++line) {
        const int value = DecimalValue(piece.c_str());
        switch (line) {
        case 0:
            m_nAutoHide = value;
            break;
        case 1:
            m_nBarAtTop = value == 1 ? 1 : 0;
            break;
        case 2:
            m_nValue3 = value;
            break;
        default:
            m_nValue4 = value < 0 || value > 1 ? 0 : value;
            break;
        }
    }
    std::fclose(file);
    return TRUE;
}

BOOL CSettingsFile::Save()
{
    const std::u16string path = Path();
    if (path.empty())
        return FALSE;
    const std::u16string temporary = path + u".tmp";
    std::FILE* file = _wfopen(temporary.c_str(), u"wb");
    if (!file)
        return FALSE;
    const int values[kLineCount] = { m_nAutoHide, m_nBarAtTop == 1 ? 1 : 0, m_nValue3, m_nValue4 };
    bool written = true;
    for (int value : values)
        written = std::fprintf(file, "%d\r\n", value) > 0 && written;
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(platform::NativePath(temporary).c_str(), platform::NativePath(path).c_str()) != 0) {
        _wremove(temporary.c_str());
        return FALSE;
    }
    return TRUE;
}
