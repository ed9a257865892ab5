// libFuzzer target: a save file's bytes through decryption and the record reader, as a load
// does. Only DecryptError and DecodeError may come out.
#include <cstddef>
#include <cstdint>

#include "save/DesEncryption.h"
#include "save/NrbfReader.h"
#include "save/SaveErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const save::DesEncryption des("Kp7.Vault.QZ@1958");
    try {
        save::NrbfReader().Read(des.Decrypt({data, size}));
    } catch (const save::DecryptError&) {
    } catch (const save::DecodeError&) {
    }
    return 0;
}
