#include "app/state_dump.h"

#include "data/game_manager.h"
#include "meta/audio_manager.h"

namespace tf {

nlohmann::ordered_json MakeStateDump(Engine& engine) {
    nlohmann::ordered_json dump;
    dump["scene"] = engine.activeSceneName();
    dump["timeScale"] = engine.time().timeScale;
    dump["currentLevel"] = GameManager::currentLevel;
    dump["save"] = ToOrderedJson(GameManager::dataSave);
    nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
    if (auto* log = dynamic_cast<LoggingAudioDevice*>(&engine.audio()))
        for (auto& name : log->TakePlayed()) sounds.push_back(name);
    dump["sounds"] = std::move(sounds);
    nlohmann::ordered_json audio;
    AudioManager* manager = AudioManager::instance.get();
    audio["soundVolume"] = manager && manager->AS_SOUND ? manager->AS_SOUND->volume() : 0.0f;
    audio["musicVolume"] = manager && manager->AS_MUSIC ? manager->AS_MUSIC->volume() : 0.0f;
    audio["musicPlaying"] = manager && manager->AS_MUSIC && manager->AS_MUSIC->isPlaying();
    dump["audio"] = std::move(audio);
    return dump;
}

}  // namespace tf
