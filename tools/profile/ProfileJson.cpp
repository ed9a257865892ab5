/*
 * Converts a profile record to JSON and back, with one table of names and member pointers driving
 * both directions. Writing visits the table and turns each member into a JSON value; reading
 * visits it again and lets overload resolution on the member's type pick the matching strict
 * reader. Reading demands exactly the table's set of names, so the output of one direction has the
 * shape the other accepts. Failures leave as exceptions that name the field.
 */
#include "ProfileJson.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace profile {
namespace {

// One entry per field, in record order; the pointer-to-member kind decides the JSON type.
template <typename F>
void forEachField(F&& f) {
    // An entry added here is at once written by ToJson and required by FromJson, so JSON made
    // before the addition is then rejected as missing that field. A member of a new type also
    // needs its own read overload.
    f("Level_Unlock", &UserData::Level_Unlock);
    f("Level_Last_Play", &UserData::Level_Last_Play);
    f("End_Tut_Level1", &UserData::End_Tut_Level1);
    f("End_Tut_Level2", &UserData::End_Tut_Level2);
    f("End_Tut_Level3", &UserData::End_Tut_Level3);
    f("Gem", &UserData::Gem);
    f("Count_Hint", &UserData::Count_Hint);
    f("Count_Play_Game", &UserData::Count_Play_Game);
    f("Count_Ads_Reward", &UserData::Count_Ads_Reward);
    f("Count_Ads_Gem", &UserData::Count_Ads_Gem);
    f("SoundEnabled", &UserData::SoundEnabled);
    f("MusicEnabled", &UserData::MusicEnabled);
    f("VibrationEnabled", &UserData::VibrationEnabled);
    f("CurrentVersion", &UserData::CurrentVersion);
    f("StarRateGame", &UserData::StarRateGame);
    f("UnlockPen", &UserData::UnlockPen);
    f("PenSelected", &UserData::PenSelected);
    f("Count_Login_Day", &UserData::Count_Login_Day);
    f("Count_Claim_Login_Day", &UserData::Count_Claim_Login_Day);
    f("dayLogin", &UserData::dayLogin);
}

[[noreturn]] void bad(const std::string& field, const std::string& why) {
    throw std::invalid_argument("field \"" + field + "\": " + why);
}

void read(const std::string& name, const nlohmann::json& v, std::int32_t& out) {
    // The unsigned test comes first because is_number_integer is also true for unsigned values.
    // 3000000000 lands here and fails against 2147483647 before the narrowing cast.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
            bad(name, "out of the int32 range");
        out = static_cast<std::int32_t>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        // Parsed text stores negative numbers as signed, so -5 takes this branch and -3000000000
        // fails the lower bound. A value such as 5.0 is a float and falls through to the error.
        std::int64_t n = v.get<std::int64_t>();
        if (n < std::numeric_limits<std::int32_t>::min()) bad(name, "out of the int32 range");
        out = static_cast<std::int32_t>(n);
    } else {
        bad(name, "expected an integer");
    }
}

void read(const std::string& name, const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) bad(name, "expected true or false");
    out = v.get<bool>();
}

void read(const std::string& name, const nlohmann::json& v, std::optional<std::string>& out) {
    // Null clears the member, while "" is kept as a present but empty string.
    if (v.is_null()) return out.reset();
    if (!v.is_string()) bad(name, "expected a string or null");
    out = v.get<std::string>();
}

void read(const std::string& name, const nlohmann::json& v, std::optional<std::vector<bool>>& out) {
    if (v.is_null()) return out.reset();
    if (!v.is_array()) bad(name, "expected an array of booleans or null");
    // Starts a fresh, present array, so [] reads as an empty array and stays distinct from null.
    out.emplace();
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_boolean()) bad(name, "element " + std::to_string(i) + " is not a boolean");
        out->push_back(v[i].get<bool>());
    }
}

}  // namespace

nlohmann::ordered_json ToJson(const UserData& d) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    forEachField([&](const char* name, auto member) {
        const auto& value = d.*member;
        using T = std::decay_t<decltype(value)>;
        // The JSON value is built from the optional's content, or is null when there is none;
        // plain integers and booleans convert directly.
        if constexpr (std::is_same_v<T, std::optional<std::string>> ||
                      std::is_same_v<T, std::optional<std::vector<bool>>>) {
            j[name] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
        } else {
            j[name] = value;
        }
    });
    return j;
}

UserData FromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::invalid_argument("the profile must be a JSON object");
    // Filled locally, so a throw part way never hands the caller a half-read profile.
    UserData d;
    std::size_t known = 0;
    forEachField([&](const char* name, auto member) {
        auto it = j.find(name);
        if (it == j.end()) bad(name, "missing");
        read(name, *it, d.*member);
        ++known;
    });
    // Every table name was found by now, so a differing size can only mean extra keys: 20 fields
    // against 21 keys leaves one to find. The slower search runs just for the error message.
    if (known != j.size())
        for (const auto& item : j.items()) {
            // A named copy: Clang 14 cannot capture a structured binding in a lambda.
            const std::string key = item.key();
            bool isField = false;
            // Visits the table for its names alone; the comparison is by text, since key is a
            // std::string.
            forEachField([&](const char* name, auto) { isField = isField || key == name; });
            if (!isField) bad(key, "not a field of the profile");
        }
    return d;
}

}  // namespace profile
