// k5_recognise: one screen through a recogniser on its longest path, in µs
// per screen; the bare work beside it: k5_recognise_crc (BufferCrc32 of the
// same regions, goal: a ratio of 0.7 or more) and k5_recognise_memcmp
// (memcmp of the same template rows, goal 0.3 or more). The line brings
// about 3 screens a second.
//   0 KAZNOK7L: family screen, no text, phone setup missed, both mute tests
//   1 KAZNOYFL: family screen, two text pairs, mute and volume tests
//   2 KAZNORAYC, 3 KAZNOYFBNOB
//   4 KAZNOALP, 5 KAZNOLCT: every template one byte short of matching
#include "KAZNOK5/Main/K5Profiles.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The benchmark argument indexes this array, so its order fixes what cases 0 to 3 mean, and both
// DenseRange calls must follow its length.
const char* const kLibraries[] = { "KAZNOK7L", "KAZNOYFL", "KAZNORAYC", "KAZNOYFBNOB" };

// Overrides nothing, so a report costs only what the interface does by default.
class NullReport final : public IK5ScreenReport { };

// Everything is derived from one generated screen, which lets the tables hit or miss exactly where
// the path needs it. layout must stay declared before screen, whose size is computed from it.
struct SignatureCase {
    k5::SignatureLayout layout;
    Bytes screen;
    std::vector<k5::ScreenRow> screens;
    std::vector<k5::TextRow> texts;
    Bytes patterns[6];
    std::vector<k5::Region> regions; // what the path hashes

    explicit SignatureCase(const char* library)
        : layout(k5::SignatureLayoutOf(library))
        , screen(static_cast<std::size_t>(layout.L * layout.Lines))
    {
        // The fixed seed gives the same screen on each run, and the same one to the recogniser and
        // to the bare CRC benchmark.
        std::mt19937 random(3);
        for (auto& b : screen)
            b = static_cast<BYTE>(random());
        // Regions are given as line, first byte and length, so the start is Line * L + First; the
        // tables must be hashed with the same routine as the recogniser uses.
        auto sig = [&](const k5::Region& r) {
            return CCrc32Static::BufferCrc32(screen.data() + r.Line * layout.L + r.First, r.Length);
        };
        // Rows that miss, then the one that matches (the walk runs to it).
        for (int i = 1; i < 24; ++i)
            screens.push_back({ static_cast<DWORD>(i), 1, i });
        // Placed behind 23 rows with small made-up values, so a search from the front visits 24
        // rows. A layout without a family value gets 3 instead.
        screens.push_back({ sig(layout.MainA), sig(layout.MainB), layout.Family ? layout.Family : 3 });
        // None of these thirteen rows is taken from the screen, so they stand for a text lookup
        // that finds nothing.
        for (int i = 1; i < 14; ++i)
            texts.push_back({ static_cast<DWORD>(i), 1, u"x" });
        // Icon patterns equal to the screen but for their last byte.
        auto nearly = [&](Bytes& p, int line, const k5::IconRange& r) {
            // Last is inclusive, hence the + 1: First 10 and Last 17 copy 8 bytes. Flipping one
            // bit of the final byte makes a comparison run the whole length before it fails.
            p.assign(screen.begin() + line * layout.L + r.First, screen.begin() + line * layout.L + r.Last + 1);
            p.back() ^= 1;
        };
        nearly(patterns[0], layout.Mute.Upper, layout.Mute);
        nearly(patterns[1], layout.Mute.Lower, layout.Mute);
        // The second mute pair repeats the first, so when one test misses the other still has just
        // as much to compare.
        patterns[2] = patterns[0];
        patterns[3] = patterns[1];
        // Without a volume test the last two patterns stay empty.
        if (layout.Volume != k5::EVolumeTest::None) {
            nearly(patterns[4], layout.VolumeLines.Upper, layout.VolumeLines);
            nearly(patterns[5], layout.VolumeLines.Lower, layout.VolumeLines);
        }
        if (layout.Form == k5::ESignatureForm::Common) {
            // This list is kept by hand and read only by k5_recognise_crc. If the recogniser
            // hashes other regions, it must be changed too, or the ratio compares different work.
            regions = { layout.MainA, layout.MainB, layout.TextA, layout.TextB };
            if (layout.SecondText) {
                regions.push_back(layout.Text2A);
                regions.push_back(layout.Text2B);
            }
            if (layout.PhoneSetup)
                regions.push_back(layout.Phone);
        } else {
            regions = { layout.MainA, layout.ExtraA, layout.ExtraB };
            if (layout.Form == k5::ESignatureForm::YfNoBt)
                regions.push_back(layout.MainB);
        }
    }
    // The two small tables are static, so they remain valid after the call returns. The rest comes
    // from members, so the case has to outlive the recogniser built from it.
    k5::SignatureData Data() const
    {
        static const k5::TextRow kAudio[] = { { 1, 1, u"BASS" } };
        static const k5::ScreenRow kSub[] = { { 1, 1, 0 } };
        return { screens, texts, kAudio, kSub, { { patterns[0], patterns[1] }, { patterns[2], patterns[3] } },
            { patterns[4], patterns[5] } };
    }
};

void BM_K5RecogniseSignature(benchmark::State& state)
{
    SignatureCase c(kLibraries[state.range(0)]);
    CSignatureRecognizer recognizer(c.layout, c.Data());
    NullReport report;
    int reported = -1;
    for (auto _ : state) {
        recognizer.RecognizeScreen(c.screen, 0, reported, report);
        benchmark::ClobberMemory();
    }
    state.SetLabel(kLibraries[state.range(0)]);
}
BENCHMARK(BM_K5RecogniseSignature)->Name("k5_recognise")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Builds the same case for the same index and hashes its regions with no lookup, icon test or
// report.
void BM_K5RecogniseCrc(benchmark::State& state)
{
    SignatureCase c(kLibraries[state.range(0)]);
    for (auto _ : state) {
        for (const auto& r : c.regions)
            benchmark::DoNotOptimize(
                CCrc32Static::BufferCrc32(c.screen.data() + r.Line * c.layout.L + r.First, r.Length));
    }
    state.SetLabel(kLibraries[state.range(0)]);
}
BENCHMARK(BM_K5RecogniseCrc)->Name("k5_recognise_crc")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

struct TemplateCase {
    k5::TemplateSet set;
    Bytes screen = Bytes(CTemplateRecognizer::kScreenBytes, 0);
    std::vector<Bytes> made;
    std::vector<k5::Template> all;

    explicit TemplateCase(bool lacetti)
        : set(k5::screens::TemplateSetOf(lacetti ? "KAZNOLCT" : "KAZNOALP"))
    {
        // These five get filler bytes of the full Rows * Columns size. When made grows, its inner
        // vectors are moved and keep their heap storage, so a view of that storage stays valid.
        for (k5::Template* t : { &set.Mode[3], &set.Mode[4], &set.Title[0], &set.Title[1], &set.RadioContents }) {
            made.emplace_back(static_cast<std::size_t>(t->Rows * t->Columns), 0x5A);
            t->Bytes = made.back();
        }
        // The list takes copies, so it must be built after the filler is attached; earlier copies
        // would lack it.
        all.assign(std::begin(set.Mode), std::end(set.Mode));
        all.insert(all.end(), std::begin(set.Title), std::end(set.Title));
        for (const auto& t : { set.MuteOn, set.MuteOff, set.Tel, set.MuteCheckLine, set.UsbA, set.UsbB,
                 set.RadioContents, set.TopLeftIcon, set.LowerIcon[0], set.LowerIcon[1] })
            all.push_back(t);
        for (const auto& t : all) {
            if (!t.Complete())
                continue;
            // The screen is 32 bytes wide and the template is packed. With Row 2 and Column 4,
            // template row 1 lands at (2 + 1) * 32 + 4 = 100.
            for (int i = 0; i < t.Rows; ++i)
                std::memcpy(&screen[static_cast<std::size_t>((t.Row + i) * 32 + t.Column)],
                    &t.Bytes[static_cast<std::size_t>(i * t.Columns)], static_cast<std::size_t>(t.Columns));
            // Alters the last byte of the last row. With Row 2, Column 4, 3 rows and 8 columns
            // that is byte 139, so the rows before it still match.
            screen[static_cast<std::size_t>((t.Row + t.Rows - 1) * 32 + t.Column + t.Columns - 1)] ^= 1;
        }
    }
};

void BM_K5RecogniseTemplates(benchmark::State& state)
{
    TemplateCase c(state.range(0) != 0);
    // The latches live outside the loop, so their state carries over from one screen to the next.
    k5::TemplateLatches latches;
    // The build and the template set both follow the argument and must be switched together.
    CTemplateRecognizer recognizer(
        state.range(0) ? k5::ETemplateBuild::Lacetti : k5::ETemplateBuild::Alpheon, c.set, latches);
    NullReport report;
    for (auto _ : state) {
        recognizer.OnScreenData(c.screen, 4608, true, report);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "KAZNOLCT" : "KAZNOALP");
}
BENCHMARK(BM_K5RecogniseTemplates)->Name("k5_recognise_templates")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Compares every row of every complete template without stopping at a mismatch. Incomplete ones
// are passed over just as when the screen was painted, since there are no full bytes to compare.
void BM_K5RecogniseMemcmp(benchmark::State& state)
{
    TemplateCase c(state.range(0) != 0);
    for (auto _ : state) {
        for (const auto& t : c.all) {
            if (!t.Complete())
                continue;
            for (int i = 0; i < t.Rows; ++i)
                benchmark::DoNotOptimize(std::memcmp(&c.screen[static_cast<std::size_t>((t.Row + i) * 32 + t.Column)],
                    &t.Bytes[static_cast<std::size_t>(i * t.Columns)], static_cast<std::size_t>(t.Columns)));
        }
    }
    state.SetLabel(state.range(0) ? "KAZNOLCT" : "KAZNOALP");
}
BENCHMARK(BM_K5RecogniseMemcmp)->Name("k5_recognise_memcmp")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}
