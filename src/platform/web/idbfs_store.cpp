#include "platform/web/idbfs_store.h"

#include <emscripten/emscripten.h>

#include "platform/log.h"

namespace tf {
namespace {

std::string mountedFolder;
bool committed = false;       // a commit waits to be written
bool writing = false;         // a write to IndexedDB is under way
uint64_t commitsMade = 0;     // successful commits so far
uint64_t commitsWriting = 0;  // the commits the write under way takes
uint64_t commitsKept = 0;     // the commits IndexedDB holds
double retryAfterMs = 0;      // after a failed write

// The page's side: the folder's state and each write's outcome, read back by polling (the
// browser's callbacks come between frames, where the game does not run).
EM_JS(void, tenfold_mount, (const char* folder), {
    const path = UTF8ToString(folder);
    Module.tenfoldFolder = {path : path, state : 0, writing : false, error : "", stamp : 0};
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        Module.tenfoldFolder.state = 2;
        Module.tenfoldFolder.error = String(e);
        return;
    }
    FS.syncfs(
        true, function(err) {
            Module.tenfoldFolder.state = err ? 2 : 1;
            if (err) Module.tenfoldFolder.error = String(err);
        });
});

EM_JS(int, tenfold_folder_state, (),
      { return Module.tenfoldFolder ? Module.tenfoldFolder.state : 2; });

// IndexedDB keeps a file when its time stamp differs from the one written last; two commits in
// one millisecond would leave the second unwritten, so every file gets a later stamp than the
// last write's before each write.
EM_JS(void, tenfold_write_folder, (), {
    const f = Module.tenfoldFolder;
    f.writing = true;
    f.error = "";
    f.stamp = Math.max(Date.now(), f.stamp + 1);
    try {
        for (const name of FS.readdir(f.path)) {
            if (name == "." || name == "..") continue;
            const file = f.path + "/" + name;
            if (FS.isFile(FS.stat(file).mode)) FS.utime(file, f.stamp, f.stamp);
        }
    } catch (e) {
        /* A file that cannot be stamped is still written when its own stamp changed. */
    }
    FS.syncfs(
        false, function(err) {
            f.writing = false;
            if (err) f.error = String(err && err.message ? err.message : err);
        });
});

EM_JS(int, tenfold_folder_writing, (), { return Module.tenfoldFolder.writing ? 1 : 0; });

// The last write's error, or empty; the caller frees the text.
EM_JS(char*, tenfold_folder_error, (), {
    const error = Module.tenfoldFolder.error || "";
    Module.tenfoldFolder.error = "";
    const size = lengthBytesUTF8(error) + 1;
    const text = _malloc(size);
    stringToUTF8(error, text, size);
    return text;
});

class SyncedStore : public KeyValueStore {
  public:
    explicit SyncedStore(std::unique_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {}
    std::optional<std::string> GetString(std::string_view key) const override {
        return inner_->GetString(key);
    }
    void SetString(std::string_view key, std::string_view value) override {
        inner_->SetString(key, value);
    }
    std::optional<int> GetInt(std::string_view key) const override { return inner_->GetInt(key); }
    void SetInt(std::string_view key, int value) override { inner_->SetInt(key, value); }
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
    bool Flush() override {
        const bool ok = inner_->Flush();
        if (ok) {
            committed = true;
            ++commitsMade;
        }
        return ok;
    }

  private:
    std::unique_ptr<KeyValueStore> inner_;
};

}  // namespace

void MountPersistentFolder(const std::string& folder) {
    mountedFolder = folder;
    tenfold_mount(folder.c_str());
}

FolderState PersistentFolderState() {
    switch (tenfold_folder_state()) {
        case 0:
            return FolderState::Reading;
        case 1:
            return FolderState::Ready;
        default:
            return FolderState::Failed;
    }
}

std::unique_ptr<KeyValueStore> MakeSyncedStore(std::unique_ptr<KeyValueStore> inner) {
    return std::make_unique<SyncedStore>(std::move(inner));
}

void SyncCommittedFolder() {
    if (mountedFolder.empty() || PersistentFolderState() != FolderState::Ready) return;
    if (writing) {
        if (tenfold_folder_writing()) return;
        writing = false;
        char* error = tenfold_folder_error();
        if (*error) {
            Log::Error(std::string("<color=red>The progress could not be written to the "
                                   "browser's storage: ") +
                       error + "</color>");
            // The commit stays in memory; the next write takes it with any later one.
            committed = true;
            retryAfterMs = emscripten_get_now() + 5000;
        } else {
            commitsKept = commitsWriting;
        }
        free(error);
    }
    if (!committed || emscripten_get_now() < retryAfterMs) return;
    committed = false;
    writing = true;
    commitsWriting = commitsMade;
    tenfold_write_folder();
}

uint64_t CommitsMade() {
    return commitsMade;
}

bool CommitsKeptUpTo(uint64_t mark) {
    // Without a folder in IndexedDB nothing will ever be written: nothing to wait for.
    if (mountedFolder.empty() || PersistentFolderState() != FolderState::Ready) return true;
    return commitsKept >= mark;
}

}  // namespace tf
