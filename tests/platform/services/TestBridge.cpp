// A stand-in bridge library for the loader tests.
extern "C" __attribute__((visibility("default"))) int KAZNOTEST_Answer(int x) { return x + 42; }
