#include "scenes/audio_clips.h"

#include <future>
#include <mutex>
#include <optional>

#include "scenes/audio_recipes.h"

namespace tf {
namespace {

using ClipList = std::vector<std::pair<AudioClipType, PcmClip>>;

std::mutex renderingMutex;
// The clips being rendered, or rendered and not yet handed to a device.
std::optional<std::future<ClipList>> rendering;

void StartRendering() {
    // Rendering is pure arithmetic on the recipes, so it runs beside the window's set-up.
    rendering = std::async(std::launch::async, [] {
        ClipList out;
        for (auto& [type, recipe] : AllAudioRecipes()) out.emplace_back(type, Synthesize(recipe));
        return out;
    });
}

// The rendered clips, rendered now if nobody asked ahead; the process keeps none of them.
ClipList TakeRenderedClips() {
    std::lock_guard lock(renderingMutex);
    if (!rendering) StartRendering();
    ClipList clips = rendering->get();
    rendering.reset();
    return clips;
}

}  // namespace

void PrepareAudioClips() {
    std::lock_guard lock(renderingMutex);
    if (!rendering) StartRendering();
}

std::vector<AudioStruct> MakeClipTable(Engine& engine) {
    std::vector<AudioStruct> table;
    ClipList clips = TakeRenderedClips();
    for (auto& [type, pcm] : clips)
        table.push_back({type, engine.audio().LoadClip(AudioClipTypeName(type), pcm)});
    // The device holds its own copy of every clip (the deferred device until the real one has
    // taken them): the synthesised samples, the music's two megabytes among them, go here.
    return table;
}

}  // namespace tf
