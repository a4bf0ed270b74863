#include "page_files.h"

#include <algorithm>

namespace tf::services {
namespace {

std::string ContentType(const std::filesystem::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
    };
    const std::string ext = file.extension().string();
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

}  // namespace

std::optional<PageFile> FindPageFile(const std::vector<std::filesystem::path>& folders,
                                     const std::string& path) {
    const std::string name = path.empty() ? "tenfold.html" : path;
    if (name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    // Every step must be a plain name: no "..", no ".", no empty step, nothing hidden.
    for (size_t from = 0; from <= name.size();) {
        const size_t to = std::min(name.find('/', from), name.size());
        const std::string step = name.substr(from, to - from);
        if (step.empty() || step.front() == '.') return std::nullopt;
        from = to + 1;
    }
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        const std::filesystem::path file = folder / name;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // A link inside the folder that points out of it is not the page's file.
        const auto root = std::filesystem::canonical(folder, ec);
        const auto real = std::filesystem::canonical(file, ec);
        if (ec) continue;
        const auto [rootEnd, realAt] =
            std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (rootEnd != root.end()) continue;
        return PageFile{file, ContentType(file)};
    }
    return std::nullopt;
}

}  // namespace tf::services
