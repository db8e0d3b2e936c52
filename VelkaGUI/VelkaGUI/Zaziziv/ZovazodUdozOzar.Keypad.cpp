// The key pad's pressed picture: one key at a time, from a touch down on it
// to the next touch up.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"

namespace {

// Entries that are a key of their own (not 6, 7 nor the four combined ones).
constexpr bool IsPressableIndex(int index)
{
    return index >= 0 && index < static_cast<int>(kKeyCount) && index != 6 && index != 7
        && kKeyPressedBitmaps[static_cast<std::size_t>(index)] != 0;
}

}

BOOL CZovazodUdozOzar::PressKey(int index)
{
    m_nPressedKey = index;
    if (index >= 0 && index < static_cast<int>(kKeyCount))
        Invalidate(g_rcKeys[static_cast<std::size_t>(index)]);
    return TRUE;
}

BOOL CZovazodUdozOzar::ReleaseKey()
{
    const int old = m_nPressedKey.exchange(-1);
    if (IsPressableIndex(old))
        Invalidate(g_rcKeys[static_cast<std::size_t>(old)]);
    return TRUE;
}

void CZovazodUdozOzar::DrawPressedKey(CDC* pDC)
{
    int index = m_nPressedKey;
    if (!IsPressableIndex(index))
        return;
    // Keys 5 and 6 have pictures of their own for the other background.
    if ((index == 4 || index == 5) && AudioInfo()->BackgroundType != 1)
        index += 2;
    const auto entry = static_cast<std::size_t>(index);
    DrawFrame(pDC, kKeyPressedBitmaps[entry], g_rcKeys[entry]);
}
