// velka-art: draws the bitmap resources of a program from its bitmaps.tsv and
// reads them back.
//
//   velka-art generate [--style drawn|signature] Tavrin/res/bitmaps.tsv build/bin/res/Tavrin
//       writes 274.png ... 456.png and a copy of the table (written last);
//       `signature` (the default) is the test artwork, `drawn` the pictures
//       the rows describe
//   velka-art decode build/bin/res/Tavrin-signature/437.png 10 60
//       437.png (10, 60): id 437, cell 1, offset (10, 9)
//   velka-art decode --table build/bin/res/VelkaGUI-signature/bitmaps.tsv shot.png 10 60
//       a snapshot has no table beside it: name the program's
#include "platform/graphics/Resource.h"
#include "tools/velka-art/Drawn.h"
#include "tools/velka-art/Sheet.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr char kPurpose[] = "velka-art: draws a program's bitmap resources from its table, and reads a signature "
                            "picture's pixel back as the bitmap it comes from\n";
constexpr char kUsage[] = "usage: velka-art generate [--style drawn|signature] TABLE.tsv OUTDIR\n"
                          "       velka-art decode [--table TABLE.tsv] FILE.png X Y\n"
                          "example: velka-art decode build/bin/res/Tavrin-signature/437.png 10 60\n";

// One line naming what was wrong: the scripts keep the last as the reason.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "velka-art: %s (velka-art --help gives the usage)\n", what.c_str());
    return 2;
}

int Generate(const std::string& table, const std::string& directory, bool drawn)
{
    std::string error;
    auto sheets = velka::art::ReadTable(table, &error);
    if (!sheets) {
        std::fprintf(stderr, "velka-art: %s\n", error.c_str());
        return 1;
    }
    // Every row must say what it shows before anything is written: never a
    // blank picture.
    for (const velka::art::Sheet& sheet : *sheets) {
        if (drawn && !velka::art::Described(sheet, &error)) {
            std::fprintf(stderr, "velka-art: %s: %s\n", table.c_str(), error.c_str());
            return 1;
        }
    }
    std::error_code fsError;
    std::filesystem::create_directories(directory, fsError);
    for (const velka::art::Sheet& sheet : *sheets) {
        const std::string path = directory + "/" + std::to_string(sheet.id) + ".png";
        if (!platform::gfx::WritePng(path, drawn ? velka::art::Draw(sheet) : velka::art::Render(sheet))) {
            std::fprintf(stderr, "velka-art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The table goes last: it marks a complete set for the build.
    std::filesystem::copy_file(
        table, directory + "/bitmaps.tsv", std::filesystem::copy_options::overwrite_existing, fsError);
    if (fsError) {
        std::fprintf(stderr, "velka-art: cannot copy %s: %s\n", table.c_str(), fsError.message().c_str());
        return 1;
    }
    std::printf("velka-art: %zu bitmaps in %s\n", sheets->size(), directory.c_str());
    return 0;
}

bool ParseInt(std::string_view text, int& value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc {} && end == text.data() + text.size();
}

int Decode(const std::string& file, std::string_view xText, std::string_view yText, std::string table)
{
    int x = 0, y = 0;
    if (!ParseInt(xText, x) || !ParseInt(yText, y))
        return UsageError("X and Y must be numbers");
    platform::gfx::Surface surface;
    if (!platform::gfx::ReadPng(file, surface)) {
        std::fprintf(stderr, "velka-art: cannot read %s\n", file.c_str());
        return 1;
    }
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) {
        std::fprintf(
            stderr, "velka-art: (%d, %d) is outside the %d x %d picture\n", x, y, surface.width, surface.height);
        return 1;
    }
    const std::string name = std::filesystem::path(file).filename().string();
    // The table gives the id base: the one named, else the copy beside the pictures.
    int idBase = velka::art::kIdBase;
    const bool named = !table.empty();
    if (!named)
        table = (std::filesystem::path(file).parent_path() / "bitmaps.tsv").string();
    std::string error;
    if (auto sheets = velka::art::ReadTable(table, &error); sheets && !sheets->empty()) {
        idBase = sheets->front().idBase;
    } else if (named) {
        std::fprintf(stderr, "velka-art: %s\n", error.empty() ? (table + " has no rows").c_str() : error.c_str());
        return 1;
    }
    const velka::art::Decoded d = velka::art::Decode(surface.At(x, y), idBase);
    if (d.key)
        std::printf("%s (%d, %d): key 0x72FF00 (a cell's ring)\n", name.c_str(), x, y);
    else
        std::printf(
            "%s (%d, %d): id %d, cell %d, offset (%d, %d)\n", name.c_str(), x, y, d.id, d.cell, d.offsetX, d.offsetY);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        if (argc != 2)
            return UsageError(std::string(command) + " takes no arguments");
        std::fputs(kPurpose, stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command != "generate" && command != "decode")
        return UsageError((command.starts_with('-') ? "unknown option " : "unknown command ") + std::string(command));
    // The one option each command takes, with its value, comes first.
    const std::string_view option = command == "generate" ? "--style" : "--table";
    const bool given = argc > 2 && argv[2] == option;
    for (int i = given ? 4 : 2; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != 0 && !(command == "decode" && i >= argc - 2))
            return UsageError("unknown option " + std::string(argv[i]));
    }
    const int operands = argc - (given ? 4 : 2);
    if (given && argc < 4)
        return UsageError(std::string(option) + " needs a value");
    if (operands != (command == "generate" ? 2 : 3))
        return UsageError("wrong arguments for " + std::string(command));
    if (command == "decode")
        return Decode(argv[argc - 3], argv[argc - 2], argv[argc - 1], given ? argv[3] : "");
    const std::string_view style = given ? argv[3] : "signature";
    if (style != "drawn" && style != "signature")
        return UsageError("unknown style " + std::string(style) + " (drawn or signature)");
    return Generate(argv[argc - 2], argv[argc - 1], style == "drawn");
}
