// libFuzzer target: the line checks of the .3ra annex file.
#include "ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzLineasAnexo(2, data, size);
}
