/*
 * Plays a grid of games, level by bot by run, and turns the results into a JSON report, a Markdown
 * table and a plot. RunChecker drives the rest: PlayAll gathers the records, BuildReport sums them
 * up per level, and ReportMarkdown renders that JSON without going back to the games. With more
 * than one job PlayAll forks workers that share no memory with it: each sends its records as raw
 * bytes down its own pipe, and the parent sorts them back into task order.
 */
#include "levelcheck/checker.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "levelcheck/rules_game.h"

namespace tf::levelcheck {
namespace {

constexpr const char* kGoalNames[] = {"combo", "fruit", "dirt", "double", "score", "ice", "color"};

// The bound must follow the length of kGoalNames; a type outside it shows as "?" in the report and
// does not stop the check.
const char* GoalName(int type) {
    return type >= 0 && type < 7 ? kGoalNames[type] : "?";
}

// The games of a run in report order: level, then bot, then run.
struct Task {
    int level;
    BotKind bot;
    int run;
};

// An index into this list is a game's identity throughout PlayAll: workers choose their share by
// it and the records come back in its order. lastLevel is included.
std::vector<Task> Tasks(const CheckOptions& o) {
    std::vector<Task> tasks;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
        for (BotKind bot : {BotKind::Greedy, BotKind::Random})
            for (int run = 0; run < o.runs; ++run) tasks.push_back({level, bot, run});
    return tasks;
}

// Hours and minutes from one hour up, minutes and seconds below: 3725 s gives "1h02m", 125 s gives
// "2m05s". Negative times count as zero.
std::string Clock(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    return text;
}

// Counts finished games and draws them on one line of standard error. Games may finish in any
// order, so left_ holds the open games of each level, and a level counts as done when its number
// reaches zero: with 200 runs and two bots, at its 400th record.
class ProgressBar {
  public:
    ProgressBar(bool shown, const std::vector<Task>& tasks) : shown_(shown) {
        for (const Task& t : tasks) ++left_[t.level];
        levels_ = static_cast<int>(left_.size());
        total_ = tasks.size();
        start_ = std::chrono::steady_clock::now();
    }
    void Done(const GameRecord& r) {
        ++done_;
        if (--left_[r.level] == 0) ++levelsDone_;
        Draw(false);
    }
    void Finish() { Draw(true); }

  private:
    void Draw(bool last) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        // At most five redraws a second, however fast the games come in; the last call passes
        // regardless, so the bar ends on the final count.
        if (!last && now - drawn_ < std::chrono::milliseconds(200)) return;
        drawn_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double rate = elapsed > 0 ? done_ / elapsed : 0;
        const double eta = rate > 0 ? (total_ - done_) / rate : 0;
        constexpr int kWidth = 30;
        // Whole characters only: 50 of 200 games give 30 * 50 / 200 = 7. A run without games shows
        // a full bar instead of dividing by zero.
        const int full = total_ ? static_cast<int>(kWidth * done_ / total_) : kWidth;
        // The carriage return puts each drawing over the one before; only the last one ends the
        // line.
        std::fprintf(stderr, "\r[%s%s] levels %d/%d  games %zu/%zu  %.1f games/s  %s left ",
                     std::string(static_cast<size_t>(full), '#').c_str(),
                     std::string(static_cast<size_t>(kWidth - full), '.').c_str(), levelsDone_,
                     levels_, done_, total_, rate, Clock(eta).c_str());
        if (last) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
    bool shown_;
    std::map<int, int> left_;
    int levels_ = 0, levelsDone_ = 0;
    size_t total_ = 0, done_ = 0;
    std::chrono::steady_clock::time_point start_, drawn_{};
};

// One worker: its share of the games (every jobs-th), each record written whole to the pipe.
void Work(const CheckOptions& o, const std::vector<Task>& tasks, size_t first, size_t stride,
          int fd) {
    // Built inside the worker, after the fork, so each process has a world of its own.
    Player player(o.engine, o.assets);
    for (size_t k = first; k < tasks.size(); k += stride) {
        const Task& t = tasks[k];
        GameRecord r = player.Play(t.level, t.bot, t.run);
        // The record travels as its bytes in memory, which holds only while GameRecord is
        // trivially copyable: a string or vector in it would send a pointer that means nothing to
        // the parent.
        const char* p = reinterpret_cast<const char*>(&r);
        size_t left = sizeof r;
        // write may take only part of the record, so the rest follows from where it stopped. A
        // failed write ends this worker's share.
        while (left > 0) {
            const ssize_t n = write(fd, p, left);
            if (n <= 0) return;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
}

// Takes its list by value, so sorting leaves the caller's order alone. An even count averages the
// middle two: 3, 5, 8, 10 gives 6.5. An empty list gives 0, which the report cannot tell from a
// true median of 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Round(double v, double step) {
    return std::round(v / step) * step;
}

}  // namespace

const char* EngineName(EngineKind engine) {
    return engine == EngineKind::Rules ? "rules" : "scenes";
}

// Exactly one of the two worlds is made; Play picks its engine by testing which pointer is set.
Player::Player(EngineKind engine, const std::vector<std::filesystem::path>& assets) {
    if (engine == EngineKind::Rules)
        rules_ = std::make_unique<RulesWorld>(assets);
    else
        scenes_ = std::make_unique<CheckWorld>(assets);
}

// Defined here and not in the header, where RulesWorld is only declared: unique_ptr needs the
// complete type to delete it.
Player::~Player() = default;

GameRecord Player::Play(int level, BotKind bot, int run) {
    // The seed leaves the bot out, so both bots play run 7 of a level from the same seed, and a
    // game's seed does not depend on which worker plays it.
    const uint64_t seed = GameSeed(level, run);
    return rules_ ? rules_->Play(level, bot, seed, run) : scenes_->Play(level, bot, seed, run);
}

std::vector<GameRecord> PlayAll(const CheckOptions& o) {
    const std::vector<Task> tasks = Tasks(o);
    std::vector<GameRecord> records(tasks.size());
    // Finds a record's place from its level, bot and run, the three values that a worker copies
    // from the task into the game.
    std::map<std::tuple<int, int, int>, size_t> slot;
    for (size_t k = 0; k < tasks.size(); ++k)
        slot[{tasks[k].level, static_cast<int>(tasks[k].bot), tasks[k].run}] = k;
    ProgressBar bar(o.progress, tasks);
    int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which becomes one job, and there are never more jobs than
    // games: 8 jobs for 3 games become 3. The inner max keeps the upper limit from falling below
    // the lower one when there are no games.
    jobs = std::clamp(jobs, 1, std::max(1, static_cast<int>(tasks.size())));

    // A single job plays in this process, with no fork or pipe.
    if (jobs == 1) {
        Player player(o.engine, o.assets);
        for (size_t k = 0; k < tasks.size(); ++k) {
            records[k] = player.Play(tasks[k].level, tasks[k].bot, tasks[k].run);
            bar.Done(records[k]);
        }
        bar.Finish();
        return records;
    }

    std::vector<pollfd> pipes;
    std::vector<pid_t> workers;
    std::vector<std::string> partial(static_cast<size_t>(jobs));
    // Text still waiting in a stdio buffer would be copied into each child by fork and could be
    // printed twice.
    std::fflush(nullptr);
    for (int j = 0; j < jobs; ++j) {
        int fds[2];
        if (pipe(fds) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // The stride is the number of jobs: of 4 workers, worker 1 plays tasks 1, 5, 9 and so
            // on. This spreads each level's games over the workers.
            Work(o, tasks, static_cast<size_t>(j), static_cast<size_t>(jobs), fds[1]);
            close(fds[1]);
            // _exit skips the exit handlers and static destructors, which belong to the parent.
            _exit(0);
        }
        // The parent must drop its copy of the write end, or read would never report the end of
        // the pipe once the worker is done.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        workers.push_back(pid);
        pipes.push_back({fds[0], POLLIN, 0});
    }
    size_t open = pipes.size();
    while (open > 0) {
        if (poll(pipes.data(), pipes.size(), -1) < 0) break;
        for (size_t j = 0; j < pipes.size(); ++j) {
            // A finished pipe stays in the list with fd -1, which poll ignores, so j keeps naming
            // the same worker in pipes and partial. POLLHUP counts as readable because the end of
            // the pipe has to be read too.
            if (pipes[j].fd < 0 || !(pipes[j].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(pipes[j].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(pipes[j].fd);
                pipes[j].fd = -1;
                --open;
                continue;
            }
            std::string& got = partial[j];
            got.append(buffer, static_cast<size_t>(n));
            // Reads do not respect record borders: one may bring several records or cut one in
            // two. The complete ones are taken off the front and the tail waits in partial for the
            // next read.
            while (got.size() >= sizeof(GameRecord)) {
                GameRecord r;
                // Copied out and not read in place, since the string's bytes need not be aligned
                // for a GameRecord.
                std::copy_n(got.data(), sizeof r, reinterpret_cast<char*>(&r));
                got.erase(0, sizeof r);
                auto it = slot.find({r.level, static_cast<int>(r.bot), r.run});
                if (it != slot.end()) records[it->second] = r;
                bar.Done(r);
            }
        }
    }
    // The workers are reaped only after the pipes are read; waiting first could hang, with a
    // worker blocked on a full pipe.
    for (pid_t pid : workers) waitpid(pid, nullptr, 0);
    bar.Finish();
    return records;
}

// Groups the games by level, ascending through the map, and keeps pointers into the caller's
// vector, which must stay unchanged meanwhile. Rates are stored as fractions, not percentages.
nlohmann::ordered_json BuildReport(const std::vector<GameRecord>& games, int runs) {
    using nlohmann::ordered_json;
    std::map<int, std::vector<const GameRecord*>> byLevel;
    for (const GameRecord& g : games) byLevel[g.level].push_back(&g);
    ordered_json levels = ordered_json::array();
    for (auto& [level, list] : byLevel) {
        // Goal, amount, moves and the tutorial flag are taken from the level's first record, on
        // the rule that they are the same in all its games.
        const GameRecord& first = *list.front();
        ordered_json entry;
        entry["level"] = level;
        entry["goal"] = GoalName(first.targetType);
        entry["goalType"] = first.targetType;
        entry["amount"] = first.targetAmount;
        entry["moves"] = first.moves;
        entry["tutorial"] = first.tutorial;
        ordered_json bots;
        for (BotKind bot : {BotKind::Greedy, BotKind::Random}) {
            int played = 0, wins = 0, misplaced = 0, stuck = 0;
            std::vector<double> left, scores, lostProgress;
            std::vector<int> leftAtWins;
            for (const GameRecord* g : list) {
                if (g->bot != bot) continue;
                ++played;
                misplaced += g->misplaced;
                stuck += g->stuck ? 1 : 0;
                scores.push_back(g->score);
                if (g->won) {
                    ++wins;
                    left.push_back(g->movesLeft);
                    leftAtWins.push_back(g->movesLeft);
                } else if (g->targetAmount > 0) {
                    // Capped at 1, since a count can pass its amount; 6 of 8 gives 0.75. Lost
                    // games with no amount are left out of the median.
                    lostProgress.push_back(std::min(1.0, double(g->targetCount) / g->targetAmount));
                }
            }
            std::sort(leftAtWins.begin(), leftAtWins.end());
            double mean = 0;
            for (double v : left) mean += v;
            ordered_json b;
            b["runs"] = played;
            b["wins"] = wins;
            b["winRate"] = played ? Round(double(wins) / played, 0.0001) : 0.0;
            b["movesLeftMedian"] = Median(left);
            b["movesLeftMean"] = left.empty() ? 0.0 : Round(mean / double(left.size()), 0.01);
            b["scoreMedian"] = Median(scores);
            b["lostGoalProgressMedian"] = Round(Median(lostProgress), 0.0001);
            b["misplacedDrops"] = misplaced;
            b["stuckGames"] = stuck;
            b["movesLeftAtWins"] = leftAtWins;
            bots[BotName(bot)] = b;
        }
        entry["bots"] = bots;

        // The balance bands of the greedy bot.
        const double rate = bots["greedy"]["winRate"].get<double>();
        const double leftMedian = bots["greedy"]["movesLeftMedian"].get<double>();
        std::string band, verdict = "ok";
        // The tutorial test comes first, so a tutorial at level 50 is held to 90% and not to the
        // band of its stretch.
        if (first.tutorial) {
            band = ">= 90% (tutorial)";
            if (rate < 0.90) verdict = "too hard";
        } else if (level <= 10) {
            band = ">= 90%";
            if (rate < 0.90) verdict = "too hard";
        } else if (level <= 40) {
            band = "60-95%";
            if (rate < 0.60) verdict = "too hard";
            if (rate > 0.95) verdict = "too easy";
        } else {
            band = "30-85% (hard 15-40%)";
            // The floor is 15%, not the 30% that opens the band's text: a level won 22% of the
            // time stays "ok" and is marked hard below.
            if (rate < 0.15) verdict = "too hard";
            if (rate > 0.85) verdict = "too easy";
        }
        // A tutorial must be won: it has no upper limit, so it is never too easy.
        if (!first.tutorial && level > 10 && rate >= 0.99 && first.moves > 0 &&
            leftMedian >= first.moves * 2.0 / 3)
            verdict = "too easy";
        entry["band"] = band;
        entry["verdict"] = verdict;
        // Says nothing against the level: a rate from 15% up to but not including 40% past level
        // 40 is flagged beside its verdict.
        entry["hard"] = level > 40 && rate >= 0.15 && rate < 0.40 && !first.tutorial;
        levels.push_back(entry);
    }
    ordered_json report;
    report["runsPerBot"] = runs;
    report["levels"] = levels;
    // Goals used after their tutorial level: the curve wants each in at least eight levels.
    std::map<std::string, int> tutorialOf, after;
    for (const auto& l : levels)
        if (l["tutorial"].get<bool>() && !tutorialOf.count(l["goal"].get<std::string>()))
            tutorialOf[l["goal"].get<std::string>()] = l["level"].get<int>();
    for (const auto& l : levels) {
        const std::string goal = l["goal"].get<std::string>();
        auto it = tutorialOf.find(goal);
        // The tutorial level itself is not counted: a goal taught at 12 and used again at 15 and
        // 20 gets 2. A goal without a tutorial counts all its levels.
        if (it == tutorialOf.end() || l["level"].get<int>() > it->second) ++after[goal];
    }
    ordered_json goals = ordered_json::object();
    for (auto& [goal, n] : after) goals[goal] = n;
    report["levelsPerGoalAfterTutorial"] = goals;
    return report;
}

std::string ReportMarkdown(const nlohmann::ordered_json& report) {
    std::ostringstream md;
    const auto& levels = report["levels"];
    int ok = 0, hard = 0;
    for (const auto& l : levels) {
        ok += l["verdict"] == "ok" ? 1 : 0;
        hard += l["hard"].get<bool>() ? 1 : 0;
    }
    md << "# Level check\n\n"
       << "Every level played " << report["runsPerBot"].get<int>()
       << " times by each bot on the game's own rules (greedy: best goal progress, lines and "
          "room left; random: any legal placement). Win rates are the share of games won; moves "
          "left are counted at the moment of the win; lost progress is the median share of the "
          "goal reached in lost games.\n\n"
       << "Levels in their band: " << ok << " of " << levels.size()
       << "; harder levels (15-40% past level 40): " << hard << ".\n\n"
       << "Tutorial levels (T) are held to at least 90% alone: they are exempt from their "
          "stretch's upper limit and from \"too easy\", since a level that teaches a goal "
          "must be won.\n\n"
       << "Levels per goal after its tutorial:";
    for (auto& [goal, n] : report["levelsPerGoalAfterTutorial"].items())
        md << " " << goal << " " << n.get<int>() << ";";
    md << "\n\n"
       << "| level | goal | amount | moves | greedy win | moves left | median score | lost "
          "progress | random win | band | verdict |\n"
       << "|---:|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n";
    // snprintf cuts a longer row short instead of writing past the end.
    char row[512];
    for (const auto& l : levels) {
        const auto& g = l["bots"]["greedy"];
        const auto& r = l["bots"]["random"];
        // The arguments must keep the order of the table's header. Rates become percentages only
        // here: 0.685 prints as 68.5%.
        std::snprintf(
            row, sizeof row,
            "| %d%s | %s | %d | %d | %.1f%% | %.1f | %.0f | %.0f%% | %.1f%% | %s | %s |\n",
            l["level"].get<int>(), l["tutorial"].get<bool>() ? " (T)" : "",
            l["goal"].get<std::string>().c_str(), l["amount"].get<int>(), l["moves"].get<int>(),
            100 * g["winRate"].get<double>(), g["movesLeftMedian"].get<double>(),
            g["scoreMedian"].get<double>(), 100 * g["lostGoalProgressMedian"].get<double>(),
            100 * r["winRate"].get<double>(), l["band"].get<std::string>().c_str(),
            l["verdict"].get<std::string>().c_str());
        md << row;
    }
    return md.str();
}

int RunChecker(const CheckOptions& o) {
    std::error_code ec;
    // Made before any game is played, so an unusable folder fails at once and not after the whole
    // run. A folder that already exists is no error.
    std::filesystem::create_directories(o.out, ec);
    if (ec) {
        std::cerr << "tenfold-levelcheck: cannot make " << o.out << ": " << ec.message() << "\n";
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<GameRecord> games = PlayAll(o);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const nlohmann::ordered_json report = BuildReport(games, o.runs);
    const auto json = o.out / "report.json";
    const auto md = o.out / "report.md";
    // Each temporary stream closes at the end of its statement, so report.json is fully written
    // before the plot script is given its path.
    std::ofstream(json) << report.dump(1) << "\n";
    std::ofstream(md) << ReportMarkdown(report);
    int stuck = 0;
    for (const GameRecord& g : games) stuck += g.stuck ? 1 : 0;
    // Stuck games are reported but do not change the exit code.
    if (stuck > 0) std::cerr << "tenfold-levelcheck: " << stuck << " games stuck (see report)\n";
    if (o.plot) {
        const auto script =
            std::filesystem::path(TENFOLD_SOURCE_DIR) / "tools" / "levelcheck" / "curve.py";
        // The paths go to the plot as arguments, never through a shell.
        // Debian's interpreter first: its matplotlib is the one the project installs.
        const std::string python =
            std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        std::vector<std::string> args{python, script.string(), json.string(),
                                      (o.out / "curve.png").string()};
        // argv points into the strings of args, so args must not change until the spawn; the list
        // has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Starts as a status that does not read as a normal exit, so a failed spawn prints the
        // same message as a script that fails.
        int status = 1;
        if (posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        // A missing plot is only a message: the reports are already written and the result stays
        // 0.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::cerr << "tenfold-levelcheck: the plot was not drawn (python3-matplotlib?)\n";
    }
    std::fprintf(stderr, "tenfold-levelcheck: %zu games on the %s engine in %.1f s\n", games.size(),
                 EngineName(o.engine), seconds);
    std::cerr << "tenfold-levelcheck: wrote " << json.string() << ", " << md.string() << "\n";
    return 0;
}

}  // namespace tf::levelcheck
