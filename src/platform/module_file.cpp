#include "platform/module_file.h"

#include <dlfcn.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace tf {

namespace {

// The loader's words, without the file's name in front: whoever reports it names the file.
std::string LoaderError(const std::string& path, const char* otherwise) {
    const char* why = dlerror();
    std::string text = why ? why : otherwise;
    if (text.rfind(path + ": ", 0) == 0) text.erase(0, path.size() + 2);
    return text;
}

}  // namespace

ModuleFile::ModuleFile(const std::string& path) {
    if (path.empty()) {
        error_ = "no such module";
        return;
    }
    dlerror();  // this opening's own failure only
    path_ = path;
    handle_ = dlopen(path.c_str(), RTLD_NOW);
    if (!handle_) error_ = LoaderError(path, "no such module");
}

void ModuleFile::OpenLibrariesAhead(const std::string& list) {
    std::ifstream names(list);
    std::string name;
    while (std::getline(names, name)) {
        if (name.empty()) continue;
        dlopen(name.c_str(), RTLD_NOW);
        // The loader's lock is no fair one: taken again at once, a thread waiting for it would
        // wait for every library after all. A moment between two lets it in.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    dlerror();  // a library passed over is no failure of the module's
}

void* ModuleFile::Symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();  // a lookup's own failure only
    void* found = dlsym(handle_, name);
    if (!found && error_.empty()) error_ = LoaderError(path_, "no entry point");
    return found;
}

}  // namespace tf
