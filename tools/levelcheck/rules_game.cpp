#include "levelcheck/rules_game.h"

#include <algorithm>
#include <optional>
#include <random>

#include "board/board_rules.h"
#include "board/play_timings.h"
#include "data/game_manager.h"
#include "levelcheck/bots.h"
#include "platform/headless/memory_store.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/wall_clock.h"
#include "play_ui/tutorial_control.h"
#include "scenes/game_session.h"

namespace tf::levelcheck {
namespace {

// The checker reads levels up to this number, as its --levels option allows.
constexpr int kLastLevel = 999;
constexpr int64_t kForever = INT64_MAX - 1;

// The play scene's timings that decide a game, in ticks (frames of 1/60 s).
// The drop routine's wait before the tray's fit test.
constexpr int64_t kTrayTestTicks = rules::TicksOf(timing::kTrayTestWait);
// The bot's wait after a drop: the same wait and one frame, and then until the board rests.
constexpr int64_t kBotRestTicks = kTrayTestTicks + 1;
// A coin starts on the frame after the drop and draws its speed after its wait on the cell.
constexpr int64_t kCoinDrawTicks = 1 + rules::TicksOf(timing::kCoinFlyWait);
// From the press on a tray shape to the drop: the press frame, the frames of pick-up, the
// move onto the cell and the release.
constexpr int64_t kPressToDropTicks = 1 + timing::kPickUpFrames + 1;
// The lose sequence: a first look after its first wait, then one a look's wait apart while
// clears are still pending, up to its number of looks.
constexpr int64_t kLoseFirstLook = rules::TicksOf(timing::kLoseFirstWait);
constexpr int64_t kLoseLookEvery = rules::TicksOf(timing::kLoseLookWait);
constexpr int kLoseLooks = timing::kLoseLooks;
// A clear burst is in the scene from its step until its life later: it starts on the next
// frame and removes itself once its life is over, at the end of the frame.
constexpr int64_t kBurstTicks = 1 + rules::TicksOf(timing::kClearBurstLife);
static_assert(kTrayTestTicks == 27 && kCoinDrawTicks == 31 && kPressToDropTicks == 5 &&
                  kLoseFirstLook == 60 && kLoseLookEvery == 6 && kBurstTicks == 22,
              "the checker's game is timed as the play scene's");

struct TrayShape {
    int id = -1;
    int color = 0;
    bool shown = false;
    bool fits = true;  // not dimmed: it can be picked up
    rules::Shape shape;
    std::array<std::array<bool, rules::kFrame>, rules::kFrame> fruit{};
};

// Something the play scene times against the board's clear steps.
struct Timed {
    enum Kind { TrayTest, LoseLook, CoinDraws };
    Kind kind = TrayTest;
    int64_t tick = 0;
    uint64_t order = 0;
    int count = 0;  // looks taken (lose), coins in the air (coins)
};

class Game {
  public:
    Game(const std::vector<BlockModule>& pool, const LevelDataModule& level, int number,
         uint64_t seed)
        : pool_(pool), level_(level), number_(number) {
        random_.InitState(static_cast<uint32_t>(seed));
        goal_ = level.targets.empty() ? TargetModule{TGT_SCORE, 0, 0} : level.targets.front();
        board_ = rules::BoardFromLevel(level, nullptr);
        moves_ = level.moves;
        fruitChance_ = level.fruitChance;
        if (moves_ <= 0) StartLose(0);
        // The first tray: each place's shape draws a colour of its own and then the one it
        // keeps; no fruit and no fit test.
        for (TrayShape& place : tray_) {
            SetShape(place, DrawShape());
            random_.Range(1, rules::kColors + 1);
            place.color = random_.Range(1, rules::kColors + 1);
            place.fits = true;
            place.shown = true;
        }
    }

    bool over() const { return won_ || failed_; }
    bool won() const { return won_; }
    int moves() const { return moves_; }
    int score() const { return score_; }
    int targetCount() const { return target_; }
    int64_t now() const { return board_.now; }
    const TargetModule& goal() const { return goal_; }

    BoardView Look() const {
        BoardView view;
        for (int k = 0; k < rules::kCells; ++k) {
            const rules::BoardCell& c = board_.cells[static_cast<size_t>(k)];
            const Mask bit = Mask{1} << k;
            if (c.block || c.shown || c.blank) view.blocked |= bit;
            if (c.blank) view.blank |= bit;
            view.color[static_cast<size_t>(k)] = c.block ? c.color : 0;
            view.fruit[static_cast<size_t>(k)] = c.fruit ? c.fruitColor : 0;
            view.dirt[static_cast<size_t>(k)] = c.dirt;
            view.ice[static_cast<size_t>(k)] = c.ice;
        }
        for (size_t k = 0; k < tray_.size(); ++k) {
            const TrayShape& place = tray_[k];
            auto& shape = view.tray[k];
            shape.pickable = place.shown && place.fits;
            shape.id = place.id;
            shape.color = place.color;
            shape.squares = place.shape.squares;
            shape.fruits = place.fruit;
        }
        view.goalType = goal_.type;
        view.goalAmount = goal_.amount;
        view.goalColor = goal_.color;
        view.goalCount = target_;
        view.combo = combo_;
        view.movesLeft = moves_;
        return view;
    }

    // Everything due up to `tick`, the board's steps and the scene's own in start order; the
    // clock ends on `tick`, or on the frame the game ended in.
    void RunUntil(int64_t tick) {
        while (true) {
            const rules::PendingStep* step = NextBoardStep();
            const Timed* timed = NextTimed();
            const bool boardFirst =
                step && (!timed || step->due < timed->tick ||
                         (step->due == timed->tick && step->order < timed->order));
            const int64_t at = boardFirst ? step->due : timed ? timed->tick : INT64_MAX;
            // The game's end is read once its frame is over.
            if (at > tick || (over() && at > endTick_)) break;
            if (boardFirst)
                RunBoardStep();
            else
                RunTimed();
        }
        if (!over() && tick != kForever) board_.now = std::max(board_.now, tick);
    }

    // After a drop: the bot's next turn, once its wait is over and no square waits for its
    // clear step. A bomb planted on a waiting cell holds a block, so the bot may move while
    // that cell's step is still to come.
    void Rest(int64_t dropTick) {
        int64_t ready = dropTick + kBotRestTicks;
        while (true) {
            RunUntil(ready);
            const rules::PendingStep* next = NextBoardStep();
            if (over() || AtRest() || !next) return;
            ready = std::max(ready, next->due);
        }
    }

    bool AtRest() const {
        return std::none_of(board_.cells.begin(), board_.cells.end(),
                            [](const rules::BoardCell& c) { return c.shown && !c.block; });
    }

    // Nothing left to play: whatever is still due plays out.
    void RunOut() { RunUntil(kForever); }

    // The bot's drag: the press on the tray shape one frame after its turn, the drop five
    // frames later. False when the game ended meanwhile.
    bool Move(const Move& move, int& misplaced) {
        const int64_t press = board_.now + 1;
        board_.now = press;
        TrayShape& place = tray_[static_cast<size_t>(move.shape)];
        // The dragged copy takes the shape and draws a colour, which the shape's own replaces.
        random_.Range(1, rules::kColors + 1);
        place.shown = false;
        holding_ = true;
        RunUntil(press + kPressToDropTicks - 1);
        const int64_t dropTick = press + kPressToDropTicks;
        holding_ = false;
        if (over()) {
            // The bot still moves and lets go, two frames after the end at most; the game is
            // read after them.
            endTick_ = std::min(endTick_ + 2, dropTick);
            RunUntil(endTick_);
            place.shown = true;
            return false;
        }
        board_.now = dropTick;
        rules::HeldShape held;
        held.shape = place.shape;
        held.color = place.color;
        held.fruit = place.fruit;
        held.fruitColor = goal_.color;
        const rules::Placement p = rules::Drop(board_, held, move.x, move.y, random_);
        if (p.placed) {
            score_ += p.counts.score;
            if (goal_.type == TGT_SCORE) SetTarget(score_, dropTick);
            if (goal_.type == TGT_DOUBLE && p.counts.doubles > 0)
                SetTarget(target_ + p.counts.doubles, dropTick);
            moves_ -= 1;
            if (moves_ <= 0) StartLose(dropTick);
            combo_ = p.lineCount > 0 ? AddClamped(combo_, 1) : 0;
            if (goal_.type == TGT_COMBO) SetTarget(combo_, dropTick);
        } else {
            place.shown = true;
            ++misplaced;
        }
        Refill();
        Schedule(Timed::TrayTest, dropTick + kTrayTestTicks, 0);
        if (p.coins > 0) Schedule(Timed::CoinDraws, dropTick + kCoinDrawTicks, p.coins);
        Rest(dropTick);
        return p.placed;
    }

  private:
    int DrawShape() { return GameManager::DrawShapeId(random_, pool_, &level_, number_); }

    void SetShape(TrayShape& place, int id) {
        place.id = id;
        place.shape = id >= 0 && static_cast<size_t>(id) < pool_.size()
                          ? rules::Shape::From(pool_[static_cast<size_t>(id)])
                          : rules::Shape{};
        place.fruit = {};
    }

    bool TrayShows() const {
        return std::any_of(tray_.begin(), tray_.end(), [](const TrayShape& p) { return p.shown; });
    }

    rules::Tray Places() const {
        rules::Tray places;
        for (size_t k = 0; k < tray_.size(); ++k)
            places[k] = {tray_[k].id >= 0 ? &tray_[k].shape : nullptr, tray_[k].shown};
        return places;
    }

    // The tray refills once its last shape is placed; on a fruit goal a square of the new set
    // may carry a fruit. What the shapes fit is tested later.
    void Refill() {
        if (TrayShows()) return;
        std::vector<std::pair<int, int>> squares;  // place, frame square (i · 5 + j)
        for (size_t k = 0; k < tray_.size(); ++k) {
            TrayShape& place = tray_[k];
            place.shown = true;
            SetShape(place, DrawShape());
            place.color = random_.Range(1, rules::kColors + 1);
            for (int i = 0; i < rules::kFrame; ++i)
                for (int j = 0; j < rules::kFrame; ++j)
                    if (place.shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)])
                        squares.emplace_back(static_cast<int>(k), i * rules::kFrame + j);
        }
        if (goal_.type == TGT_FRUIT && fruitChance_ > 0 && !squares.empty()) {
            --fruitChance_;
            rules::Shuffle(squares.data(), squares.size(), random_);
            const auto [k, square] = squares.front();
            tray_[static_cast<size_t>(k)].fruit[static_cast<size_t>(square / rules::kFrame)]
                                               [static_cast<size_t>(square % rules::kFrame)] = true;
        }
    }

    void SetTarget(int value, int64_t tick) {
        target_ = value;
        if (value >= goal_.amount && goal_.amount > 0 && !won_ && !failed_) {
            won_ = true;
            endTick_ = tick;
        }
    }

    void Schedule(Timed::Kind kind, int64_t tick, int count) {
        timed_.push_back({kind, tick, board_.TakeOrder(), count});
    }

    void StartLose(int64_t tick) { Schedule(Timed::LoseLook, tick + kLoseFirstLook, 0); }

    const rules::PendingStep* NextBoardStep() const {
        const rules::PendingStep* first = nullptr;
        for (const rules::PendingStep& s : board_.pending)
            if (!first || s.due < first->due || (s.due == first->due && s.order < first->order))
                first = &s;
        return first;
    }

    const Timed* NextTimed() const {
        const Timed* first = nullptr;
        for (const Timed& t : timed_)
            if (!first || t.tick < first->tick || (t.tick == first->tick && t.order < first->order))
                first = &t;
        return first;
    }

    void RunBoardStep() {
        const std::optional<rules::ClearStep> step = rules::NextStep(board_, INT64_MAX);
        if (!step) return;
        if (step->burst) lastBurst_ = step->tick;
        if (const int add = step->counts.Toward(goal_); add > 0)
            SetTarget(target_ + add, step->tick);
        // A cleared square that keeps its block under ice: the fit test before may have
        // counted the cell free.
        if (step->keptBlock) TestTray(step->tick);
    }

    void RunTimed() {
        const Timed* next = NextTimed();
        const Timed t = *next;
        timed_.erase(timed_.begin() + (next - timed_.data()));
        board_.now = std::max(board_.now, t.tick);
        switch (t.kind) {
            case Timed::TrayTest:
                TestTray(t.tick);
                break;
            case Timed::CoinDraws:
                for (int c = 0; c < t.count; ++c) random_.Range(1.8f, 2.2f);
                break;
            case Timed::LoseLook: {
                const bool pending = !rules::Settled(board_) || lastBurst_ + kBurstTicks >= t.tick;
                if (pending && t.count < kLoseLooks) {
                    timed_.push_back(
                        {Timed::LoseLook, t.tick + kLoseLookEvery, t.order, t.count + 1});
                    break;
                }
                if (over()) break;
                // A board with room and moves left goes on.
                if (moves_ > 0 && rules::TrayHasRoom(board_, Places())) break;
                failed_ = true;
                endTick_ = t.tick;
                break;
            }
        }
    }

    // The tray's fit test as the game runs it when no shape is in the hand; a tray where no
    // shown shape fits starts the lose sequence.
    void TestTray(int64_t tick) {
        if (!TrayShows() || holding_) return;
        const rules::TrayFit fit = rules::TestTray(board_, Places());
        for (size_t k = 0; k < tray_.size(); ++k) tray_[k].fits = fit.Fits(static_cast<int>(k));
        if (!fit.anyShownFits && !failed_) StartLose(tick);
    }

    const std::vector<BlockModule>& pool_;
    const LevelDataModule& level_;
    const int number_;
    Random random_;
    rules::BoardState board_;
    std::array<TrayShape, 3> tray_;
    std::vector<Timed> timed_;
    TargetModule goal_;
    int moves_ = 0;
    int score_ = 0;
    int target_ = 0;
    int combo_ = 0;  // a fresh player's progress starts without a combo
    int fruitChance_ = 0;
    bool won_ = false;
    bool failed_ = false;
    bool holding_ = false;
    int64_t endTick_ = 0;
    int64_t lastBurst_ = -1000;
};

}  // namespace

RulesWorld::RulesWorld(std::vector<std::filesystem::path> assets) {
    MemoryKeyValueStore store;
    TextResources resources(std::move(assets));
    ScriptedClock clock(ParseLocalDateTime("2026-01-01T12:00:00").value_or(0));
    const GameSession session(store, resources, clock);
    GameManager::LoadData();
    pool_ = GameManager::listBlockData;
    for (int level = 1; level <= kLastLevel; ++level) {
        if (!GameManager::LevelExists(level)) continue;
        if (GameManager::LoadLevel(level))
            levels_.emplace(level, *GameManager::Level(level));
        else
            unreadable_.push_back(level);
    }
}

GameRecord RulesWorld::Play(int level, BotKind bot, uint64_t seed, int run) {
    GameRecord record;
    record.level = level;
    record.bot = bot;
    record.run = run;
    record.seed = seed;
    record.tutorial = TutorialControl::TutorialText(level) != nullptr;
    const auto it = levels_.find(level);
    if (it == levels_.end() || pool_.empty()) {
        // A level whose resource does not read is lost at once, as the play scene goes back
        // to the map; one that does not exist is not played.
        record.stuck =
            std::find(unreadable_.begin(), unreadable_.end(), level) == unreadable_.end() ||
            pool_.empty();
        return record;
    }
    Game game(pool_, it->second, level, seed);
    std::mt19937_64 botRandom(seed ^ 0xB07B07B07ull);
    record.moves = game.moves();
    record.targetAmount = game.goal().amount;
    record.targetType = game.goal().type;
    while (!game.over()) {
        const BoardView view = game.Look();
        std::optional<Move> move;
        // With no moves left a player waits for the end.
        if (view.movesLeft > 0)
            move = bot == BotKind::Greedy ? GreedyMove(view) : RandomMove(view, botRandom);
        if (!move) {
            game.RunOut();
            record.stuck = !game.over();
            break;
        }
        if (game.Move(*move, record.misplaced)) ++record.movesUsed;
    }
    record.won = game.won();
    record.movesLeft = game.won() ? game.moves() : 0;
    record.score = game.score();
    record.targetCount = game.targetCount();
    record.frames = game.now();
    return record;
}

}  // namespace tf::levelcheck
