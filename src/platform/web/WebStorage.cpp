#include "platform/web/WebStorage.h"

#include <emscripten.h>

// clang-format off
// The state lives on Module so the page (and the browser test) can see it.
EM_JS(void, quillora_mount_data, (const char* folderPtr), {
    var folder = UTF8ToString(folderPtr);
    var s = Module.quilloraData =
        {ready : false, busy : false, again : false, scheduled : false, pending : 0};
    try {
        FS.mkdirTree(folder);
    } catch (e) {
    }
    FS.mount(IDBFS, {}, folder);
    FS.syncfs(true, function(err) {
        if (err) console.log("Data folder not read from IndexedDB: " + err);
        s.ready = true;
    });
    var flush = function() {
        if (s.ready) Module.quilloraSyncData();
    };
    // A tab going away gets one last copy (the writes themselves were copied already).
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") flush();
    });
    window.addEventListener("pagehide", flush);
    // A write asks for a copy after the frame: the copy walks the folder, and the writes of one
    // frame (the save, a setting) fold into one copy.
    Module.quilloraSyncSoon = function() {
        if (s.scheduled) return;
        s.scheduled = true;
        setTimeout(function() {
            s.scheduled = false;
            Module.quilloraSyncData();
        }, 0);
    };
    Module.quilloraSyncData = function() {
        if (s.busy) {
            s.again = true;
            return;
        }
        s.busy = true;
        s.pending++;
        var done = function(err) {
            if (err) console.log("Data folder not stored in IndexedDB: " + err);
            if (s.again) {
                s.again = false;
                FS.syncfs(false, done);
                return;
            }
            s.busy = false;
            s.pending--;
        };
        FS.syncfs(false, done);
    };
});

EM_JS(int, quillora_data_ready, (), { return Module.quilloraData && Module.quilloraData.ready; });
EM_JS(void, quillora_sync_data, (), { Module.quilloraSyncSoon(); });
EM_JS(int, quillora_pending_syncs, (), {
    var s = Module.quilloraData;
    return s ? s.pending + (s.again || s.scheduled ? 1 : 0) : 0;
});
// clang-format on

namespace platform::web {

void MountDataFolder(const std::string& folder) {
    quillora_mount_data(folder.c_str());
}
bool DataFolderReady() {
    return quillora_data_ready() != 0;
}
void SyncDataFolder() {
    quillora_sync_data();
}
int PendingDataSyncs() {
    return quillora_pending_syncs();
}

}  // namespace platform::web
