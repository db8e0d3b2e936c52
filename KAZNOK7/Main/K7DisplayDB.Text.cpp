// CAN text records (0x3480 first and consecutive frames), 422 text records
// (0x2016) and the picture (0x2017 segments). The parsing is K7Reassembly.cpp.
#include "KAZNOK7/Main/K7DisplayDB.h"
#include "CECommonFiles/Decode/MultiFrameAssembly.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "KAZNOK7/Main/K7Reassembly.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kText422DataAt = 2;
// Kind (1), L1 (2), L2 (2), index (1) and count (1) make 7 bytes, the same size as
// kPictureHeaderBytes.
constexpr int kPictureDataAt = 7;

}

// 0x3480: a frame of a CAN text record (MultiFrameAssembly.h).
template <class Profile>
void CK7DisplayDB<Profile>::OnMultiFrameText(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    AssembleMultiFrame(
        m_multiFrame, data,
        [&state] {
            // With the count at 0, GetPopupText takes no line from CanTexts.
            state.CanTextCount = 0;
            state.SpareTextCount = 0;
        },
        [this, &state](const BYTE* record, int length) {
            // A record that does not parse is reported as Refused and the listener is not called.
            if (!ParseTextFields(record, length, state))
                return EMultiFrameRecord::Refused;
            // The fields are already in the state at this point, so Kept means parsed but not
            // announced to anyone.
            if (!m_listener)
                return EMultiFrameRecord::Kept;
            m_listener->OnCANStringChanged(&state);
            return EMultiFrameRecord::Taken;
        });
}

// 0x2016: u16 length, then the record. Only what fits the 512-byte buffer and
// what actually came is copied, whatever the length field claims.
template <class Profile>
void CK7DisplayDB<Profile>::On422TextMsg(const BYTE* data, int length)
{
    K7DisplayState& state = m_library.display;
    m_text422.Clear();
    m_text422.ExpectedLength = ReadLittleEndian<WORD>(data);
    const int present = std::max(length - kText422DataAt, 0);
    // The smallest of three limits wins. A length field of 600 in a 302-byte message copies 300
    // bytes; in a 700-byte message it copies 512. The subtraction above is held at 0 so that count
    // cannot go negative before the cast to size_t.
    const int count = std::min({ static_cast<int>(m_text422.ExpectedLength), present, kText422BufferBytes });
    std::memcpy(m_text422.Data, data + kText422DataAt, static_cast<std::size_t>(count));
    m_text422.Count = static_cast<WORD>(count);
    Parse422Text(m_text422.Data, count, state);
    if (m_listener)
        m_listener->On422StringChanged(&state);
    m_text422.Clear();
}

template <class Profile>
void CK7DisplayDB<Profile>::ResetPicture()
{
    m_pictureBytes = 0;
    // Segment 0 is accepted by its own branch in OnPictureSegment, so the first number to compare
    // against is 1.
    m_nextPictureSegment = 1;
    m_library.picture = PictureInfo {};
    if (m_listener)
        m_listener->OnPictureCleared();
}

// 0x2017: one run-length-coded segment of the 100x100 picture. A segment
// never writes past the pixels, whatever L1 and the byte count say.
template <class Profile>
void CK7DisplayDB<Profile>::OnPictureSegment(const BYTE* data, int length)
{
    // A message of impossible size is dropped and leaves the picture so far alone, whereas bad
    // header values below discard it.
    if (length < kPictureHeaderBytes || length >= kPictureMessageLimit)
        return;
    const int inputLength = ReadLittleEndian<WORD>(data + 1);
    const int checkLength = ReadLittleEndian<WORD>(data + 3);
    const int index = data[5];
    const int count = data[6];
    if (checkLength > inputLength || checkLength > kRunLengthOutputLimit || count > kPictureSegmentLimit
        || index >= kPictureSegmentLimit) {
        ResetPicture();
        return;
    }
    // Segment 0 starts a new picture, so the listener hears OnPictureCleared before its pixels are
    // decoded.
    if (index == 0) {
        ResetPicture();
    } else if (index != m_nextPictureSegment) {
        // A gap or repeat drops the whole picture: after segments 0 and 1, a 3 clears it.
        ResetPicture();
        return;
    } else {
        ++m_nextPictureSegment;
    }

    PictureInfo& picture = m_library.picture;
    picture.PictureKind = AudioModeFromRawByte(data[0]);
    // m_pictureBytes grows by the stated L1, not by the pixels written, so it can pass the end.
    // Testing it first keeps room from going negative.
    if (m_pictureBytes > kPicturePixels) {
        ResetPicture();
        return;
    }
    // With 9000 of the 10000 pixels used, at most 1000 more may be written.
    const int room = std::min(kRunLengthOutputLimit, kPicturePixels - m_pictureBytes);
    DecodeRunLength(data + kPictureDataAt, inputLength, length - kPictureDataAt, picture.Pixels + m_pictureBytes, room);
    m_pictureBytes += inputLength;
    // With count 4, index 3 completes the picture. The listener gets the library's own picture,
    // not a copy.
    if (index >= count - 1 && m_listener)
        m_listener->OnPictureComplete(&picture);
}

// The bodies are visible only in this file, so they must be instantiated here for RouteOf to link.
// A new decoder in this file needs its line in this list.
#define K7_TEXT_DECODERS(P)                                                                                            \
    template void CK7DisplayDB<P>::OnMultiFrameText(const BYTE*, int);                                                 \
    template void CK7DisplayDB<P>::On422TextMsg(const BYTE*, int);                                                     \
    template void CK7DisplayDB<P>::OnPictureSegment(const BYTE*, int);                                                 \
    template void CK7DisplayDB<P>::ResetPicture();

K7_TEXT_DECODERS(VELKA_BRIDGE_PROFILE)
