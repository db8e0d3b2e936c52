// gen-k5-screens: the K5 libraries' screen data files to constant tables.
//
//   gen-k5-screens <out.h> <file.k5screens>...
//
// Only complete rows are emitted, in file order; missing icon patterns and
// template rows leave their test empty (it never matches). A file with a base
// takes the base's templates it does not name itself. Each library's tables
// end in `kScreenData`, which its profile names; the icon ranges a file gives
// are checked against the profile's layout there. A bad file stops the build
// with "<file>:<line>: <reason>" and exit status 1.
#include "KAZNOK5/Main/Screens/ScreenDataFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using k5::data::ScreenFile;
using k5::data::SignatureEntry;
using k5::data::TemplateEntry;

const std::set<std::string> kTemplateNames
    = { "G1", "G2", "G3", "mode1", "mode2", "mode3", "mode4", "mode5", "mode6", "mode7", "mode8", "mode9", "mode10",
          "mode11", "mode12", "mode13", "title1", "title2", "title3", "mute_on", "mute_off", "tel", "mute_check_line",
          "usb_a", "usb_b", "radio_contents", "top_left_icon", "lower_icon1", "lower_icon2" };
const std::set<std::string> kIconNames = { "mute1", "mute2", "volume", "icon" };

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", value);
    return text;
}

std::string Utf16Literal(const std::u16string& text)
{
    std::string out = "u\"";
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out + "\"";
}

std::string Bytes(const std::vector<BYTE>& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%s0x%02X", i ? ", " : "", bytes[i]);
        out += text;
    }
    return out;
}

void Rows(std::ostream& out, const char* type, const char* name, const std::vector<SignatureEntry>& rows, bool text)
{
    std::vector<const SignatureEntry*> complete;
    for (const auto& row : rows) {
        if (row.Complete())
            complete.push_back(&row);
    }
    out << "inline constexpr std::array<" << type << ", " << complete.size() << "> " << name << " { {\n";
    for (const auto* row : complete) {
        out << "    { " << Hex(*row->A) << ", " << Hex(*row->B) << ", "
            << (text ? Utf16Literal(row->Text) : std::to_string(row->Value)) << " },\n";
    }
    out << "} };\n";
}

std::string TemplateValue(std::ostream& out, const TemplateEntry& t)
{
    const std::string place = std::to_string(t.Row) + ", " + std::to_string(t.Column) + ", " + std::to_string(t.Rows)
        + ", " + std::to_string(t.Columns);
    if (!t.Complete())
        return "k5::Template { " + place + ", {} }";
    std::vector<BYTE> all;
    for (const auto& row : t.RowBytes)
        all.insert(all.end(), row.begin(), row.end());
    const std::string array = "kTemplate_" + t.Name;
    out << "inline constexpr std::array<BYTE, " << all.size() << "> " << array << " { " << Bytes(all) << " };\n";
    return "k5::Template { " + place + ", " + array + " }";
}

bool Emit(std::ostream& out, const ScreenFile& file, const ScreenFile* base, std::string& error)
{
    const std::string& name = file.Library;
    out << "namespace " << name << " {\n";
    Rows(out, "k5::ScreenRow", "kHeadUnitScreenTable", file.Screens, false);
    Rows(out, "k5::TextRow", "kBtScreenTextTable", file.Texts, true);
    Rows(out, "k5::TextRow", "kAudioSetupScreenTable", file.AudioSetup, true);
    Rows(out, "k5::ScreenRow", "kSubScreenTable", file.SubScreens, false);
    out << "inline constexpr int kCompleteRows = " << file.CompleteRows() << ";\n";
    out << "inline constexpr int kListedRows = " << file.ListedRows() << ";\n";

    // Icon tests: both lines complete, or none.
    std::map<std::string, std::string> icons;
    std::set<std::string> ranges;
    std::string rangeRows;
    for (const auto& icon : file.Icons) {
        if (!kIconNames.count(icon.Name)) {
            error = name + ": unknown icon test '" + icon.Name + "'";
            return false;
        }
        if (!ranges.insert(icon.Name + " " + std::to_string(icon.First) + " " + std::to_string(icon.Last)).second)
            continue;
        rangeRows += "    { \"" + icon.Name + "\", " + std::to_string(icon.First) + ", " + std::to_string(icon.Last)
            + " },\n";
    }
    out << "inline constexpr std::array<k5::IconRangeCheck, " << ranges.size() << "> kIconRanges { {\n"
        << rangeRows << "} };\n";
    for (const auto& icon : file.Icons) {
        if (icons.count(icon.Name))
            continue;
        const k5::data::IconEntry* upper = nullptr;
        const k5::data::IconEntry* lower = nullptr;
        for (const auto& line : file.Icons) {
            if (line.Name == icon.Name)
                (line.Which == "upper" ? upper : lower) = &line;
        }
        if (upper && lower && !upper->Bytes.empty() && !lower->Bytes.empty()) {
            out << "inline constexpr std::array<BYTE, " << upper->Bytes.size() << "> kIcon_" << icon.Name << "_upper { "
                << Bytes(upper->Bytes) << " };\n";
            out << "inline constexpr std::array<BYTE, " << lower->Bytes.size() << "> kIcon_" << icon.Name << "_lower { "
                << Bytes(lower->Bytes) << " };\n";
            icons[icon.Name] = "k5::IconPatterns { kIcon_" + icon.Name + "_upper, kIcon_" + icon.Name + "_lower }";
        } else {
            icons[icon.Name] = "k5::IconPatterns {}";
        }
    }
    auto iconOf = [&](const char* which) { return icons.count(which) ? icons[which] : "k5::IconPatterns {}"; };
    out << "inline constexpr k5::SignatureData kSignatureData { kHeadUnitScreenTable, kBtScreenTextTable, "
           "kAudioSetupScreenTable, kSubScreenTable, { "
        << iconOf(icons.count("icon") ? "icon" : "mute1") << ", " << iconOf("mute2") << " }, " << iconOf("volume")
        << " };\n";

    // Templates, with the base's where this file names none.
    std::map<std::string, std::string> templates;
    auto add = [&](const ScreenFile& from) {
        for (const auto& t : from.Templates) {
            if (!kTemplateNames.count(t.Name)) {
                error = from.Library + ": unknown template '" + t.Name + "'";
                return false;
            }
            if (!templates.count(t.Name))
                templates[t.Name] = TemplateValue(out, t);
        }
        return true;
    };
    if (!add(file) || (base && !add(*base)))
        return false;
    auto t = [&](const std::string& which) { return templates.count(which) ? templates[which] : "k5::Template {}"; };
    auto glyph = [&](const std::string& which) {
        const bool complete = templates.count(which) && templates[which].find("kTemplate_") != std::string::npos;
        return complete ? "kTemplate_" + which : std::string("std::span<const BYTE>()");
    };
    out << "inline constexpr k5::TemplateSet kTemplateSet { " << glyph("G1") << ", " << glyph("G2") << ", "
        << glyph("G3") << ", {";
    for (int i = 1; i <= 13; ++i)
        out << (i > 1 ? ", " : " ") << t("mode" + std::to_string(i));
    out << " }, { " << t("title1") << ", " << t("title2") << ", " << t("title3") << " }, " << t("mute_on") << ", "
        << t("mute_off") << ", " << t("tel") << ", " << t("mute_check_line") << ", " << t("usb_a") << ", " << t("usb_b")
        << ", " << t("radio_contents") << ", " << t("top_left_icon") << ", { " << t("lower_icon1") << ", "
        << t("lower_icon2") << " } };\n";
    out << "inline constexpr k5::ScreenData kScreenData { kSignatureData, kTemplateSet, kIconRanges };\n";
    out << "}\n\n";
    return true;
}

}

int main(int argc, char** argv)
{
    constexpr char kUsage[] = "usage: gen-k5-screens <out.h> <file.k5screens>...\n";
    // One line naming what was wrong: the scripts keep the last as the reason.
    const auto usageError = [](const std::string& what) {
        std::fprintf(stderr, "gen-k5-screens: %s (gen-k5-screens --help gives the usage)\n", what.c_str());
        return 2;
    };
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs("gen-k5-screens: turns the K5 libraries' screen data files into the constant tables they "
                   "are built with\n",
            stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return usageError(arg + " takes no arguments");
        if (arg.starts_with('-'))
            return usageError("unknown option " + arg);
    }
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<ScreenFile> files;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        ScreenFile file;
        std::string error;
        if (!k5::data::ParseScreenFile(text.str(), argv[i], file, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (const auto& other : files) {
            if (other.Library == file.Library) {
                std::fprintf(stderr, "%s:1: library %s given twice\n", argv[i], file.Library.c_str());
                return 1;
            }
        }
        files.push_back(std::move(file));
    }
    auto find = [&](const std::string& library) -> const ScreenFile* {
        for (const auto& file : files) {
            if (file.Library == library)
                return &file;
        }
        return nullptr;
    };
    for (const auto& file : files) {
        if (!file.Base.empty() && !find(file.Base)) {
            std::fprintf(stderr, "%s: base %s has no data file\n", file.Library.c_str(), file.Base.c_str());
            return 1;
        }
    }

    std::ostringstream out;
    out << "// Generated by gen-k5-screens from KAZNOK5/Main/Screens; do not edit.\n#pragma once\n\n"
           "#include \"KAZNOK5/Main/Screens/K5ScreenData.h\"\n\n"
           "#include <array>\n#include <span>\n#include <string_view>\n\nnamespace k5::screens {\n\n";
    for (const auto& file : files) {
        std::string error;
        if (!Emit(out, file, file.Base.empty() ? nullptr : find(file.Base), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    const char* kinds[][3] = { { "k5::SignatureData", "SignatureDataOf", "kSignatureData" },
        { "k5::TemplateSet", "TemplateSetOf", "kTemplateSet" }, { "int", "CompleteRowsOf", "kCompleteRows" },
        { "int", "ListedRowsOf", "kListedRows" } };
    for (const auto& kind : kinds) {
        out << "constexpr " << kind[0] << " " << kind[1] << "(std::string_view library)\n{\n";
        for (const auto& file : files)
            out << "    if (library == \"" << file.Library << "\")\n        return " << file.Library << "::" << kind[2]
                << ";\n";
        out << "    return {};\n}\n\n";
    }
    out << "}\n";

    // Rewritten only when it changes, so a touched data file that says the
    // same rebuilds nothing.
    std::ifstream old(argv[1], std::ios::binary);
    std::stringstream previous;
    previous << old.rdbuf();
    if (previous.str() == out.str())
        return 0;
    std::ofstream result(argv[1], std::ios::binary | std::ios::trunc);
    result << out.str();
    return result ? 0 : 1;
}
