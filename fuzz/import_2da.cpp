// libFuzzer target: the line checks of the .2da annex file.
#include "ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzLineasAnexo(1, data, size);
}
