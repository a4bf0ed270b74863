/*
 * Renders every recipe to PCM on a background thread and loads the results into an engine's audio
 * device. One once-flag and one shared future serve both entry points, so rendering happens a
 * single time, while loading is repeated on each MakeClipTable call.
 */
#include "scenes/audio_clips.h"

#include <future>
#include <mutex>

#include "scenes/audio_recipes.h"

namespace tf {
namespace {

using ClipList = std::vector<std::pair<AudioClipType, PcmClip>>;

std::once_flag started;
std::shared_future<ClipList> rendering;

const ClipList& RenderedClips() {
    // Must come first: get() on a shared_future that was never assigned is undefined. An exception
    // from rendering surfaces at get().
    PrepareAudioClips();
    return rendering.get();
}

}  // namespace

void PrepareAudioClips() {
    std::call_once(started, [] {
        // Rendering is pure arithmetic on the recipes, so it runs beside the window's set-up.
        rendering = std::async(std::launch::async, [] {
                        ClipList out;
                        for (auto& [type, recipe] : AllAudioRecipes())
                            out.emplace_back(type, Synthesize(recipe));
                        return out;
                    }).share();
    });
}

std::vector<AudioStruct> MakeClipTable(Engine& engine) {
    std::vector<AudioStruct> table;
    for (auto& [type, pcm] : RenderedClips())
        table.push_back({type, engine.audio().LoadClip(AudioClipTypeName(type), pcm)});
    return table;
}

}  // namespace tf
