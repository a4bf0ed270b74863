#include "scenes/audio_clips.h"

#include "scenes/audio_recipes.h"

namespace tf {
namespace {

const std::vector<std::pair<AudioClipType, PcmClip>>& RenderedClips() {
    static const auto clips = [] {
        std::vector<std::pair<AudioClipType, PcmClip>> out;
        for (auto& [type, recipe] : AllAudioRecipes()) out.emplace_back(type, Synthesize(recipe));
        return out;
    }();
    return clips;
}

}  // namespace

std::vector<AudioStruct> MakeClipTable(Engine& engine) {
    std::vector<AudioStruct> table;
    for (auto& [type, pcm] : RenderedClips())
        table.push_back({type, engine.audio().LoadClip(AudioClipTypeName(type), pcm)});
    return table;
}

}  // namespace tf
