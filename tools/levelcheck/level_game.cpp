#include "levelcheck/level_game.h"

#include "board/block.h"
#include "board/gameplay_control.h"
#include "board/grid.h"
#include "board/play_timings.h"
#include "data/game_manager.h"
#include "levelcheck/bots.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/components.h"
#include "platform/engine.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/headless/memory_store.h"
#include "platform/headless/null_renderer.h"
#include "platform/key_value_store.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "play_ui/tutorial_control.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"

namespace tf::levelcheck {
namespace {

// A game that neither ends nor lets the bot move for this long has stuck (never seen; it
// would be a fault in the game or the bot, and the report counts it).
constexpr double kStuckSeconds = 30;
// The start-up and a board's building take a few seconds of game time at most.
constexpr double kStartLimit = 20;

}  // namespace

const char* BotName(BotKind bot) {
    return bot == BotKind::Greedy ? "greedy" : "random";
}

uint64_t GameSeed(int level, int run) {
    // SplitMix64 of the pair, so neighbouring levels and runs get unrelated trays.
    uint64_t z =
        (static_cast<uint64_t>(level) << 32) + static_cast<uint64_t>(run) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) & 0xFFFFFFFFull;
}

struct CheckWorld::State {
    LoggingAudioDevice* audio = nullptr;
    DataSaveModule freshSave;  // the progress as start-up left it
    bool ready = false;
    bool fastForward = true;
};

CheckWorld::CheckWorld(std::vector<std::filesystem::path> assets, bool fastForward)
    : state_(std::make_unique<State>()) {
    EngineServices services;
    services.clock =
        std::make_unique<ScriptedClock>(ParseLocalDateTime("2026-01-01T12:00:00").value_or(0));
    services.store = std::make_unique<MemoryKeyValueStore>();
    services.resources = std::make_unique<TextResources>(std::move(assets));
    auto audio = std::make_unique<LoggingAudioDevice>();
    state_->audio = audio.get();
    services.audio = std::move(audio);
    services.renderer = std::make_unique<NullRenderer>();
    auto app = std::make_unique<DesktopAppServices>(true);
    // The fresh player's language is the game's default on any machine the checker runs on.
    app->environment = [](const std::string&) { return std::optional<std::string>(); };
    services.app = std::move(app);

    session_ = std::make_unique<GameSession>(std::move(services), Vec2{540, 960});
    Engine& engine = session_->engine();
    state_->fastForward = fastForward;
    engine.setFastForward(fastForward);
    engine.setDrawing(false);
    RegisterGameScenes(engine);
    engine.LoadScene(kLoadingScene);
    while (engine.activeSceneName() != "scn_home" && engine.time().time < kStartLimit)
        engine.Tick(kFrame);
    state_->ready = engine.activeSceneName() == "scn_home";
    state_->freshSave = GameManager::dataSave;
    // Each game starts from the fresh record and its progress is thrown away after it: none of
    // it is stored, so a game pays nothing for the coins it lands (a frame's save writes the
    // whole record).
    engine.setFrameSave(nullptr);
}

CheckWorld::~CheckWorld() = default;

Engine& CheckWorld::engine() {
    return session_->engine();
}

namespace {

BoardView Look(GameplayControl& game) {
    BoardView view;
    for (Grid* cell : game.listAllGrids) {
        const int c = cell->X + kSide * cell->Y;
        if (c < 0 || c >= kCells) continue;
        const size_t k = static_cast<size_t>(c);
        // A square still waiting for its clear step is in the way as much as a square.
        if (cell->haveBlockCell() || cell->blockLayerShown() || cell->isBlank())
            view.blocked |= Bit(cell->X, cell->Y);
        if (cell->isBlank()) view.blank |= Bit(cell->X, cell->Y);
        view.color[k] = cell->haveBlockCell() ? cell->gridCol() : 0;
        view.fruit[k] = cell->haveFruit() ? cell->fruitColor : 0;
        view.dirt[k] = cell->dirAmount();
        view.ice[k] = cell->iceLevel();
    }
    for (size_t k = 0; k < 3; ++k) {
        Block* block = game.listStartBlock[k];
        auto& shape = view.tray[k];
        if (!block) continue;
        shape.pickable = block->gameObject()->activeSelf() && block->haveMatchPos();
        shape.id = block->id;
        shape.color = block->blockColor();
        const auto& pool = GameManager::listBlockData;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                BlockCell* square = block->CellAt(i, j);
                shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                    block->id >= 0 && static_cast<size_t>(block->id) < pool.size() &&
                    pool[static_cast<size_t>(block->id)].IsSquare(i, j);
                shape.fruits[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                    square && square->haveFruit();
            }
    }
    view.goalType = game.target().type;
    view.goalAmount = game.target().amount;
    view.goalColor = game.target().color;
    view.goalCount = game.targetCount();
    view.combo = game.comboMatchCount();
    view.movesLeft = game.moveCount();
    return view;
}

// The board at rest: no square waits for its clear step.
bool BoardSettled(GameplayControl& game) {
    for (Grid* cell : game.listAllGrids)
        if (!cell->haveBlockCell() && cell->blockLayerShown()) return false;
    return true;
}

bool Over(const Ref<GameplayControl>& game) {
    return !game || game->isWin || game->isFailed;
}

}  // namespace

GameRecord CheckWorld::Play(int level, BotKind bot, uint64_t seed, int run) {
    Engine& engine = session_->engine();
    GameRecord record;
    record.level = level;
    record.bot = bot;
    record.run = run;
    record.seed = seed;
    record.tutorial = TutorialControl::TutorialText(level) != nullptr;
    if (!state_->ready || !GameManager::LevelExists(level)) {
        record.stuck = true;
        return record;
    }
    const int64_t firstFrame = engine.time().frameCount;
    const double startTime = engine.time().time;
    auto step = [&] { engine.Tick(kFrame); };

    // A fresh player's progress on this level, with a full set of lives.
    GameManager::dataSave = state_->freshSave;
    GameManager::dataSave.heart = 5;
    GameManager::currentLevel = level;
    GameManager::dataSave.lastLevel = level;
    engine.random().InitState(static_cast<uint32_t>(seed));
    std::mt19937_64 botRandom(seed ^ 0xB07B07B07ull);
    // The board comes up frame by frame, so the first drag starts on the frame it would
    // without the fast-forward.
    engine.setFastForward(false);
    engine.LoadScene("scn_play");
    step();
    while (GameplayControl::instance.get() == nullptr &&
           engine.time().time - startTime < kStartLimit)
        step();
    // Held across frames as a Ref: the scene may end under the bot (the play scene leaves a
    // level it cannot build), and everything in it with the scene.
    Ref<GameplayControl> game = GameplayControl::instance;
    if (!game) {
        record.stuck = true;
        return record;
    }
    // The board is built in the scene's first frame, the goal popup's text one frame later;
    // a tap takes the popup away as the player does.
    for (int i = 0; i < 3; ++i) step();
    if (game && game->targetPopup && game->targetPopup->activeInHierarchy()) {
        Vec2 at;
        engine.BuildDrawList();  // the popup's place on the screen and its pointer target
        if (auto* rt = game->targetPopup->GetComponent<RectTransform>())
            at = rt->screenRect.Center();
        engine.input().PushPointerDown(at);
        step();
        engine.input().PushPointerUp(at);
        step();
    }
    engine.setFastForward(state_->fastForward);
    record.moves = game ? game->moveCount() : 0;
    if (game) {
        record.targetAmount = game->target().amount;
        record.targetType = game->target().type;
    }

    double lastProgress = engine.time().time;
    double restUntil = engine.time().time;  // the drop's wait before the tray's fit test
    while (!Over(game = GameplayControl::instance)) {
        if (engine.time().time - lastProgress > kStuckSeconds) {
            record.stuck = true;
            break;
        }
        if (engine.time().time + 1e-6 < restUntil || !BoardSettled(*game)) {
            step();
            continue;
        }
        const BoardView view = Look(*game);
        std::optional<Move> move;
        // With no moves left a player waits for the end, though the game would still take a
        // drop while its lose sequence waits.
        if (view.movesLeft > 0)
            move = bot == BotKind::Greedy ? GreedyMove(view) : RandomMove(view, botRandom);
        if (!move) {
            step();  // nothing to play: the lose sequence is on its way
            continue;
        }
        // The drag, as a finger makes it: press the tray shape, wait for the pick-up, move so
        // the dragged copy's centre is on the cell (it floats three units above the finger),
        // release.
        const Ref<Camera> cam = engine.mainCamera();
        const Ref<Block> shape = game->listStartBlock[static_cast<size_t>(move->shape)];
        const Ref<Grid> cell = game->GridAt(move->x, move->y);
        if (!cam || !shape || !cell) {
            record.stuck = true;
            break;
        }
        const int movesBefore = game->moveCount();
        const Vec2 pressed = cam->WorldToScreenPoint(shape->transform().position());
        engine.input().PushPointerDown(pressed);
        step();
        for (int i = 0; i < 30 && !Over(game) && game->moveBlock->gameObject()->activeSelf() &&
                        !game->canMoveBlock;
             ++i)
            step();
        // The scene ended mid-drag: its camera and board went with it.
        if (!cam || !cell) {
            engine.input().PushPointerUp(pressed);
            step();
            break;
        }
        const Vec2 target = cam->WorldToScreenPoint(cell->transform().position() - Vec3{0, 3, 0});
        engine.input().PushPointerMove(target);
        step();
        engine.input().PushPointerUp(target);
        step();
        if (!(game = GameplayControl::instance)) break;
        if (game->moveCount() < movesBefore || game->isWin) {
            ++record.movesUsed;
            lastProgress = engine.time().time;
        } else if (!Over(game)) {
            ++record.misplaced;
        }
        restUntil = engine.time().time + timing::kTrayTestWait + kFrame;
        engine.setFastForwardLimit(restUntil);
        state_->audio->TakePlayed();
    }
    if ((game = GameplayControl::instance)) {
        record.won = game->isWin;
        record.movesLeft = game->isWin ? game->moveCountRemain : 0;
        record.score = game->score();
        record.targetCount = game->targetCount();
    }
    record.frames = engine.time().frameCount - firstFrame;
    state_->audio->TakePlayed();
    // Leave the game for the next one: the scene ends with the next load.
    return record;
}

}  // namespace tf::levelcheck
