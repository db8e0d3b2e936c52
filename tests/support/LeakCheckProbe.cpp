// Threads that took a loaded library's thread-locals, still running when the
// program exits: the leak check at exit must scan them and end clean. Run by
// the test LeakCheck.ScansTheThreadLocalsOfALoadedLibrary.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

int main()
{
    void* library = dlopen(VELKA_LEAK_CHECK_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<void (*)()>(dlsym(library, "VelkaLeakCheckProbeTouch"));
    if (!touch) {
        std::fprintf(stderr, "dlsym: %s\n", dlerror());
        return 2;
    }
    constexpr int kThreads = 16;
    std::atomic<int> touched { 0 };
    for (int i = 0; i < kThreads; ++i) {
        std::thread([&] {
            touch();
            ++touched;
            touched.notify_one();
            for (;;)
                pause();
        }).detach();
    }
    for (int seen = touched.load(); seen < kThreads; seen = touched.load())
        touched.wait(seen);
    touch();
    std::printf("%d threads hold the library's thread-locals\n", kThreads);
    return 0;
}
