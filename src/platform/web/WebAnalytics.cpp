/*
 * Each call becomes one JSON record, which emit() announces on the console and hands as text to a
 * script function that adds it to the browser's database. The script parses and stamps the record
 * at once but stores it from a zero timeout. Until the database is open, records gather in a queue
 * on Module, and the first one in that queue starts the opening.
 */
#include "platform/web/WebAnalytics.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "platform/web/WebConsole.h"

// clang-format off
EM_JS(void, quillora_analytics_store, (const char* recordPtr), {
    var record = JSON.parse(UTF8ToString(recordPtr));
    record.time = Date.now();
    if (typeof indexedDB === "undefined") return;
    // Stored after the frame, in order (see WebConsole.h).
    setTimeout(function() {
        var put = function(db) {
            try {
                db.transaction("events", "readwrite").objectStore("events").add(record);
            } catch (e) {
                console.log("Analytics record not stored: " + e);
            }
        };
        if (Module.quilloraAnalyticsDb) {
            // Once opened, the connection stays on Module and later records skip the queue.
            put(Module.quilloraAnalyticsDb);
            return;
        }
        // Records that arrive while the database opens wait for it, in order.
        var queue = Module.quilloraAnalyticsQueue = Module.quilloraAnalyticsQueue || [];
        queue.push(record);
        // A second record in the queue means that the first has already asked for the database, so
        // it must not be opened again.
        if (queue.length > 1) return;
        var open = indexedDB.open("quillora-analytics", 1);
        open.onupgradeneeded = function() {
            // Runs when the database is first created. The records carry no key of their own;
            // autoIncrement gives them rising keys, which preserves their order.
            open.result.createObjectStore("events", {autoIncrement : true});
        };
        open.onsuccess = function() {
            Module.quilloraAnalyticsDb = open.result;
            var waiting = Module.quilloraAnalyticsQueue;
            Module.quilloraAnalyticsQueue = [];
            // One transaction takes the whole queue, added in the order of arrival.
            var tx = open.result.transaction("events", "readwrite");
            for (var i = 0; i < waiting.length; i++) tx.objectStore("events").add(waiting[i]);
        };
        open.onerror = function() { console.log("Analytics database not opened: " + open.error); };
    }, 0);
});

EM_JS(int, quillora_has_indexeddb, (), { return typeof indexedDB !== "undefined"; });
// clang-format on

namespace platform::web {
namespace {

void emit(const nlohmann::json& record, const std::string& line) {
    ConsoleLine("Analytics " + line);
    // The dumped string lives only until this call returns, so the script has to copy it before it
    // defers any work.
    quillora_analytics_store(record.dump().c_str());
}

}  // namespace

void WebAnalytics::logEvent(const std::string& name,
                            const std::vector<AnalyticsParameter>& parameters) {
    // Parameters are an array of pairs, such as [["level",3.0]], so their order and repeated names
    // survive, which an object keyed by name would not allow.
    nlohmann::json params = nlohmann::json::array();
    for (const auto& p : parameters) {
        if (const auto* text = std::get_if<std::string>(&p.value))
            params.push_back({p.name, *text});
        else
            params.push_back({p.name, std::get<double>(p.value)});
    }
    emit({{"kind", "event"}, {"name", name}, {"parameters", params}},
         "event " + name + " " + params.dump());
}

void WebAnalytics::setUserProperty(const std::string& name, const std::string& value) {
    emit({{"kind", "property"}, {"name", name}, {"value", value}},
         "property " + name + " = " + value);
}

void WebAnalytics::setUserId(const std::string& id) {
    emit({{"kind", "user"}, {"value", id}}, "user " + id);
}

void WebAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // The callback runs before this method returns, not at some later time.
    done(quillora_has_indexeddb() ? DependencyStatus::Available
                                  : DependencyStatus::UnavailableMissing);
}

}  // namespace platform::web
