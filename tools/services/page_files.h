#pragma once
// The browser page's files, served below "/play/" beside the sandbox so that the page and the
// services share one origin. A request path names a file inside one of the page's folders, or
// nothing: no step out of a folder ("..", an absolute path, a backslash), no hidden file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tf::services {

struct PageFile {
    std::filesystem::path file;
    std::string contentType;
    // The build's gzip copy beside the file (FILE.gz, not older than the file), for the large
    // binary files (the WebAssembly and the packed assets); empty when there is none.
    std::filesystem::path gzipped;
    // A text file (the page, its scripts): gzipped as it is sent to a client that takes gzip.
    // Left to the HTTP library, a browser's script would go out in brotli at its slowest
    // setting, about a third of a second for the page's script, paid again by each worker
    // thread that loads it.
    bool text = false;
};

// TEXT in the gzip format (zlib's default level); nothing if zlib fails.
std::optional<std::string> Gzip(std::string_view text);

// The file that PATH (what follows "/play/", already percent-decoded) names in the first of
// FOLDERS that has it; the empty path is the page itself (tenfold.html).
std::optional<PageFile> FindPageFile(const std::vector<std::filesystem::path>& folders,
                                     const std::string& path);

// Whether a request's Accept-Encoding header takes a gzip answer: "gzip" (or "x-gzip", or "*"
// when gzip is not named) with a quality above 0.
bool AcceptsGzip(std::string_view acceptEncoding);

// The headers that let the page use threads (shared memory): its own browsing context group,
// and only resources that agree to be embedded. Every answer of the services carries them, so
// the sandbox's pages embed in the game's page too.
inline constexpr const char* kIsolationHeaders[][2] = {
    {"Cross-Origin-Opener-Policy", "same-origin"},
    {"Cross-Origin-Embedder-Policy", "require-corp"},
    {"Cross-Origin-Resource-Policy", "same-origin"},
};

}  // namespace tf::services
