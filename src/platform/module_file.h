#pragma once
// A module of the program's own: a shared library shipped beside it and opened only when the
// game needs what it holds, so its libraries cost nothing on the way to the first frame. The
// module takes the log and the other platform symbols from the program, which exports them.
#include <string>

namespace tf {

class ModuleFile {
  public:
    // Opens PATH with every symbol bound at once. Never closed: objects its code made (a
    // client, a device, GTK's threads) may outlive whoever opened it.
    explicit ModuleFile(const std::string& path);

    // The entry point NAME, or null when the module did not open or has none by that name
    // (error() then says why).
    template <typename Fn>
    Fn Entry(const char* name) {
        return reinterpret_cast<Fn>(Symbol(name));
    }
    bool ok() const { return error_.empty(); }
    // Why the module or one of its entry points could not be had, in the loader's words (the
    // file's name left to whoever reports it).
    const std::string& error() const { return error_; }

    // Opens, one at a time, the libraries the file LIST names (one a line, each after those it
    // needs), never closed. The loader holds its lock for the whole of an opening, and a
    // module of many libraries opened at once holds it long enough to stall a thread that needs
    // it meanwhile (a software rasteriser compiling a shader for the frame does); opened ahead
    // one by one, such a thread waits for one library at most. A name that does not open is
    // passed over (the module's own opening then says what is missing); no list, nothing done.
    static void OpenLibrariesAhead(const std::string& list);

  private:
    void* Symbol(const char* name);

    std::string path_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace tf
