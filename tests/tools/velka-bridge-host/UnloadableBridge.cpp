// Has the K7 frame's first export, but needs a symbol no library gives: the
// loader refuses it and names the symbol.
extern "C" int VelkaNoSuchSymbol(int value);

extern "C" __attribute__((visibility("default"))) int KAZNOK7_Create(int* id)
{
    return VelkaNoSuchSymbol(id != nullptr ? *id : 0);
}
