// Loads like a bridge library and has the K7 frame's first export, but no other.
extern "C" __attribute__((visibility("default"))) int KAZNOK7_Create(int* id)
{
    if (id != nullptr)
        *id = 0;
    return 2;
}
