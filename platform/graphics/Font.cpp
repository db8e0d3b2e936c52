#include "platform/graphics/Font.h"

#include "platform/Text.h"
#include "platform/Trace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace platform::gfx {

std::vector<FontInstance::Placed> FontInstance::Layout(std::u16string_view text)
{
    std::vector<Placed> placed;
    Layout(text, placed);
    return placed;
}

namespace {

constexpr int kDefaultCell = 16; // height 0 asks for the default size
constexpr int kMaxCell = 1024; // larger requests are drawn at this size
constexpr int kBoldWeight = 600;
constexpr int kMaxFallbacks = 48;
constexpr char kHangulFamily[] = "NanumGothic";

struct FaceFile {
    FT_Face face { nullptr };
    std::string family;
    double upem { 2048 };
    double winAscent { 0 };
    double winDescent { 0 };
    double averageWidth { 0 };
    bool bold { false };
};

struct Candidate {
    std::string path;
    int index { 0 };
    FcCharSet* charset { nullptr }; // kept for the engine's life
};

struct Request {
    std::string family;
    int height { 0 };
    int width { 0 };
    bool bold { false };
    bool italic { false };
    auto Tie() const { return std::tie(family, height, width, bold, italic); }
    bool operator<(const Request& other) const { return Tie() < other.Tie(); }
};

struct GlyphKey {
    const FaceFile* file;
    long xSize;
    long ySize;
    unsigned index;
    bool embolden;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const
    {
        std::size_t h = std::hash<const void*>()(k.file);
        h = h * 31 + static_cast<std::size_t>(k.xSize);
        h = h * 31 + static_cast<std::size_t>(k.ySize);
        h = h * 31 + k.index;
        return h * 2 + k.embolden;
    }
};

class Instance;

class Engine {
public:
    static Engine& Get()
    {
        static Engine engine;
        return engine;
    }

    std::mutex mutex;
    bool cacheEnabled { true };

    std::shared_ptr<FontInstance> Instance(const Request& request);
    // Drops every instance and rendered glyph; the open files stay.
    void Forget()
    {
        std::lock_guard lock(mutex);
        m_instances.clear();
        m_glyphs.clear();
    }
    // The best file for a family, or null; `exact` asks for that family only.
    FaceFile* Match(const std::string& family, bool bold, bool italic, bool exact);
    const std::vector<Candidate>& Fallbacks(const std::string& family, bool bold, bool italic);
    FaceFile* Open(const std::string& path, int index);
    std::shared_ptr<const Glyph> Render(FaceFile* file, double xPpem, double yPpem, unsigned index, bool bold);

private:
    Engine();
    ~Engine();
    FcPattern* Pattern(const std::string& family, bool bold, bool italic);

    FT_Library m_library { nullptr };
    bool m_fontconfig { false };
    std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>> m_files;
    std::map<Request, std::shared_ptr<FontInstance>> m_instances;
    std::map<std::tuple<std::string, bool, bool>, std::vector<Candidate>> m_fallbacks;
    std::unordered_map<GlyphKey, std::shared_ptr<const Glyph>, GlyphKeyHash> m_glyphs;
};

Engine::Engine()
{
    if (FT_Init_FreeType(&m_library) != 0) {
        Trace("GDI : FreeType could not start; text shows boxes\r\n");
        m_library = nullptr;
    }
    m_fontconfig = FcInit() == FcTrue;
    if (!m_fontconfig)
        Trace("GDI : fontconfig could not start; text shows boxes\r\n");
}

// Everything goes back at exit, fontconfig's own state included, so leak
// checkers see only real leaks.
Engine::~Engine()
{
    m_instances.clear();
    m_glyphs.clear();
    for (auto& [key, list] : m_fallbacks)
        for (Candidate& candidate : list)
            FcCharSetDestroy(candidate.charset);
    m_fallbacks.clear();
    for (auto& [key, file] : m_files)
        if (file)
            FT_Done_Face(file->face);
    m_files.clear();
    if (m_library)
        FT_Done_FreeType(m_library);
    if (m_fontconfig)
        FcFini();
}

FcPattern* Engine::Pattern(const std::string& family, bool bold, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

FaceFile* Engine::Open(const std::string& path, int index)
{
    auto key = std::make_pair(path, index);
    if (auto it = m_files.find(key); it != m_files.end())
        return it->second.get();
    auto file = std::make_unique<FaceFile>();
    if (!m_library || FT_New_Face(m_library, path.c_str(), index, &file->face) != 0) {
        Trace("GDI : cannot open font file %s\r\n", path.c_str());
        m_files[key] = nullptr;
        return nullptr;
    }
    FT_Face face = file->face;
    file->family = face->family_name ? face->family_name : "";
    file->upem = face->units_per_EM ? face->units_per_EM : 2048;
    file->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        file->winAscent = os2->usWinAscent;
        file->winDescent = os2->usWinDescent;
        file->averageWidth = os2->xAvgCharWidth;
    } else {
        file->winAscent = face->ascender;
        file->winDescent = -face->descender;
    }
    if (file->winAscent + file->winDescent <= 0) {
        file->winAscent = file->upem * 0.8;
        file->winDescent = file->upem * 0.2;
    }
    FaceFile* result = file.get();
    m_files[key] = std::move(file);
    return result;
}

FaceFile* Engine::Match(const std::string& family, bool bold, bool italic, bool exact)
{
    if (!m_fontconfig)
        return nullptr;
    FcPattern* pattern = Pattern(family, bold, italic);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    FcChar8* path = nullptr;
    FcChar8* matched = nullptr;
    int index = 0;
    FaceFile* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        bool same = FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch
            && FcStrCmpIgnoreCase(matched, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
        if (same || !exact)
            file = Open(reinterpret_cast<const char*>(path), index);
    }
    FcPatternDestroy(match);
    return file;
}

const std::vector<Candidate>& Engine::Fallbacks(const std::string& family, bool bold, bool italic)
{
    auto key = std::make_tuple(family, bold, italic);
    if (auto it = m_fallbacks.find(key); it != m_fallbacks.end())
        return it->second;
    std::vector<Candidate>& list = m_fallbacks[key];
    if (!m_fontconfig)
        return list;
    FcPattern* pattern = Pattern(family, bold, italic);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set)
        return list;
    for (int i = 0; i < set->nfont && static_cast<int>(list.size()) < kMaxFallbacks; ++i) {
        FcChar8* path = nullptr;
        FcCharSet* charset = nullptr;
        Candidate candidate;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch
            || FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &candidate.index);
        candidate.path = reinterpret_cast<const char*>(path);
        candidate.charset = FcCharSetCopy(charset);
        list.push_back(std::move(candidate));
    }
    FcFontSetDestroy(set);
    return list;
}

std::shared_ptr<const Glyph> Engine::Render(FaceFile* file, double xPpem, double yPpem, unsigned index, bool bold)
{
    const GlyphKey key { file, std::lround(xPpem * 64), std::lround(yPpem * 64), index, bold && !file->bold };
    if (cacheEnabled)
        if (auto it = m_glyphs.find(key); it != m_glyphs.end())
            return it->second;
    auto glyph = std::make_shared<Glyph>();
    FT_Face face = file->face;
    if (FT_Set_Char_Size(face, key.xSize, key.ySize, 72, 72) == 0
        && FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL) == 0) {
        if (key.embolden)
            FT_GlyphSlot_Embolden(face->glyph);
        glyph->advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            glyph->left = face->glyph->bitmap_left;
            glyph->top = face->glyph->bitmap_top;
            glyph->width = static_cast<int>(bitmap.width);
            glyph->height = static_cast<int>(bitmap.rows);
            glyph->bits.resize(static_cast<std::size_t>(glyph->width) * glyph->height);
            for (int row = 0; row < glyph->height; ++row) {
                const unsigned char* in = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                if (bitmap.pitch < 0)
                    in = bitmap.buffer + static_cast<std::ptrdiff_t>(glyph->height - 1 - row) * -bitmap.pitch;
                std::copy_n(in, glyph->width, glyph->bits.data() + static_cast<std::size_t>(row) * glyph->width);
            }
        }
    }
    if (cacheEnabled)
        m_glyphs[key] = glyph;
    return glyph;
}

// Code point of text[i] and the units it takes; -1 for an unpaired surrogate.
std::pair<char32_t, int> DecodeAt(std::u16string_view text, std::size_t i)
{
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            return { 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2 };
        return { static_cast<char32_t>(-1), 1 };
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return { static_cast<char32_t>(-1), 1 };
    return { unit, 1 };
}

bool IsHangul(char32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

class Instance final : public FontInstance {
public:
    Instance(Engine& engine, const Request& request)
        : m_engine(engine)
        , m_request(request)
    {
        if (FaceFile* primary = engine.Match(request.family, request.bold, request.italic, false))
            Add(primary);
        else
            Trace("GDI : no font file for \"%s\"; text shows boxes\r\n", request.family.c_str());
        if (FaceFile* hangul = engine.Match(kHangulFamily, request.bold, false, true))
            Add(hangul);
        Metrics();
        MakeBox();
    }

    int Height() const override { return m_height; }
    int Ascent() const override { return m_ascent; }
    int AverageWidth() const override { return m_averageWidth; }
    std::string Family() const override { return m_members.empty() ? "" : m_members[0].file->family; }
    std::string FamilyOf(int face) const override
    {
        return face >= 0 && face < static_cast<int>(m_members.size()) ? m_members[face].file->family : "";
    }

    void Layout(std::u16string_view text, std::vector<Placed>& placed) override
    {
        std::lock_guard lock(m_engine.mutex);
        placed.clear();
        placed.reserve(text.size());
        Walk(text, [&](const std::shared_ptr<const Glyph>& glyph, int units, int face) {
            placed.push_back(Placed { glyph, units, face });
        });
    }

    int Width(std::u16string_view text) override
    {
        std::lock_guard lock(m_engine.mutex);
        int width = 0;
        Walk(text, [&](const std::shared_ptr<const Glyph>& glyph, int, int) { width += glyph->advance; });
        return width;
    }

private:
    struct Member {
        FaceFile* file;
        double xPpem;
        double yPpem;
    };

    void Add(FaceFile* file)
    {
        for (const Member& m : m_members)
            if (m.file == file)
                return;
        const double cell = file->winAscent + file->winDescent;
        const int height = std::min(m_request.height == 0 ? kDefaultCell : std::abs(m_request.height), kMaxCell);
        double yPpem = m_request.height >= 0 ? height * file->upem / cell : height;
        double xPpem = yPpem;
        if (m_request.width != 0 && file->averageWidth > 0)
            xPpem = std::min(std::abs(m_request.width), kMaxCell) * file->upem / file->averageWidth;
        m_members.push_back(Member { file, xPpem, yPpem });
    }

    void Metrics()
    {
        const int height = std::min(m_request.height == 0 ? kDefaultCell : std::abs(m_request.height), kMaxCell);
        if (m_members.empty()) {
            m_height = height;
            m_ascent = height * 4 / 5;
            m_averageWidth = height / 2;
            return;
        }
        const Member& m = m_members[0];
        const double scale = m.yPpem / m.file->upem;
        m_height = m_request.height >= 0
            ? height
            : static_cast<int>(std::lround((m.file->winAscent + m.file->winDescent) * scale));
        m_ascent = static_cast<int>(std::lround(m.file->winAscent * scale));
        m_averageWidth = static_cast<int>(std::lround(m.file->averageWidth * m.xPpem / m.file->upem));
    }

    // A hollow box three quarters of the ascent high.
    void MakeBox()
    {
        auto box = std::make_shared<Glyph>();
        box->advance = std::max(4, m_height / 2);
        box->width = box->advance - 2;
        box->height = std::max(3, m_ascent * 3 / 4);
        box->left = 1;
        box->top = box->height;
        box->bits.assign(static_cast<std::size_t>(box->width) * box->height, 0);
        for (int y = 0; y < box->height; ++y)
            for (int x = 0; x < box->width; ++x)
                if (x == 0 || y == 0 || x == box->width - 1 || y == box->height - 1)
                    box->bits[static_cast<std::size_t>(y) * box->width + x] = 255;
        m_box = box;
    }

    // Calls place(glyph, units, face) for each glyph of the text. Under the engine's lock.
    template <typename Place>
    void Walk(std::u16string_view text, Place&& place)
    {
        for (std::size_t i = 0; i < text.size();) {
            auto [code, units] = DecodeAt(text, i);
            i += units;
            auto [member, index] = Find(code);
            if (member < 0) {
                place(m_box, units, -1);
                continue;
            }
            const Member& m = m_members[member];
            place(m_engine.Render(m.file, m.xPpem, m.yPpem, index, m_request.bold), units, member);
        }
    }

    // (member, glyph index); member -1 when no face has the code point.
    std::pair<int, unsigned> Find(char32_t code)
    {
        if (code == static_cast<char32_t>(-1))
            return { -1, 0 };
        if (auto it = m_found.find(code); it != m_found.end())
            return it->second;
        std::pair<int, unsigned> found { -1, 0 };
        for (std::size_t i = 0; i < m_members.size() && found.first < 0; ++i) {
            if (i == 1 && !IsHangul(code) && m_members[1].file->family == kHangulFamily)
                continue; // NanumGothic is first only for Hangul
            if (unsigned index = FT_Get_Char_Index(m_members[i].file->face, code))
                found = { static_cast<int>(i), index };
        }
        if (found.first < 0)
            found = FromFallbacks(code);
        m_found[code] = found;
        return found;
    }

    std::pair<int, unsigned> FromFallbacks(char32_t code)
    {
        for (const Candidate& c : m_engine.Fallbacks(m_request.family, m_request.bold, m_request.italic)) {
            if (!FcCharSetHasChar(c.charset, code))
                continue;
            FaceFile* file = m_engine.Open(c.path, c.index);
            if (!file)
                continue;
            unsigned index = FT_Get_Char_Index(file->face, code);
            if (!index)
                continue;
            Add(file);
            for (std::size_t i = 0; i < m_members.size(); ++i)
                if (m_members[i].file == file)
                    return { static_cast<int>(i), index };
        }
        if (m_members.size() > 1 && m_members[1].file->family == kHangulFamily)
            if (unsigned index = FT_Get_Char_Index(m_members[1].file->face, code))
                return { 1, index };
        return { -1, 0 };
    }

    Engine& m_engine;
    Request m_request;
    std::vector<Member> m_members;
    // Hashed: a text of many scripts makes it thousands long.
    std::unordered_map<char32_t, std::pair<int, unsigned>> m_found;
    std::shared_ptr<const Glyph> m_box;
    int m_height { 0 };
    int m_ascent { 0 };
    int m_averageWidth { 0 };
};

std::shared_ptr<FontInstance> Engine::Instance(const Request& request)
{
    std::lock_guard lock(mutex);
    auto& slot = m_instances[request];
    if (!slot)
        slot = std::make_shared<class Instance>(*this, request);
    return slot;
}

}

std::shared_ptr<FontInstance> FontFor(const LOGFONTW& font)
{
    std::size_t length = 0;
    while (length < LF_FACESIZE && font.lfFaceName[length])
        ++length;
    Request request;
    request.family = Utf16ToUtf8(std::u16string_view(font.lfFaceName, length));
    if (request.family.empty())
        request.family = "Arial";
    request.height = std::clamp<int>(font.lfHeight, -kMaxCell, kMaxCell);
    request.width = std::clamp<int>(font.lfWidth, -kMaxCell, kMaxCell);
    request.bold = font.lfWeight >= kBoldWeight;
    request.italic = font.lfItalic != 0;
    return Engine::Get().Instance(request);
}

namespace test {
void SetGlyphCacheEnabled(bool enabled)
{
    Engine& engine = Engine::Get();
    std::lock_guard lock(engine.mutex);
    engine.cacheEnabled = enabled;
}

void ForgetFonts() { Engine::Get().Forget(); }
}

}
