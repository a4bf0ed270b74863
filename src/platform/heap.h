#pragma once
// Handing the heap's free memory back to the system. A scene change frees the old scene's
// objects and pictures, but the C library keeps the freed pages for later use, so the process
// would stay as large as its busiest scene; a phone's system ends the largest programs first.

namespace tf {

// Returns what the heap holds free to the system where the C library can (glibc); elsewhere
// (the browser build, other C libraries) it does nothing.
void ReturnFreeHeap();

}  // namespace tf
