/*
 * Turns a request path into a file of the browser page and settles how its bytes may travel
 * compressed. FindPageFile checks the form of the name, then tries the folders in order and
 * returns the path with its content type, a fresh gzip copy where the type has one, and the text
 * flag. Services::Routes pairs that with AcceptsGzip to send the ready copy, or runs Gzip over a
 * text file on the spot. No state is kept between calls.
 */
#include "page_files.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <zlib.h>

namespace tf::services {
namespace {

struct FileType {
    const char* extension;
    const char* contentType;
    bool precompressed;  // the build leaves a FILE.gz beside it
};

// TypeOf matches case as well: "app.js" finds its row, while "APP.JS" goes out as kOtherType.
constexpr FileType kTypes[] = {
    {".html", "text/html; charset=utf-8", false},
    {".js", "text/javascript; charset=utf-8", false},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".json", "application/json", false},
    {".txt", "text/plain; charset=utf-8", false},
    {".png", "image/png", false},
    {".svg", "image/svg+xml", false},
};
constexpr FileType kOtherType = {"", "application/octet-stream", false};

const FileType& TypeOf(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    for (const FileType& type : kTypes)
        if (ext == type.extension) return type;
    return kOtherType;
}

// FILE.gz when it is there and was made from this build of FILE (a copy older than the file
// is of an earlier build: the file itself goes then).
std::filesystem::path FreshGzipCopy(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path copy = file;
    copy += ".gz";
    if (!std::filesystem::is_regular_file(copy, ec)) return {};
    const auto copyTime = std::filesystem::last_write_time(copy, ec);
    if (ec) return {};
    const auto fileTime = std::filesystem::last_write_time(file, ec);
    // Equal times count as fresh, so a copy stamped in the same tick as its file is still used.
    if (ec || copyTime < fileTime) return {};
    return copy;
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The size test has to come first, since std::equal reads as many characters of b as a has. The
// casts are needed because tolower is undefined for a negative char.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The quality of one Accept-Encoding entry's parameters ("q=0.5"); 1 without one, 0 when it
// cannot be read (an entry the client spelled wrong is not taken as consent).
double Quality(std::string_view parameters) {
    // The first q decides. For "x=1;q=0.5" one round skips "x=1" and the next returns 0.5. After
    // the last piece, to is the size, so from = to + 1 ends the loop.
    for (size_t from = 0; from < parameters.size();) {
        const size_t to = std::min(parameters.find(';', from), parameters.size());
        const std::string_view parameter = Trim(parameters.substr(from, to - from));
        from = to + 1;
        if (parameter.size() < 2 || !SameLetters(parameter.substr(0, 2), "q=")) continue;
        const std::string_view number = parameter.substr(2);
        double q = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), q);
        // The number must fill the whole parameter, so "0.5x" gives 0 and not 0.5.
        if (error != std::errc() || end != number.data() + number.size() || q < 0 || q > 1)
            return 0;
        return q;
    }
    return 1;
}

}  // namespace

std::optional<PageFile> FindPageFile(const std::vector<std::filesystem::path>& folders,
                                     const std::string& path) {
    const std::string name = path.empty() ? "tenfold.html" : path;
    // front() relies on the default name above for an empty path. A leading slash is refused
    // because joining an absolute path to the folder would replace the folder.
    if (name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    // Every step must be a plain name: no "..", no ".", no empty step, nothing hidden.
    for (size_t from = 0; from <= name.size();) {
        // Running while from <= size also checks what follows a trailing slash: "a/" gives "a" and
        // then an empty step, which is refused.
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
        // Compares whole path components: with the root /srv/page, a file in /srv/page2 differs at
        // the second one and is skipped, where a plain text prefix would match.
        const auto [rootEnd, realAt] =
            std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (rootEnd != root.end()) continue;
        const FileType& type = TypeOf(file);
        const std::string_view kind = type.contentType;
        const bool text = kind.starts_with("text/") || kind.starts_with("application/json") ||
                          kind.starts_with("image/svg+xml");
        return PageFile{file, type.contentType,
                        type.precompressed ? FreshGzipCopy(file) : std::filesystem::path(), text};
    }
    return std::nullopt;
}

std::optional<std::string> Gzip(std::string_view text) {
    z_stream z{};
    // 15 bits of window, and 16 more for the gzip wrapper instead of zlib's.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the worst-case size for this stream's settings, so it must follow
    // deflateInit2; with that much room a single Z_FINISH call can end the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (done != Z_STREAM_END) return std::nullopt;
    return out;
}

bool AcceptsGzip(std::string_view acceptEncoding) {
    std::optional<double> gzip, any;
    for (size_t from = 0; from <= acceptEncoding.size();) {
        const size_t to = std::min(acceptEncoding.find(',', from), acceptEncoding.size());
        const std::string_view entry = acceptEncoding.substr(from, to - from);
        from = to + 1;
        const size_t semicolon = std::min(entry.find(';'), entry.size());
        const std::string_view name = Trim(entry.substr(0, semicolon));
        // Without a semicolon, semicolon + 1 would lie past the end and substr would throw; the
        // min makes it an empty view, which means quality 1.
        const double q = Quality(entry.substr(std::min(semicolon + 1, entry.size())));
        if (SameLetters(name, "gzip") || SameLetters(name, "x-gzip"))
            gzip = std::max(gzip.value_or(0), q);
        else if (name == "*")
            any = q;
    }
    // A named gzip outranks the star: "gzip;q=0, *" leaves gzip at 0 and any at 1, so the answer
    // is no. An empty header sets neither and is a no too.
    return gzip ? *gzip > 0 : any.value_or(0) > 0;
}

}  // namespace tf::services
