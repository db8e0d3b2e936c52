// The user's settings: four numbers, one a line, in "<program>.cfg" beside
// the executable.
//
//   1\r\n   auto-hide: 0 = 3 s, 1 = 5 s, 2 = 7 s, 3 = none (kept unchecked)
//   0\r\n   bars at the top: 1, anything else = bottom
//   0\r\n   third value, carried through
//   0\r\n   fourth value, 0 or 1
#pragma once

#include "CECommonFiles/Util/DecimalValue.h"
#include "platform/Types.h"

#include <string>

class CSettingsFile {
public:
    CSettingsFile() = default;
    virtual ~CSettingsFile() = default;
    CSettingsFile(const CSettingsFile&) = default;
    CSettingsFile& operator=(const CSettingsFile&) = default;

    // Reads the file; a missing one is written with the current values and
    // FALSE returned. Lines that are not there leave their value alone.
    BOOL Load();
    // Replaces the file whole: a temporary file renamed over it, so a power
    // cut leaves the old settings or the new ones, never none.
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
    int m_nAutoHide { 1 };
    int m_nBarAtTop { 0 };
    int m_nValue3 { 0 };
    int m_nValue4 { 0 };
    std::u16string m_path;
};
