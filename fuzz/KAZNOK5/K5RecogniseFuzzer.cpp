// Arbitrary screens through every recogniser, the screen in a heap block of
// exactly its size, so a read past it is caught.
//   byte 0: recogniser (13 signature builds, then KAZNOALP, KAZNOLCT)
//   byte 1: bit 0 stored flag 1; bits 1-6 which fixture rows match this
//           screen (family, text, "MP3 Play", mute, volume, sub/audio)
//   byte 2: screen length for the template builds; then the screen
#include "KAZNOK5/Main/K5Profiles.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Indexed by byte 0, so reordering changes which build a saved input reaches, and the count must
// stay in step with the 13 in the entry point.
const char* const kSignatureBuilds[] = { "KAZNOK7L", "KAZNOI40", "KAZNOYFL", "KAZNOK5", "KAZNOMDAVT", "KAZNOMOR",
    "KAZNOTUS", "KAZNOSPT", "KAZNOACT", "KAZNOSOR", "KAZNOCNV", "KAZNORAYC", "KAZNOYFBNOB" };

// Reads each reported text up to its zero, so one that is unterminated or dangling shows up as a
// bad read. The text must not be null.
class Sink final : public IK5ScreenReport {
public:
    void ScreenState(int id, const WCHAR* text) override { Touch(id, text); }
    void ScreenStateFlags(int id, int sub, int icon, const WCHAR* text) override { Touch(id + sub + icon, text); }
    void ScreenStateA(int state, const WCHAR* text, int id) override { Touch(state + id, text); }

private:
    void Touch(int value, const WCHAR* text)
    {
        volatile int sum = value;
        for (int i = 0; text[i] != 0; ++i)
            sum = sum + text[i];
    }
};

// Checksum of one region, computed from the screen itself so that a fixture row built from it
// matches. The caller must have checked that the screen holds all the layout's lines.
DWORD Sig(const BYTE* screen, const k5::SignatureLayout& s, const k5::Region& r)
{
    return CCrc32Static::BufferCrc32(screen + r.Line * s.L + r.First, r.Length);
}

// Last is inclusive: First 3 and Last 10 give 8 bytes. The result points into the screen, which
// must outlive it.
std::span<const BYTE> Line(const BYTE* screen, const k5::SignatureLayout& s, int line, const k5::IconRange& r)
{
    return { screen + line * s.L + r.First, static_cast<std::size_t>(r.Last - r.First + 1) };
}

// Random bytes would hardly ever hit a stored checksum, so the chosen flags add rows computed from
// this very screen to the library's own tables, and the recogniser then gets past its matching.
void Signatures(const char* library, int flags, const BYTE* screen, std::size_t size)
{
    const auto layout = k5::SignatureLayoutOf(library);
    auto data = k5::screens::SignatureDataOf(library);
    std::vector<k5::ScreenRow> screens(data.Screens.begin(), data.Screens.end());
    std::vector<k5::TextRow> texts(data.Texts.begin(), data.Texts.end());
    std::vector<k5::TextRow> extra;
    std::vector<k5::ScreenRow> subs;
    // Sig and Line do no bounds checks, so a shorter screen gets no added rows; it still goes to
    // the recogniser as it is.
    if (size >= static_cast<std::size_t>(layout.L * layout.Lines)) {
        if (flags & 2)
            screens.insert(screens.begin(),
                { Sig(screen, layout, layout.MainA), Sig(screen, layout, layout.MainB), layout.Family });
        // Bit 3 only chooses the text of this row, so it has no effect unless bit 2 is set.
        if (flags & 4)
            texts.insert(texts.begin(),
                { Sig(screen, layout, layout.TextA), Sig(screen, layout, layout.TextB),
                    (flags & 8) ? u"MP3 Play" : u"x" });
        if (flags & 16) {
            data.Mute[0] = { Line(screen, layout, layout.Mute.Upper, layout.Mute),
                Line(screen, layout, layout.Mute.Lower, layout.Mute) };
        }
        if ((flags & 32) && layout.Volume != k5::EVolumeTest::None) {
            data.Volume = { Line(screen, layout, layout.VolumeLines.Upper, layout.VolumeLines),
                Line(screen, layout, layout.VolumeLines.Lower, layout.VolumeLines) };
        }
        // One bit fills both tables with the same pair of checksums; without it both replace the
        // library's own as empty.
        if (flags & 64) {
            extra.push_back({ Sig(screen, layout, layout.ExtraA), Sig(screen, layout, layout.ExtraB), u"BASS" });
            subs.push_back({ Sig(screen, layout, layout.ExtraA), Sig(screen, layout, layout.ExtraB), 0 });
        }
    }
    // Assigned only after the last insert, since an insert may move a vector's rows. The vectors
    // must live as long as the recogniser.
    data.Screens = screens;
    data.Texts = texts;
    data.AudioSetup = extra;
    data.SubScreens = subs;
    CSignatureRecognizer recognizer(layout, data);
    Sink sink;
    // The same variable goes through both calls, so the second, with stored flag 0, starts from
    // whatever the first left in it.
    int reported = -1;
    recognizer.RecognizeScreen({ screen, size }, flags & 1, reported, sink);
    recognizer.RecognizeScreen({ screen, size }, 0, reported, sink);
}

// Here bit 1 puts screen bytes into templates, bit 2 is the flag of the first delivery, and bit 0
// asks for a status reset between the two.
void Templates(bool lacetti, int flags, int length, const BYTE* screen, std::size_t size)
{
    auto set = k5::screens::TemplateSetOf(lacetti ? "KAZNOLCT" : "KAZNOALP");
    // The ungathered templates made up of screen bytes, so they can match.
    if ((flags & 2) && size >= static_cast<std::size_t>(CTemplateRecognizer::kScreenBytes)) {
        for (k5::Template* t : { &set.Mode[3], &set.Mode[4], &set.Title[0], &set.Title[1], &set.RadioContents })
            t->Bytes = { screen + t->Row * k5::kTemplateColumns, static_cast<std::size_t>(t->Rows * t->Columns) };
    }
    // Kept across inputs and shared by both template builds, so what an input does can depend on
    // those run before it.
    static k5::TemplateLatches latches;
    CTemplateRecognizer recognizer(lacetti ? k5::ETemplateBuild::Lacetti : k5::ETemplateBuild::Alpheon, set, latches);
    Sink sink;
    // The length comes from byte 2 and is independent of the real size, so it may claim more or
    // less than the block holds.
    recognizer.OnScreenData({ screen, size }, length, flags & 4, sink);
    if (flags & 1)
        recognizer.StatusReset(sink);
    recognizer.OnScreenData({ screen, size }, length, true, sink);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // 0 to 12 pick a signature build, 13 KAZNOALP and 14 KAZNOLCT; a first byte of 29 gives 29 %
    // 15 = 14.
    const int which = data[0] % 15;
    const int flags = data[1];
    const int length = data[2] * 32;
    const std::size_t screenSize = size - 3;
    const auto screen = std::make_unique<BYTE[]>(screenSize); // none is still a block of its own
    std::copy(data + 3, data + size, screen.get());
    if (which < 13)
        Signatures(kSignatureBuilds[which], flags, screen.get(), screenSize);
    else
        Templates(which == 14, flags, length, screen.get(), screenSize);
    return 0;
}
