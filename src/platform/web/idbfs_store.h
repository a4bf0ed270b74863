#pragma once
// The progress in the browser: the SQLite store's file lives in a folder backed by the page's
// IndexedDB. The file system the store writes to is in memory; after every commit the folder is
// written to IndexedDB as a whole, from the frame loop, so a reload or a killed tab finds the
// last commit (or the one before, never a mix: the browser writes each sync in one
// transaction). Only app/ includes this header.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/key_value_store.h"

namespace tf {

// Mounts the page's IndexedDB at FOLDER and starts reading what earlier visits kept into it;
// PersistentFolderState tells when that is over.
void MountPersistentFolder(const std::string& folder);
enum class FolderState { Reading, Ready, Failed };
FolderState PersistentFolderState();

// A store whose successful commits (Flush) are written to IndexedDB by the next
// SyncCommittedFolder.
std::unique_ptr<KeyValueStore> MakeSyncedStore(std::unique_ptr<KeyValueStore> inner);

// Called by the frame loop after each frame: writes the folder to IndexedDB when a commit has
// not been written yet, one write at a time; a failed write is logged and tried again a few
// seconds later.
void SyncCommittedFolder();

// The store's successful commits so far, counted; and whether those up to MARK are written to
// IndexedDB (always, where the page has no IndexedDB folder to write them to).
uint64_t CommitsMade();
bool CommitsKeptUpTo(uint64_t mark);

}  // namespace tf
