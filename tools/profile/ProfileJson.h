#pragma once
// The profile as JSON: the 20 fields by name in record order; absent strings and an absent pen
// array are null, the pen array is an array of booleans.
#include <nlohmann/json.hpp>

#include "base/UserData.h"

namespace profile {

nlohmann::ordered_json ToJson(const UserData& d);

// Throws std::invalid_argument naming the field when a field is missing, unknown or of the
// wrong type or range.
UserData FromJson(const nlohmann::json& j);

}  // namespace profile
