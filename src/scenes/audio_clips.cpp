#include "scenes/audio_clips.h"

#include <chrono>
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

ClipList RenderClips() {
    ClipList out;
    for (auto& [type, recipe] : AllAudioRecipes()) out.emplace_back(type, Synthesize(recipe));
    return out;
}

void StartRendering() {
    // Rendering is pure arithmetic on the recipes, so it runs beside the window's set-up.
    rendering = std::async(std::launch::async, &RenderClips);
}

// The rendered clips, rendered now on this thread if nobody asked ahead (no thread to wait
// for); the process keeps none of them.
ClipList TakeRenderedClips() {
    std::lock_guard lock(renderingMutex);
    if (!rendering) return RenderClips();
    ClipList clips = rendering->get();
    rendering.reset();
    return clips;
}

}  // namespace

bool AudioClipsReady() {
    std::lock_guard lock(renderingMutex);
    return !rendering || rendering->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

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
