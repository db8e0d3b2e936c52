// A paint target's scene: made once, where libFuzzer runs the initialiser
// before the first input, so loading the bitmaps counts against no input's
// time limit. A scene that could not be made ends the run.
#pragma once

#include <cstdlib>

namespace velka::fuzz {

template <class Scene>
Scene& ReadyScene()
{
    static Scene scene;
    if (!scene.ready)
        std::abort();
    return scene;
}

}
