// A program's main dialog that says when its OnInitDialog has run, so a test
// or benchmark on another thread waits for the window before it talks to it.
#pragma once

#include "platform/afx/CDialog.h"

#include <atomic>

namespace velka::test {

template <class Dialog>
class CReadyDialog : public Dialog {
public:
    std::atomic<bool> ready { false };

    BOOL OnInitDialog() override
    {
        const BOOL result = Dialog::OnInitDialog();
        ready = true;
        return result;
    }
};

}
