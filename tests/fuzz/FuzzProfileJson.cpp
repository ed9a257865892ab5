// libFuzzer target: the profile tool's encode on arbitrary JSON text. A profile the JSON reader
// accepts must encode to a record that reads back to the same profile and the same JSON; only
// the JSON parser's errors and the reader's std::invalid_argument may come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ProfileJson.h"
#include "save/NrbfReader.h"
#include "save/NrbfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UserData d;
    try {
        d = profile::FromJson(nlohmann::json::parse(data, data + size));
    } catch (const nlohmann::json::exception&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    std::vector<std::uint8_t> record = save::NrbfWriter().Write(d);
    UserData back = save::NrbfReader().Read(record);
    if (!(back == d)) std::abort();
    if (profile::ToJson(back) != profile::ToJson(d)) std::abort();
    if (!(profile::FromJson(nlohmann::json::parse(profile::ToJson(d).dump())) == d)) std::abort();
    return 0;
}
