// The user's settings: four numbers, one a line, in "<program>.cfg" beside
// the executable.
//
//   1\r\n   auto-hide: 0 = 3 s, 1 = 5 s, 2 = 7 s, 3 = none
//   0\r\n   bars at the top: 1, 0 = bottom
//   0\r\n   third value, carried through
//   0\r\n   fourth value, 0 or 1
//
// A value outside its range is taken as that value's default (traced): an
// auto-hide of 7 would run no timer while the indicator shows another cell.
// A file that exists but can't be read, or is no regular file, is never
// replaced: the program runs on the values it has and says why in the trace.
#pragma once

#include "CECommonFiles/Util/DecimalValue.h"
#include "platform/File.h"
#include "platform/Types.h"

#include <string>
#include <vector>

class CSettingsFile {
public:
    CSettingsFile() = default;
    virtual ~CSettingsFile() = default;
    CSettingsFile(const CSettingsFile&) = default;
    CSettingsFile& operator=(const CSettingsFile&) = default;

    static constexpr int kAutoHideFirst = 0;
    static constexpr int kAutoHideLast = 3;
    static constexpr int kDefaultAutoHide = 1;

    // Reads the file (unless it and the values are as the last load left
    // them: every show loads, and then reads nothing); a missing one is written with the current values and
    // FALSE returned, as is FALSE for one that can't be read (left alone).
    // Lines that are not there leave their value alone.
    BOOL Load();
    // Replaces the file whole: a temporary file renamed over it, so a power
    // cut leaves the old settings or the new ones, never none. An existing
    // file this process may not read and write stays as it is (FALSE).
    BOOL Save();

    int GetAutoHide() const { return m_nAutoHide; }
    void SetAutoHide(int value) { m_nAutoHide = value; }
    int GetBarAtTop() const { return m_nBarAtTop; }
    void SetBarAtTop(int value) { m_nBarAtTop = value; }
    int GetValue3() const { return m_nValue3; }
    int GetValue4() const { return m_nValue4; }

    // The file used; empty: "<directory>\<program>.cfg".
    void SetPath(std::u16string path) { m_path = std::move(path); }
    std::u16string Path() const;

private:
    // `value` when within low..high, else `fallback` and a problem noted.
    int InRange(int line, int value, int low, int high, int fallback, std::vector<std::string>* problems);
    void TraceProblems(std::vector<std::string> problems, std::vector<std::string>* last);
    bool UnchangedSinceLoad(const std::u16string& path) const;
    void RememberLoad(const std::u16string& path, const platform::FileStamp& stamp);

    int m_nAutoHide { kDefaultAutoHide };
    int m_nBarAtTop { 0 };
    int m_nValue3 { 0 };
    int m_nValue4 { 0 };
    std::u16string m_path;
    // What the last load and the last save found (traced when it changes).
    std::vector<std::string> m_loadProblems;
    std::vector<std::string> m_saveProblems;
    // The last load that read the file: which file, its stamp before the
    // read, and the values it left.
    bool m_bLoaded { false };
    std::u16string m_loadedPath;
    std::string m_loadedNativePath;
    platform::FileStamp m_loadedStamp;
    int m_loadedValues[4] {};
};
