/*
 * Describes analytics events as typed records and turns their values into text. Each entry of a
 * record's Fields() pairs a name with a member pointer; the value read through that pointer goes
 * to FieldText, whose overload for the type gives the text, using EnumName for enumerations.
 * IntText and FloatText do the same job for plain numbers. A new enumerator therefore needs a case
 * in its EnumName, and a new record field needs an entry in Fields().
 */
#pragma once
// Analytics event records: small value records whose fields are read in declaration order.
//
// The first field of a record holds the event name as a one-enumerator enumeration; every
// further field is an enumeration (sent as its enumerator's name), a text, or absent. Each
// record lists its fields in Fields(), in declaration order, so the tracker can walk them.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

// The member pointer carries the field's type, so the entries of one record differ in type and are
// kept in a tuple, not an array. For a record r and an entry f, r.*(f.member) reads the value.
template <class Record, class T>
struct EventField {
    const char* name;
    T Record::*member;
};

struct Feature_LEVEL_STATUS {
    enum class EVENT_NAME { level_status };
    // NONE is a value like the others: FieldText gives the text "NONE" for it, whereas an unset
    // level or duration gives nothing.
    enum class ACTION_NAME { NONE, _start, _finish };
    enum class USE_HELP { NONE, _yes, _no };

    EVENT_NAME eventName = EVENT_NAME::level_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    USE_HELP use_help = USE_HELP::NONE;
    std::optional<std::string> level;
    std::optional<std::string> duration;

    static constexpr auto Fields() {
        using R = Feature_LEVEL_STATUS;
        // The order and the names are kept by hand. The compiler checks that each member has the
        // stated type, but not that the entries follow the declarations or that a name matches its
        // member.
        return std::tuple{EventField<R, EVENT_NAME>{"eventName", &R::eventName},
                          EventField<R, ACTION_NAME>{"action_name", &R::action_name},
                          EventField<R, USE_HELP>{"use_help", &R::use_help},
                          EventField<R, std::optional<std::string>>{"level", &R::level},
                          EventField<R, std::optional<std::string>>{"duration", &R::duration}};
    }
};

struct Feature_AD_STATUS {
    enum class EVENT_NAME { ad_status };
    enum class ACTION_NAME { NONE, _ads_reward, _force_ads };
    enum class STATUS_RESULT { NONE, _fail, _succeed };
    enum class STATUS_INTERNET { NONE, _yes, _no };

    EVENT_NAME eventName = EVENT_NAME::ad_status;
    ACTION_NAME action_name = ACTION_NAME::NONE;
    std::optional<std::string> status_Ad_position;
    STATUS_RESULT status_result = STATUS_RESULT::NONE;
    STATUS_INTERNET status_internet = STATUS_INTERNET::NONE;
    std::optional<std::string> level_playing;

    // One entry for each of the six members; a member missing here would be skipped by any walk
    // over the fields.
    static constexpr auto Fields() {
        using R = Feature_AD_STATUS;
        using Text = std::optional<std::string>;
        return std::tuple{EventField<R, EVENT_NAME>{"eventName", &R::eventName},
                          EventField<R, ACTION_NAME>{"action_name", &R::action_name},
                          EventField<R, Text>{"status_Ad_position", &R::status_Ad_position},
                          EventField<R, STATUS_RESULT>{"status_result", &R::status_result},
                          EventField<R, STATUS_INTERNET>{"status_internet", &R::status_internet},
                          EventField<R, Text>{"level_playing", &R::level_playing}};
    }
};

enum class USER_PROPERTIES_TYPE {
    unlock_level,
    hard_currency_current,
    durable_count_hint,
    time_play,
    last_force_ads
};

// A single property with its value already in text form. It has no Fields(), so it can't be walked
// like the event records. A default one names unlock_level with an empty value.
struct USER_PROPERTIES {
    USER_PROPERTIES_TYPE user_properties = USER_PROPERTIES_TYPE::unlock_level;
    std::string value;
};

// Milestones: the enumerator's name is the event name and also its once-only settings key.
enum class ML_EVENT_TYPE {
    Feature_selected_Completed_Level_90,
    Feature_selected_Success_Reward_5,
    Feature_selected_Success_Reward_8,
    Feature_selected_Login_Day_3,
    Feature_selected_Login_Day_5,
    Feature_selected_End_7_Ads_Gem
};

// Enumerator names, exactly as they are sent.
inline std::string_view EnumName(Feature_LEVEL_STATUS::EVENT_NAME) {
    return "level_status";
}
// The returned views point at string literals, so they stay valid for the whole run. With no
// default label, a compiler can warn when an enumerator has no case.
inline std::string_view EnumName(Feature_LEVEL_STATUS::ACTION_NAME v) {
    switch (v) {
        case Feature_LEVEL_STATUS::ACTION_NAME::NONE:
            return "NONE";
        case Feature_LEVEL_STATUS::ACTION_NAME::_start:
            return "_start";
        case Feature_LEVEL_STATUS::ACTION_NAME::_finish:
            return "_finish";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "NONE";
}
inline std::string_view EnumName(Feature_LEVEL_STATUS::USE_HELP v) {
    switch (v) {
        case Feature_LEVEL_STATUS::USE_HELP::NONE:
            return "NONE";
        case Feature_LEVEL_STATUS::USE_HELP::_yes:
            return "_yes";
        case Feature_LEVEL_STATUS::USE_HELP::_no:
            return "_no";
    }
    return "NONE";
}
inline std::string_view EnumName(Feature_AD_STATUS::EVENT_NAME) {
    return "ad_status";
}
inline std::string_view EnumName(Feature_AD_STATUS::ACTION_NAME v) {
    switch (v) {
        case Feature_AD_STATUS::ACTION_NAME::NONE:
            return "NONE";
        case Feature_AD_STATUS::ACTION_NAME::_ads_reward:
            return "_ads_reward";
        case Feature_AD_STATUS::ACTION_NAME::_force_ads:
            return "_force_ads";
    }
    return "NONE";
}
inline std::string_view EnumName(Feature_AD_STATUS::STATUS_RESULT v) {
    switch (v) {
        case Feature_AD_STATUS::STATUS_RESULT::NONE:
            return "NONE";
        case Feature_AD_STATUS::STATUS_RESULT::_fail:
            return "_fail";
        case Feature_AD_STATUS::STATUS_RESULT::_succeed:
            return "_succeed";
    }
    return "NONE";
}
inline std::string_view EnumName(Feature_AD_STATUS::STATUS_INTERNET v) {
    switch (v) {
        case Feature_AD_STATUS::STATUS_INTERNET::NONE:
            return "NONE";
        case Feature_AD_STATUS::STATUS_INTERNET::_yes:
            return "_yes";
        case Feature_AD_STATUS::STATUS_INTERNET::_no:
            return "_no";
    }
    return "NONE";
}
inline std::string_view EnumName(USER_PROPERTIES_TYPE v) {
    switch (v) {
        case USER_PROPERTIES_TYPE::unlock_level:
            return "unlock_level";
        case USER_PROPERTIES_TYPE::hard_currency_current:
            return "hard_currency_current";
        case USER_PROPERTIES_TYPE::durable_count_hint:
            return "durable_count_hint";
        case USER_PROPERTIES_TYPE::time_play:
            return "time_play";
        case USER_PROPERTIES_TYPE::last_force_ads:
            return "last_force_ads";
    }
    // This enumeration has no NONE, so a value outside it takes the first enumerator's name.
    return "unlock_level";
}
inline std::string_view EnumName(ML_EVENT_TYPE v) {
    switch (v) {
        case ML_EVENT_TYPE::Feature_selected_Completed_Level_90:
            return "Feature_selected_Completed_Level_90";
        case ML_EVENT_TYPE::Feature_selected_Success_Reward_5:
            return "Feature_selected_Success_Reward_5";
        case ML_EVENT_TYPE::Feature_selected_Success_Reward_8:
            return "Feature_selected_Success_Reward_8";
        case ML_EVENT_TYPE::Feature_selected_Login_Day_3:
            return "Feature_selected_Login_Day_3";
        case ML_EVENT_TYPE::Feature_selected_Login_Day_5:
            return "Feature_selected_Login_Day_5";
        case ML_EVENT_TYPE::Feature_selected_End_7_Ads_Gem:
            return "Feature_selected_End_7_Ads_Gem";
    }
    // An unknown milestone gives an empty text, so it can't pass for one of the real ones.
    return "";
}

// A field's text as sent, or nothing when the field is absent.
template <class E>
requires std::is_enum_v<E> std::optional<std::string_view> FieldText(E value) {
    // The overload is chosen by the enumeration's type, so one without its own EnumName doesn't
    // compile. An enumeration field is never absent.
    return EnumName(value);
}
// A plain text always counts as present, even when empty. The view refers to the caller's string,
// so it must not be used after that string changes or ends.
inline std::optional<std::string_view> FieldText(const std::string& text) {
    return text;
}
inline std::optional<std::string_view> FieldText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // An empty text that is set gives an empty view, which differs from the absent case above.
    // This view too lasts only as long as the record's own string.
    return std::string_view(*text);
}

// Text forms of values: integers in plain decimal, single-precision seconds in the general
// form with at most seven significant digits ("12.5", "1234568", "1.234568E+07", "1E-05").
inline std::string IntText(long long value) {
    return std::to_string(value);
}
inline std::string FloatText(float value) {
    // The %G format would write these values as NAN and INF, so their spellings are chosen before
    // it is used.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The longest result has 13 characters, as in "-1.234567E+38", so the buffer has room to
    // spare.
    char buf[32];
    // %G drops trailing zeros and keeps plain notation while the decimal exponent, after rounding
    // to seven digits, is from -4 to 6: 0.0001 gives "0.0001" and 1234567 stays whole, but
    // 10000000 becomes "1E+07".
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    return buf;
}
