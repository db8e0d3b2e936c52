#include "platform/bus/BusProtocol.h"
#include "platform/bus/Bus.h"
#include "platform/bus/BusTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::bus::AcceptedFromPeers;
using platform::bus::Action;
using platform::bus::AllowFromPeers;
using platform::bus::Decide;
using platform::bus::Decision;
using platform::bus::ForeignHandle;
using platform::bus::ForeignPid;
using platform::bus::ForeignWindow;
using platform::bus::InboundCall;
using platform::bus::IsForeignHandle;
using platform::bus::kMaxCopyData;
using platform::bus::kProcessInterface;
using platform::bus::kWindowInterface;
using platform::bus::ProcessBusName;
using platform::bus::TitleBusName;
using platform::bus::test::ResetPeerMessages;

InboundCall Call(std::string path, std::string member, std::string signature)
{
    InboundCall c;
    c.path = std::move(path);
    c.interface = path.rfind("/org/velka/Process", 0) == 0 ? kProcessInterface : kWindowInterface;
    c.member = std::move(member);
    c.signature = std::move(signature);
    return c;
}

TEST(BusProtocol, InboundCallsAreCheckedBeforeAnythingIsPosted)
{
    InboundCall post = Call("/org/velka/Window/131072", "Post", "suxx");
    post.name = "WM_VELKA_POPUP";
    InboundCall longName = post;
    longName.name.assign(256, 'A');
    InboundCall badUtf8 = post;
    badUtf8.name = "\xC3\x28";
    InboundCall overlong = post;
    overlong.name = "\xC0\xAF"; // '/' spelt in two bytes
    InboundCall pointer = post;
    pointer.name.clear();
    pointer.message = 0x004A; // WM_COPYDATA by number
    InboundCall fixed = post;
    fixed.name.clear();
    fixed.message = 0x3439;
    AllowFromPeers(0x3439);
    InboundCall unlisted = fixed;
    unlisted.message = 0x3438;
    InboundCall copy = Call("/org/velka/Window", "CopyData", "xxay");
    copy.data.assign(kMaxCopyData, 'x');
    InboundCall bigCopy = copy;
    bigCopy.data.push_back('x');
    InboundCall process = Call("/org/velka/Process", "Windows", "");
    process.interface = kProcessInterface;
    InboundCall wrongInterface = post;
    wrongInterface.interface = "org.velka.Other";
    struct Case {
        const char* what;
        InboundCall call;
        Action action;
    };
    const Case cases[] = {
        { "post by name", post, Action::Post },
        { "name of 255 bytes is the limit",
            [&] {
                auto c = post;
                c.name.assign(255, 'A');
                return c;
            }(),
            Action::Post },
        { "name over 255 bytes", longName, Action::Refuse },
        { "name not UTF-8", badUtf8, Action::Refuse },
        { "overlong UTF-8", overlong, Action::Refuse },
        { "pointer message by number", pointer, Action::Refuse },
        { "fixed id the program allowed", fixed, Action::Post },
        { "fixed id nobody allowed", unlisted, Action::Refuse },
        { "copy data of 64 KiB", copy, Action::CopyData },
        { "copy data over 64 KiB", bigCopy, Action::Refuse },
        { "window list", process, Action::Windows },
        { "unknown method", Call("/org/velka/Window/5", "Explode", ""), Action::Refuse },
        { "wrong signature", Call("/org/velka/Window/5", "Show", "s"), Action::Refuse },
        { "wrong interface", wrongInterface, Action::Refuse },
        { "leading zero", Call("/org/velka/Window/05", "Title", ""), Action::Refuse },
        { "window 0", Call("/org/velka/Window/0", "Title", ""), Action::Refuse },
        { "beyond 32 bits", Call("/org/velka/Window/4294967296", "Title", ""), Action::Refuse },
        { "other object", Call("/org/velka/Windows/5", "Title", ""), Action::Refuse },
        { "titled window", Call("/org/velka/Window", "BringToTop", ""), Action::BringToTop },
    };
    for (const auto& c : cases) {
        Decision d = Decide(c.call);
        EXPECT_EQ(d.action, c.action) << c.what;
        EXPECT_EQ(d.action == Action::Refuse, d.error != nullptr) << c.what;
    }
    EXPECT_EQ(Decide(Call("/org/velka/Window/131072", "Id", "")).window, 131072u);
    EXPECT_TRUE(Decide(Call("/org/velka/Window", "Id", "")).titled);
    ResetPeerMessages();
}

// Every fixed number a peer could post or send: only WM_CLOSE and what the
// program allowed pass; registered messages pass by name whatever their id.
TEST(BusProtocol, PeersReachOnlyTheAllowListByNumber)
{
    ResetPeerMessages();
    constexpr UINT kActivate = 0x0400 + 12345;
    AllowFromPeers(kActivate);
    AllowFromPeers(0x004A); // a pointer message is never let in
    InboundCall call;
    call.path = "/org/velka/Window/131072";
    call.interface = "org.velka.Window";
    call.signature = "suxx";
    call.wParam = call.lParam = 0x4141414141414141;
    std::vector<UINT> numbers;
    for (UINT m = 0; m <= 0x3FF; ++m)
        numbers.push_back(m);
    for (UINT m : { 0x0400u, 0x0401u, kActivate - 1, kActivate, kActivate + 1, 0x8000u, 0x8047u, 0xBFFFu, 0xC000u,
             0xC123u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu })
        numbers.push_back(m);
    for (const char* member : { "Post", "Send" }) {
        call.member = member;
        for (UINT m : numbers) {
            call.message = m;
            const bool expected = m == 0x0010 || m == kActivate;
            const Decision d = Decide(call);
            EXPECT_EQ(d.action != Action::Refuse, expected) << member << " 0x" << std::hex << m;
            EXPECT_EQ(d.unlisted, !expected) << member << " 0x" << std::hex << m;
            EXPECT_EQ(AcceptedFromPeers(m), expected) << std::hex << m;
        }
        call.message = 0x0113;
        call.name = "WM_SH_VELKASHOW";
        EXPECT_NE(Decide(call).action, Action::Refuse) << member;
        call.name.clear();
    }
    ResetPeerMessages();
    EXPECT_FALSE(AcceptedFromPeers(kActivate));
    EXPECT_TRUE(AcceptedFromPeers(0x0010));
}

TEST(BusProtocol, NamesAndHandles)
{
    EXPECT_EQ(TitleBusName(u"RuDu"), "org.velka.Title.tRuDu");
    EXPECT_EQ(TitleBusName(u"VELKA_CALLER"), "org.velka.Title.tVELKA_5FCALLER");
    EXPECT_EQ(TitleBusName(u"a b.\u00e9"), "org.velka.Title.ta_20b_2E_C3_A9");
    EXPECT_EQ(TitleBusName(std::u16string(300, u'x')), std::nullopt);
    EXPECT_EQ(ProcessBusName(4242), "org.velka.Process.p4242");
    HWND h = ForeignHandle(4194303, 0x20000);
    EXPECT_TRUE(IsForeignHandle(h));
    EXPECT_EQ(ForeignPid(h), 4194303u);
    EXPECT_EQ(ForeignWindow(h), 0x20000u);
    EXPECT_FALSE(IsForeignHandle(reinterpret_cast<HWND>(std::uintptr_t { 0x20000 })));
    EXPECT_FALSE(IsForeignHandle(reinterpret_cast<HWND>(std::uintptr_t { 0xFFFF })));
}

}
