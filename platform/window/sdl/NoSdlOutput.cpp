// Builds without the SDL back-end (VELKA_GUI off).
#include "platform/window/Output.h"

namespace platform::display {

std::unique_ptr<Output> CreateSdlOutput(std::string* error)
{
    *error = "built without SDL";
    return nullptr;
}

}
