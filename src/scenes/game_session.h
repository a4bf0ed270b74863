#pragma once
// One run of the game: the engine over its services, and the one owner of every game-wide
// static. The game store, the singletons' registrations, the dispatchers' paths in flight and
// the once-a-run flags are part of the game's design and live for a run; a process that plays
// several runs one after another (the tests, the level checker, the benchmarks) gets each of
// them back at its first-run value here, and nowhere else. A static added to the game is reset
// in GameSession::ResetStatics.
#include <memory>

#include "platform/engine.h"

namespace tf {

class Clock;
class KeyValueStore;
class TextResources;

class GameSession {
  public:
    // Resets every game-wide static, makes the engine and attaches its store, resources,
    // clock and app services to the game store.
    GameSession(EngineServices services, Vec2 screenSize);
    // The game's data alone, read and saved through these services, for a tool that reads
    // the levels and the shape pool without playing them.
    GameSession(KeyValueStore& store, const TextResources& resources, const Clock& clock);
    // Destroys the engine first, while the store is still attached (what the objects save as
    // they go, a coin still landing among them, reaches it with the engine's last frame save),
    // then detaches the services and resets the statics.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The engine of a run made with services; only then.
    Engine& engine() { return *engine_; }

  private:
    // Every game-wide static back at its first-run value, the services detached.
    static void ResetStatics();
    // Two runs at once would share one game store: the second would wipe the first's.
    static void Open();

    static inline bool open_ = false;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tf
