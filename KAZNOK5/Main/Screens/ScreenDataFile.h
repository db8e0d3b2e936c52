// The screen data files (one per library, KAZNOK5/Main/Screens/*.k5screens):
// what the recognisers compare, as gathered from the vehicles' screens.
// tools/gen-k5-screens turns them into constant tables at build time; tests
// read fixtures with the same parser.
//
//   # a comment                           blank lines are ignored
//   library <name>                        first line that says something
//   base <name>                           templates not given here are its
//   screen 4DC54E21 432C41F6 1            HeadUnitScreenTable: A, B, id
//   text 0A1924D6 535E1CA7 "음성인식 중"   BtScreenTextTable: A, B, text
//   audio missing missing "BASS"          AudioSetupScreenTable
//   sub 12345678 9ABCDEF0 0               SubScreenTable
//   icon mute1 upper 70 190 missing       a line's pattern over bytes 70-190
//   template mute_on 32 13 6 5            rows 32-37, byte columns 13-17,
//   07 e0 00 81 f9                        then its 6 rows (or "missing")
//   ...
//   end
//
// Signatures are hexadecimal; "missing" marks a value nobody has gathered.
// Rows keep the order of the head unit's tables. A row with a zero first
// signature would end its table early and is an error.
#pragma once

#include "platform/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k5::data {

struct SignatureEntry {
    std::optional<DWORD> A;
    std::optional<DWORD> B;
    int Value { 0 }; // screen id, or the sub-screen table's third word
    std::u16string Text;
    int SourceLine { 0 };
    bool Complete() const { return A && B; }
};

struct IconEntry {
    std::string Name;
    std::string Which; // "upper" or "lower"
    int First { 0 };
    int Last { 0 };
    std::vector<BYTE> Bytes; // empty while missing
};

struct TemplateEntry {
    std::string Name;
    int Row { 0 };
    int Column { 0 };
    int Rows { 0 };
    int Columns { 0 };
    std::vector<std::vector<BYTE>> RowBytes; // an empty row is missing
    bool Complete() const
    {
        for (const auto& row : RowBytes) {
            if (row.empty())
                return false;
        }
        return !RowBytes.empty();
    }
};

struct ScreenFile {
    std::string Library;
    std::string Base; // the library whose templates fill the gaps; empty: none
    std::vector<SignatureEntry> Screens;
    std::vector<SignatureEntry> Texts;
    std::vector<SignatureEntry> AudioSetup;
    std::vector<SignatureEntry> SubScreens;
    std::vector<IconEntry> Icons;
    std::vector<TemplateEntry> Templates;

    // Rows of the signature tables with every value given.
    int CompleteRows() const;
    int ListedRows() const;
};

// False with "<file>:<line>: <reason>" in `error` on the first bad line.
bool ParseScreenFile(std::string_view text, const std::string& fileName, ScreenFile& out, std::string& error);

}
