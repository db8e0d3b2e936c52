// velka-scene: a small framework program for trying the display by hand and
// in tests. Its main dialog covers the screen like the overlay (800x528 at
// y -48); a tap on the blue button shrinks it to an 800x48 bar at the bottom,
// a tap on the bar brings the full screen back. Every tap is traced as
// "scene : touch X Y" in window coordinates and marked where it landed.
//
//   velka-scene &
//   velka-display touch 720 32 && velka-display snapshot scene.png
#include "platform/Trace.h"
#include "platform/afx/CDialog.h"
#include "platform/afx/CWinApp.h"
#include "platform/afx/CWndDC.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kUsage = "Usage: velka-scene\n"
                               "\n"
                               "A window to try the display with: an 800x528 dialog at y -48 like the overlay;\n"
                               "a tap on its blue button shrinks it to an 800x48 bar, a tap on the bar brings\n"
                               "it back. Every tap is traced as \"scene : touch X Y\". It runs until closed\n"
                               "(velka-display, SIGTERM, or the SDL window with VELKA_DISPLAY=sdl).\n";
constexpr UINT kSceneTemplate = 102;
const CRect kFull { 0, -48, 800, 480 };
const CRect kBar { 0, 432, 800, 480 };
// The hide button of the full screen, in window coordinates.
const CRect kHideButton { 699, 61, 794, 112 };
constexpr COLORREF kBackground = RGB(32, 48, 64);
constexpr COLORREF kBarColour = RGB(64, 64, 96);
constexpr COLORREF kButton = RGB(40, 90, 200);
constexpr COLORREF kMark = RGB(255, 200, 0);
constexpr COLORREF kText = RGB(0xED, 0xE9, 0xE5);
constexpr int kMarkSize = 8;

class CSceneDlg : public CDialog {
public:
    CSceneDlg()
        : CDialog(kSceneTemplate)
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        MoveWindow(&kFull);
        return TRUE;
    }

    BOOL OnEraseBkgnd(CDC*) override { return FALSE; } // the paint covers everything

    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        bool full = client.Height() > kBar.Height();
        dc.FillSolidRect(&client, full ? kBackground : kBarColour);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kText);
        CFont font;
        font.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
            CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, u"Arial");
        CFont* old = dc.SelectObject(&font);
        if (full) {
            dc.FillSolidRect(&kHideButton, kButton);
            dc.TextOut(20, 60, u"velka-scene: tap the blue button");
        } else {
            dc.TextOut(20, 14, u"velka-scene bar: tap to enlarge");
        }
        dc.SelectObject(old);
        if (m_marked)
            dc.FillSolidRect(m_mark.x - kMarkSize / 2, m_mark.y - kMarkSize / 2, kMarkSize, kMarkSize, kMark);
    }

    void OnLButtonDown(UINT, POINT point) override
    {
        Trace("scene : touch %d %d\r\n", static_cast<int>(point.x), static_cast<int>(point.y));
        CRect client;
        GetClientRect(&client);
        bool full = client.Height() > kBar.Height();
        m_marked = false;
        if (full && kHideButton.PtInRect(point)) {
            MoveWindow(&kBar);
        } else if (!full) {
            MoveWindow(&kFull);
        } else {
            m_marked = true;
            m_mark = point;
            Invalidate(FALSE);
        }
    }

private:
    bool m_marked { false };
    CPoint m_mark;
};

class CSceneApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        RegisterDialogTemplate(DialogTemplate {
            kSceneTemplate, WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 470, 395, u"VELKA", u"MS Sans Serif", 8, {} });
        CSceneDlg dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
};

CSceneApp theApp;

}

int main(int argc, char** argv)
{
    // It takes no options: say so rather than run a window a person asking
    // for help did not want.
    if (argc > 1) {
        const std::string_view arg = argv[1];
        const bool help = arg == "--help" || arg == "-h";
        std::fputs(help ? kUsage : "velka-scene: it takes no arguments (--help)\n", help ? stdout : stderr);
        return help ? 0 : 2;
    }
    return AfxWinMain(argc, argv);
}
