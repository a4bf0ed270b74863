#include "platform/module_file.h"

#include <dlfcn.h>

namespace tf {

namespace {

std::string LoaderError(const char* otherwise) {
    const char* why = dlerror();
    return why ? why : otherwise;
}

}  // namespace

ModuleFile::ModuleFile(const std::string& path) {
    if (path.empty()) {
        error_ = "no such module";
        return;
    }
    dlerror();  // this opening's own failure only
    handle_ = dlopen(path.c_str(), RTLD_NOW);
    if (!handle_) error_ = LoaderError("no such module");
}

void* ModuleFile::Symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();  // a lookup's own failure only
    void* found = dlsym(handle_, name);
    if (!found && error_.empty()) error_ = LoaderError("no entry point");
    return found;
}

}  // namespace tf
