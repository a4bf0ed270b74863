// The browser's HTTP client when the game gives a request up while the browser still runs it:
// the answer must neither reach the game nor land in memory the game has taken since, and the
// requests beside it end as they should. Prints one console line "FETCH_TEST ok" or
// "FETCH_TEST FAIL <what>" (tests/web/fetch_test.mjs reads it).
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/fetch_http_client.h"

namespace {

using namespace tf;

EM_JS(char*, fetch_page_origin, (), {
    const text = location.origin;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// A file of the page's that takes the browser a moment to bring.
constexpr char kFile[] = "/play/tenfold.data";
constexpr unsigned char kPattern = 0xAB;
// Blocks of a fetch record's size taken right after the aborts: the memory a record freed too
// early would be handed out again in.
constexpr int kBlocks = 64;

struct Run {
    std::unique_ptr<HttpClient> http, goneClient;
    std::vector<unsigned char*> blocks;
    std::vector<std::string> problems;
    int abortedAnswers = 0, keptAnswers = 0, goneAnswers = 0;
    HttpResult kept;
    double doneAt = 0;
    bool over = false;
};
Run* run = nullptr;

void Finish() {
    for (unsigned char* block : run->blocks)
        for (size_t i = 0; i < sizeof(emscripten_fetch_t); ++i)
            if (block[i] != kPattern) {
                run->problems.push_back("a late answer wrote into memory taken after the abort");
                i = sizeof(emscripten_fetch_t);
            }
    if (run->abortedAnswers != 1)
        run->problems.push_back("the aborted request was reported " +
                                std::to_string(run->abortedAnswers) + " times");
    if (run->goneAnswers != 0) run->problems.push_back("a gone client's request reached the game");
    if (run->keptAnswers != 1 || run->kept.state != HttpState::Finished ||
        run->kept.status != 200 || run->kept.body.empty())
        run->problems.push_back("the request beside them did not end with the file (state " +
                                std::to_string(static_cast<int>(run->kept.state)) + ", status " +
                                std::to_string(run->kept.status) + ")");
    if (run->problems.empty()) {
        std::cout << "FETCH_TEST ok" << std::endl;
    } else {
        std::string all;
        for (const std::string& p : run->problems) all += (all.empty() ? "" : "; ") + p;
        std::cout << "FETCH_TEST FAIL " << all << std::endl;
    }
}

void Frame() {
    if (run->over) return;
    run->http->Poll();
    // The answers of the given-up requests come with the kept one's or soon after: a second
    // more for them to do harm.
    if (run->keptAnswers > 0 && run->doneAt == 0) run->doneAt = emscripten_get_now() + 1000;
    if (run->doneAt > 0 && emscripten_get_now() >= run->doneAt) {
        run->over = true;
        Finish();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main() {
    run = new Run();
    char* origin = fetch_page_origin();
    const std::string url = std::string(origin) + kFile;
    std::free(origin);
    run->http = MakeFetchHttpClient();
    HttpCall call;
    call.url = url;
    const HttpRequestId aborted = run->http->Send(call, [](const HttpResult& r) {
        ++run->abortedAnswers;
        if (r.state != HttpState::Aborted) run->problems.push_back("the abort was not reported");
    });
    run->http->Abort(aborted);
    // A client that goes away with a request running.
    run->goneClient = MakeFetchHttpClient();
    run->goneClient->Send(call, [](const HttpResult&) { ++run->goneAnswers; });
    run->goneClient.reset();
    for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<unsigned char*>(std::malloc(sizeof(emscripten_fetch_t)));
        std::memset(block, kPattern, sizeof(emscripten_fetch_t));
        run->blocks.push_back(block);
    }
    run->http->Send(call, [](const HttpResult& r) {
        ++run->keptAnswers;
        run->kept = r;
    });
    emscripten_set_main_loop(&Frame, 0, 0);
    return 0;
}
