// Messages into the Zaziziv display database with VelkaGUI's main dialog as
// its listener, as the link thread delivers them: the dialog's handlers copy
// and compare the records, select screens, invalidate, show, hide and
// broadcast. The dialog has no window and no link threads (it never ran
// OnInitDialog); its registry is a folder of its own, and the thread timers
// it leaves go after each input.
//   byte 0: bit 0 the module's version first (the link-valid gate opens),
//           bit 1 display not allowed (the shell's request)
//   then per message: id (2), length (2), the bytes
#include "VelkaGUI/VelkaGUIDlg.h"
#include "fuzz/support/ScratchFolder.h"
#include "fuzz/support/ThreadTimers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Dialog {
    Dialog()
        : scratch("velka-dlgfuzz")
        , folder(scratch.Path())
    {
        setenv("VELKA_REGISTRY", (folder + "/registry").c_str(), 1);
        dialog = std::make_unique<CVelkaGUIDlg>();
        dialog->Database().SetListener(dialog.get());
    }
    // The dialog goes before its registry's folder.
    ~Dialog() { dialog.reset(); }
    velka::fuzz::ThreadTimers timers;
    velka::fuzz::ScratchFolder scratch;
    std::string folder;
    std::unique_ptr<CVelkaGUIDlg> dialog;
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    static Dialog scene;
    CVelkaGUIDlg& dialog = *scene.dialog;
    dialog.OnShellDisplay((data[0] & 2) ? 0 : 1);
    if (data[0] & 1) {
        const BYTE version[] = { 15, 'M' };
        dialog.Database().OnMessage(0x2000, version, sizeof version);
    }
    std::size_t at = 1;
    while (at + 4 <= size) {
        const WORD id = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        const std::size_t length = std::min<std::size_t>(data[at + 2] | (data[at + 3] << 8), size - at - 4);
        at += 4;
        // A copy of exactly the message's size, so a read past it is seen.
        const auto copy = std::make_unique<BYTE[]>(length);
        std::copy_n(data + at, length, copy.get());
        dialog.Database().OnMessage(id, length ? copy.get() : nullptr, static_cast<int>(length));
        at += length;
    }
    scene.timers.Drop();
    return 0;
}
