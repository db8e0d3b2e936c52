// Helpers of the Tavrin tests: those of every program, and resource set-up.
#pragma once

#include "platform/graphics/Resource.h"
#include "platform/window/Window.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/Signature.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace velka::test {

// Bitmaps from the build's velka-art output.
inline void UseTavrinResources() { platform::gfx::SetResourceDirectory(TavrinResourceDirectory()); }

// Runs `dialog` modally here while `drive` runs beside it once the dialog is
// ready (its `ready` and `window`, set in OnInitDialog); then closes it. A
// start that does not come still closes it: the case fails with its reasons
// instead of running to its TIMEOUT.
template <class Dialog>
void RunModal(Dialog& dialog, const std::function<void()>& drive)
{
    std::thread driver([&] {
        if (WaitUntil([&] { return dialog.ready.load(); }, CaseBudgetLeft()))
            drive();
        else
            ADD_FAILURE() << "the dialog did not start";
        WaitUntil([&] { return dialog.window.load() != nullptr; }, CaseBudgetLeft());
        PostMessageW(dialog.window.load(), WM_CLOSE, 0, 0);
    });
    dialog.DoModal();
    driver.join();
}

}
