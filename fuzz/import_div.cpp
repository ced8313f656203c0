// libFuzzer target: the line checks of the .div annex file.
#include "ImportFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzLineasAnexo(3, data, size);
}
