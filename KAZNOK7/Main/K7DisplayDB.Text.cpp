// CAN text records (0x3480 first and consecutive frames), 422 text records
// (0x2016) and the picture (0x2017 segments). The parsing is K7Reassembly.cpp.
#include "KAZNOK7/Main/K7DisplayDB.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "KAZNOK7/Main/K7Reassembly.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kFirstFrame = 0x10;
constexpr int kFirstFrameDataAt = 2; // b2..b7 follow the length byte
constexpr int kText422DataAt = 2;
constexpr int kPictureDataAt = 7;

int LittleEndian(const BYTE* data, int at) { return data[at] | (data[at + 1] << 8); }

}

// 0x3480: b0 0x10 opens a record (b1 its length, b2..b7 data); any other b0
// continues it with b1..b7. A record completes with the byte that fills it;
// what follows in that frame stays in the cleared buffer until the next first
// frame drops it.
template <class Profile>
void CK7DisplayDB<Profile>::OnMultiFrameText(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    if (data[0] == kFirstFrame) {
        m_multiFrame.Clear();
        state.CanTextCount = 0;
        state.SpareTextCount = 0;
        m_multiFrame.ExpectedLength = data[1];
        for (int i = kFirstFrameDataAt; i < kCanFrameBytes; ++i)
            m_multiFrame.Append(data[i]);
        return;
    }
    for (int i = 1; i < kCanFrameBytes; ++i) {
        if (m_multiFrame.IsComplete()) {
            if (!ParseTextFields(m_multiFrame.Data, m_multiFrame.ExpectedLength, state))
                return;
            if (m_listener) {
                m_listener->OnCANStringChanged(&state);
                m_multiFrame.Clear();
            }
        }
        m_multiFrame.Append(data[i]);
    }
    if (m_multiFrame.IsComplete() && ParseTextFields(m_multiFrame.Data, m_multiFrame.ExpectedLength, state)
        && m_listener) {
        m_listener->OnCANStringChanged(&state);
        m_multiFrame.Clear();
    }
}

// 0x2016: u16 length, then the record. Only what fits the 512-byte buffer and
// what actually came is copied, whatever the length field claims.
template <class Profile>
void CK7DisplayDB<Profile>::On422TextMsg(const BYTE* data, int length)
{
    K7DisplayState& state = m_library.display;
    m_text422.Clear();
    m_text422.ExpectedLength = static_cast<WORD>(LittleEndian(data, 0));
    const int present = std::max(length - kText422DataAt, 0);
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
    if (length < kPictureHeaderBytes || length >= kPictureMessageLimit)
        return;
    const int inputLength = LittleEndian(data, 1);
    const int checkLength = LittleEndian(data, 3);
    const int index = data[5];
    const int count = data[6];
    if (checkLength > inputLength || checkLength > kRunLengthOutputLimit || count > kPictureSegmentLimit
        || index >= kPictureSegmentLimit) {
        ResetPicture();
        return;
    }
    if (index == 0) {
        ResetPicture();
    } else if (index != m_nextPictureSegment) {
        ResetPicture();
        return;
    } else {
        ++m_nextPictureSegment;
    }

    PictureInfo& picture = m_library.picture;
    picture.PictureKind = AudioModeFromRawByte(data[0]);
    if (m_pictureBytes > kPicturePixels) {
        ResetPicture();
        return;
    }
    const int room = std::min(kRunLengthOutputLimit, kPicturePixels - m_pictureBytes);
    DecodeRunLength(data + kPictureDataAt, inputLength, length - kPictureDataAt, picture.Pixels + m_pictureBytes, room);
    m_pictureBytes += inputLength;
    if (index >= count - 1 && m_listener)
        m_listener->OnPictureComplete(&picture);
}

#define K7_TEXT_DECODERS(P)                                                                                            \
    template void CK7DisplayDB<P>::OnMultiFrameText(const BYTE*, int);                                                 \
    template void CK7DisplayDB<P>::On422TextMsg(const BYTE*, int);                                                     \
    template void CK7DisplayDB<P>::OnPictureSegment(const BYTE*, int);                                                 \
    template void CK7DisplayDB<P>::ResetPicture();

K7_TEXT_DECODERS(K7Profile2013)
K7_TEXT_DECODERS(HGGRDProfile2013)
