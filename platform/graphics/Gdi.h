// The drawing calls of the unit's GDI, on 32-bit surfaces.
//
// Handles are generation-checked: a stale or twice-deleted handle fails and is
// traced instead of touching freed memory. All calls may be made from any
// thread; one lock keeps the object table and the pixels consistent.
// Rectangles are half-open (right = left + width).
#pragma once

#include "platform/Types.h"
#include "platform/graphics/Surface.h"

#include <memory>
#include <mutex>
#include <span>
#include <vector>

// Raster operations, background modes, alignment, text options.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

inline constexpr UINT ETO_OPAQUE = 2;
inline constexpr UINT ETO_CLIPPED = 4;

inline constexpr UINT DT_TOP = 0x0;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_NOCLIP = 0x100;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;

// System metrics of the 800x480 screen.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 480;

// Fonts.
inline constexpr int LF_FACESIZE = 32;
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FF_SWISS = 0x20;

struct LOGFONTW {
    LONG lfHeight { 0 };
    LONG lfWidth { 0 };
    LONG lfEscapement { 0 };
    LONG lfOrientation { 0 };
    LONG lfWeight { 0 };
    BYTE lfItalic { 0 };
    BYTE lfUnderline { 0 };
    BYTE lfStrikeOut { 0 };
    BYTE lfCharSet { 0 };
    BYTE lfOutPrecision { 0 };
    BYTE lfClipPrecision { 0 };
    BYTE lfQuality { 0 };
    BYTE lfPitchAndFamily { 0 };
    WCHAR lfFaceName[LF_FACESIZE] {};
};

// Pens and stock objects. A dotted pen draws runs of three pixels with gaps
// of three, the gaps in the background colour when the background mode is
// OPAQUE; wider than one pixel it draws solid.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DOT = 2;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;

int GetSystemMetrics(int index);

// Device contexts. A memory DC starts with a 1x1 stock bitmap selected; its
// drawing area is the selected bitmap.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Returns the previous object of that kind, or null (a bitmap may be selected
// into one memory DC at a time; bitmaps cannot be selected into surface DCs).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Fails for stale handles and for objects still selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;
inline constexpr UINT OBJ_BITMAP = 7;

// Previous value, or GDI_ERROR / 0 / CLR_INVALID for a bad DC.
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
COLORREF GetBkColor(HDC hdc);

// Copies. Only SRCCOPY; a source rectangle that leaves its bitmap copies the
// covered part only. TransparentImage takes a DC or a bitmap as source, skips
// pixels equal to the key exactly and does not stretch (sizes must match).
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int xSource, int ySource, DWORD rop);
BOOL TransparentImage(HDC dest, int x, int y, int cx, int cy, HANDLE source, int xSource, int ySource, int cxSource,
    int cySource, COLORREF key);

// TRUE when some part of the logical rectangle lies inside what the DC may
// draw on (its bitmap or surface, and its clip).
BOOL RectVisible(HDC hdc, const RECT* rect);

// Solid brushes; PS_SOLID and PS_DOT pens (other styles draw nothing).
HBRUSH CreateSolidBrush(COLORREF colour);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
HPEN CreatePen(int style, int width, COLORREF colour);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);

// Text. A positive height is the cell height (ascent + descent), a negative one
// the em height; weight >= 600 is bold. Advances are whole pixels, no kerning.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
    LPCWSTR face);
HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx);
// Single line only (DT_SINGLELINE is implied); count -1 = zero-terminated.
int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);

struct TEXTMETRICW {
    LONG tmHeight { 0 };
    LONG tmAscent { 0 };
    LONG tmDescent { 0 };
    LONG tmAveCharWidth { 0 };
    LONG tmMaxCharWidth { 0 };
    LONG tmWeight { 0 };
};
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);

namespace platform::gfx {

// A DC that draws onto `surface` with logical (0, 0) at `origin` (surface
// coordinates), limited to the union of `clip` (half-open rectangles in
// surface coordinates; an empty list draws nothing). For the window system's
// paint and window DCs; release it with DeleteDC.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip);

// The pixels behind a bitmap or behind a DC's drawing area (null when the
// handle is bad). Read them while nothing draws, or under LockDrawing().
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap);
std::shared_ptr<Surface> SurfaceOfDC(HDC hdc);

// The lock every drawing call holds; a composer takes it to read pixels that
// other threads draw into.
std::unique_lock<std::recursive_mutex> LockDrawing();

// Limits what a memory DC draws to the union of `clip` (its bitmap's
// coordinates; an empty list draws nothing) until ResetClip. Window DCs keep
// the clip they were made with and refuse both.
BOOL SelectClipRects(HDC hdc, const std::vector<RECT>& clip);
BOOL ResetClip(HDC hdc);

// The framework's FillSolidRect: sets the background colour and fills with it.
BOOL FillSolid(HDC hdc, const RECT& rect, COLORREF colour);

// One row of `colours.size()` pixels at (x, y), as that many one-pixel
// FillSolidRect calls would draw them (clip and origin alike) but under one
// lock, and leaving the background colour as it was.
BOOL DrawPixelRow(HDC hdc, int x, int y, std::span<const COLORREF> colours);

// True while `handle` names a live DC or GDI object (no trace).
bool IsLiveHandle(const void* handle);

// Live GDI objects and DCs (stock objects excluded); tests compare before and after.
std::size_t LiveObjectCount();

namespace test {
// The next `count` SelectObject calls fail (return null) as if the object could not be selected.
void FailSelectObject(int count);
}

}
