// libFuzzer target: the record reader on arbitrary bytes. It must return a profile or throw
// DecodeError; anything else (a crash, another exception, a sanitizer report) is a bug.
#include <cstddef>
#include <cstdint>

#include "save/NrbfReader.h"
#include "save/SaveErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        save::NrbfReader().Read({data, size});
    } catch (const save::DecodeError&) {
    }
    return 0;
}
