// The kill loop: the real program is killed (SIGKILL) at random moments of a purchase, round
// after round against the local services, over one data folder. Each next start settles what
// the last one left; then every order the services took money for must be credited exactly
// once, and nothing else. The rounds, the routes and the moments are drawn from a seeded
// generator, so a failing run is played again with the same TENFOLD_KILL_SEED.
//
// TENFOLD_KILL_ROUNDS sets the number of rounds (default kCiRounds), TENFOLD_KILL_SEED the seed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "payments/coin_packs.h"
#include "payments/deposit_info_ui.h"
#include "support/services_process.h"

extern char** environ;

namespace tf {
namespace {

using testing::ServicesProcess;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr int kCiRounds = 18;
constexpr int kMaxRounds = 1000;
// Real seconds one round may take at most before the loop stops starting new ones.
constexpr int kSecondsPerRound = 20;
// A card the sandbox charges.
constexpr const char* kCard = "4000056655665556";

int EnvInt(const char* name, int fallback, int lo, int hi) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < lo || value > hi) return fallback;
    return static_cast<int>(value);
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One run of the game program, driven line by line through its standard input (`--script -`):
// the driver reads a line only when the last one is done, so a `dump -` answered on standard
// output is a point where every command before it has run.
class GameRun {
  public:
    GameRun() = default;
    ~GameRun() { Kill(); }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    bool Start(const std::vector<std::string>& arguments, const std::string& errorFile) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return false;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        std::vector<std::string> args = arguments;
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // Writes LINES to the script; false once the program no longer reads it.
    bool Send(const std::string& lines) {
        size_t done = 0;
        while (done < lines.size()) {
            const ssize_t n = write(in_, lines.data() + done, lines.size() - done);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // The state dump, once every line sent before it has run; nothing when the program ended
    // or did not answer within SECONDS.
    std::optional<Json> Dump(int seconds = 90) {
        if (!Send("dump -\n")) return std::nullopt;
        const auto deadline = SteadyClock::now() + std::chrono::seconds(seconds);
        // A dump is an indented object: it starts with "{" and ends with "}", each on a line
        // of its own.
        while (SteadyClock::now() < deadline) {
            const size_t start = buffered_.rfind("{\n", 0) == 0 ? 0 : buffered_.find("\n{\n");
            if (start != std::string::npos) {
                const size_t end = buffered_.find("\n}\n", start);
                if (end != std::string::npos) {
                    const std::string text = buffered_.substr(start, end + 2 - start);
                    buffered_.erase(0, end + 3);
                    Json dump = Json::parse(text, nullptr, false);
                    if (dump.is_discarded()) return std::nullopt;
                    return dump;
                }
            }
            pollfd ready{out_, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0) continue;
            char chunk[8192];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffered_.append(chunk, static_cast<size_t>(n));
        }
        return std::nullopt;
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        CloseFiles();
    }

    // Ends the script and waits (up to SECONDS) for the program's exit status; -1 when it did
    // not end by itself (it is killed then).
    int Quit(int seconds) {
        Send("quit\n");
        CloseFiles();
        const auto deadline = SteadyClock::now() + std::chrono::seconds(seconds);
        while (pid_ > 0 && SteadyClock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            SleepMs(20);
        }
        Kill();
        return -1;
    }

  private:
    void CloseFiles() {
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
        in_ = out_ = -1;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffered_;
};

// How the purchase of a round is paid.
enum class Route {
    PaypalComplete,  // PayPal through the payment centre, paid at launch
    PaypalPage,      // PayPal through the payment centre, paid on its pay page
    Card,            // a card through the payment centre, paid at launch
    ServerPage,      // PayPal through the game server, paid on its pay page
};
// When in the purchase the game is killed.
enum class Moment { BeforeLaunch, InFlight, AfterReply, OnPage, AfterPaid, DuringSave };

constexpr const char* kRouteNames[] = {"paypal", "paypal page", "card", "server page"};
constexpr const char* kMomentNames[] = {"before launch", "in flight",  "after reply",
                                        "on the page",   "after paid", "during save"};

bool HasPage(Route route) {
    return route == Route::PaypalPage || route == Route::ServerPage;
}
bool FitsMoment(Route route, Moment moment) {
    return HasPage(route) || (moment != Moment::OnPage && moment != Moment::AfterPaid);
}
const char* LaunchPath(Route route) {
    switch (route) {
        case Route::Card:
            return "v1/payments/credit_card";
        case Route::ServerPage:
            return "charge/create/";  // the server route sends no method
        default:
            return "v1/payments/paypal";
    }
}
// The question that settles the order once the payer is done.
const char* ConfirmPath(Route route) {
    return route == Route::ServerPage ? "charge/webview/commit" : "v1/client/orders/query";
}

// The coins of the pack sold at AMOUNT dollars, 0 for none.
int CoinsForAmount(double amount) {
    for (const auto& [index, pack] : CoinPacks())
        if (std::fabs(pack.amount - amount) < 0.005) return pack.coinCount;
    return 0;
}

double AmountOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::atof(value.get<std::string>().c_str());
    return 0;
}

class KillLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A kill can land while a line is being written to the script.
        oldPipe_ = signal(SIGPIPE, SIG_IGN);
        work_ = std::filesystem::temp_directory_path() /
                ("tenfold-kill-loop-" + std::to_string(getpid()));
        std::filesystem::remove_all(work_);
        std::filesystem::create_directories(work_ / "logs");
        ServicesProcess::Options options;
        options.exitAfterSeconds = 60 + kSecondsPerRound * kMaxRounds / 10;
        options.extraArgs = {"--log", (work_ / "services.log").string()};
        ASSERT_TRUE(services_.Start(options)) << services_.error();
        for (bool payCenter : {true, false}) {
            std::ifstream in(std::string(TENFOLD_SOURCE_DIR) + "/config/settings.json");
            Json settings = Json::parse(in, nullptr, false);
            ASSERT_TRUE(settings.is_object());
            settings["payCenterUrl"] = services_.baseUrl();
            settings["isPayCenter"] = payCenter ? "true" : "false";
            std::ofstream((work_ / Config(payCenter)).string()) << settings.dump(2);
        }
    }
    void TearDown() override {
        game_.reset();
        services_.Stop();
        signal(SIGPIPE, oldPipe_);
        if (!HasFailure()) std::filesystem::remove_all(work_);
    }

    static std::string Config(bool payCenter) {
        return payCenter ? "paycentre.json" : "server.json";
    }

    // A new run of the game over the loop's data folder, settled: whatever the last run left
    // open has been asked after.
    std::optional<Json> StartSettled(int run, bool payCenter) {
        services_.ResetControl();
        game_ = std::make_unique<GameRun>();
        const std::string name = "run" + std::to_string(run);
        const std::vector<std::string> args = {
            TENFOLD_PROGRAM, "--headless",
            "--script",      "-",
            "--data-dir",    (work_ / "data").string(),
            "--config",      (work_ / Config(payCenter)).string(),
            "--seed",        std::to_string(seed_ + run),
            "--log",         (work_ / "logs" / (name + ".log")).string()};
        if (!game_->Start(args, (work_ / "logs" / (name + ".err")).string())) return std::nullopt;
        game_->Send("wait 3\nnet_idle\nwait 1\nnet_idle\n");
        return game_->Dump();
    }

    // From the settled map to the panel that pays PACK on ROUTE, with the card typed in.
    bool OpenPanel(Route route, int pack) {
        pack_ = pack;
        std::string lines = "tap bPlay\nwait 2\ntap bMoreCoin\nframes 2\ntap Pack_" +
                            std::to_string(pack) + "\nframes 2\n";
        if (route == Route::Card) {
            lines += "tap credit_card\nframes 2\n";
            if (AsksFirst(pack)) lines += "tap bConfirmYes\nframes 2\n";
            lines += std::string("type InputField_Number ") + kCard + "\n";
            lines += "type InputField_Date 1230\ntype InputField_CVC 917\n";
            lines += "type InputField_First Jane\ntype InputField_Last Doe\n";
            lines += "type InputField_Email jane@mail.com\nframes 1\n";
        }
        game_->Send(lines);
        const std::optional<Json> dump = game_->Dump();
        if (!dump) return false;
        const Json& shop = (*dump)["shop"];
        return route == Route::Card ? shop["card"]["shown"] == true
                                    : shop["deposit"]["shown"] == true;
    }

    // The large packs ask once at the deposit panel's pay button.
    static bool AsksFirst(int pack) {
        const ProductData* p = FindCoinPack(pack);
        return p && p->amount >= DepositInfoUI::kConfirmFromAmount;
    }
    std::string PayButton(Route route) const {
        if (route == Route::Card) return "OnConfirm";
        return AsksFirst(pack_) ? "paypal\ntap bConfirmYes" : "paypal";
    }
    int pack_ = 1;

    size_t Seen(const std::string& path) { return services_.RequestsTo(path).size(); }
    // Waits (up to 15 s) until a request to PATH beyond the first BEFORE has reached the
    // services (the start's own questions are on the list too).
    bool Arrived(const std::string& path, size_t before) {
        const auto deadline = SteadyClock::now() + std::chrono::seconds(15);
        while (SteadyClock::now() < deadline) {
            if (Seen(path) > before) return true;
            SleepMs(5);
        }
        return false;
    }

    // The payer at the pay page of ORDER on ROUTE presses Pay (or Cancel): where the page goes.
    std::string Payer(Route route, const std::string& order, bool pay) {
        httplib::Client payer("127.0.0.1", services_.port());
        const std::string page =
            route == Route::ServerPage ? "/sandbox/pay/" : "/sandbox/paycentre/";
        auto res = payer.Post(page + order + (pay ? "/pay" : "/cancel"));
        return res ? res->get_header_value("Location") : "";
    }

    // Up to the open pay page: the order named in its address, or "" when none opened.
    std::string ToPage(Route route) {
        game_->Send("tap " + PayButton(route) + "\nnet_idle\n");
        const std::optional<Json> dump = game_->Dump();
        if (!dump || (*dump)["shop"]["web"]["shown"] != true) return "";
        const std::string url = (*dump)["shop"]["web"]["url"].get<std::string>();
        return url.substr(url.rfind('/') + 1);
    }

    // Plays the purchase of one round and kills the game at MOMENT; false with WHY when the
    // purchase could not be played as far as the moment.
    bool PlayAndKill(Route route, Moment moment, std::mt19937& random, std::string& why) {
        auto between = [&random](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        const std::string tap = "tap " + PayButton(route) + "\nnet_idle\n";
        const size_t launches = Seen(LaunchPath(route)), confirms = Seen(ConfirmPath(route));
        switch (moment) {
            case Moment::BeforeLaunch:
                // Anywhere from the tap itself, through the order's write, to the launch.
                game_->Send(tap);
                SleepMs(between(0, 40));
                break;
            case Moment::InFlight:
                // The services take the order (and, at launch, the money) but answer late.
                services_.SetNext(LaunchPath(route), {{"outcome", "delay"}, {"ms", 4000}});
                game_->Send(tap);
                if (!Arrived(LaunchPath(route), launches))
                    return why = "the launch never arrived", false;
                SleepMs(between(0, 1500));
                break;
            case Moment::AfterReply:
                if (route == Route::PaypalPage)
                    services_.SetNext(LaunchPath(route), {{"outcome", "webview"}});
                game_->Send(tap);
                if (!Arrived(LaunchPath(route), launches))
                    return why = "the launch never arrived", false;
                SleepMs(between(0, 150));
                break;
            case Moment::OnPage:
            case Moment::AfterPaid:
            case Moment::DuringSave: {
                std::string order;
                if (HasPage(route)) {
                    if (route == Route::PaypalPage)
                        services_.SetNext(LaunchPath(route), {{"outcome", "webview"}});
                    order = ToPage(route);
                    if (order.empty()) return why = "no pay page opened", false;
                }
                if (moment == Moment::OnPage) {
                    // The payer finishes on the page while the game runs on, or once it is
                    // gone; one in four cancels.
                    const bool pay = between(0, 3) != 0, afterKill = between(0, 1) == 1;
                    game_->Send("wait 5\n");
                    if (!afterKill) Payer(route, order, pay);
                    SleepMs(between(0, 100));
                    game_->Kill();
                    if (afterKill) Payer(route, order, pay);
                    return true;
                }
                if (moment == Moment::DuringSave)
                    services_.SetNext(ConfirmPath(route), {{"outcome", "delay"}, {"ms", 400}});
                if (HasPage(route)) {
                    const std::string end = Payer(route, order, true);
                    if (end.empty()) return why = "the pay page did not lead on", false;
                    game_->Send("web_go " + end + "\nnet_idle\n");
                } else {
                    game_->Send(tap);
                }
                if (moment == Moment::AfterPaid) {
                    SleepMs(between(0, 300));
                    break;
                }
                // The answer comes 400 ms after the question arrived; the paid order and its
                // coins are saved in the frame that reads it.
                if (!Arrived(ConfirmPath(route), confirms))
                    return why = "the confirmation never arrived", false;
                SleepMs(400 + between(-10, 40));
                break;
            }
        }
        game_->Kill();
        return true;
    }

    struct Tally {
        int rounds = 0;
        std::map<std::string, int> kills;  // by moment
        int paid = 0, credited = 0, doubled = 0;
        std::set<std::string> lost, unearned;
        std::vector<std::string> faults;  // one line each, with its round
    };

    // Holds the settled DUMP against the orders the services say they took money for.
    void Judge(const Json& dump, int round, Tally& tally) {
        const Json orders = [this] {
            httplib::Client control("127.0.0.1", services_.port());
            auto res = control.Get("/control/orders");
            return res ? Json::parse(res->body, nullptr, false) : Json();
        }();
        ASSERT_TRUE(orders.is_object()) << "GET /control/orders gave no list";
        // The game's book by the key each service knows the order by.
        std::map<std::string, Json> book;
        for (const Json& o : dump["shop"]["orders"]) {
            const std::string route = o["route"];
            book[route == "server" ? "server:" + o["order_no"].get<std::string>()
                                   : "paycenter:" + o["app_order_id"].get<std::string>()] = o;
        }
        int expected = 0, paid = 0, credited = 0;
        std::set<std::string> paidThere;
        auto take = [&](const std::string& key, int state, int coins) {
            if (state != 3) return;
            ++paid;
            expected += coins;
            paidThere.insert(key);
            auto it = book.find(key);
            if (it != book.end() && it->second["state"] == "paid") {
                ++credited;
            } else if (tally.lost.insert(key).second) {
                tally.faults.push_back("round " + std::to_string(round) + ": " + key +
                                       " was paid but is " +
                                       (it == book.end() ? std::string("not in the book")
                                                         : it->second["state"].get<std::string>()));
            }
        };
        for (const Json& o : orders["paycentre"])
            take("paycenter:" + o["app_order_id"].get<std::string>(), o["state"],
                 CoinsForAmount(AmountOf(o["amount"])));
        for (const Json& o : orders["server"])
            take("server:" + o["order_id"].get<std::string>(), o["state"], o["coins"]);
        int bookCoins = 0;
        for (const auto& [key, o] : book) {
            if (o["state"] != "paid") continue;
            const ProductData* pack = FindCoinPack(o["pack"]);
            bookCoins += pack ? pack->coinCount : 0;
            if (!paidThere.count(key) && tally.unearned.insert(key).second)
                tally.faults.push_back("round " + std::to_string(round) + ": " + key +
                                       " is paid in the book but the services took no money");
        }
        const int gained = dump["save"]["coin"].get<int>() - startCoins_;
        // Coins beyond what the book's paid orders give were credited twice.
        if (gained - bookCoins > excess_) {
            ++tally.doubled;
            tally.faults.push_back("round " + std::to_string(round) + ": " +
                                   std::to_string(gained - bookCoins - excess_) +
                                   " coins more than the paid orders give");
        }
        excess_ = std::max(excess_, gained - bookCoins);
        // Told once each time the difference changes, not again every round after.
        if (gained - expected != shortfall_ && gained != expected)
            tally.faults.push_back("round " + std::to_string(round) + ": the save gained " +
                                   std::to_string(gained) + " coins, the services took money for " +
                                   std::to_string(expected));
        shortfall_ = gained - expected;
        tally.paid = paid;
        tally.credited = credited;
    }

    ServicesProcess services_;
    std::unique_ptr<GameRun> game_;
    std::filesystem::path work_;
    unsigned seed_ = 0;
    int startCoins_ = 0;
    int excess_ = 0;     // coins beyond the book's paid orders so far
    int shortfall_ = 0;  // the save's coins less those the services took money for
    void (*oldPipe_)(int) = SIG_DFL;
};

TEST_F(KillLoopTest, EveryPaidOrderIsCreditedOnceAfterAKillAtAnyMoment) {
    const int rounds = EnvInt("TENFOLD_KILL_ROUNDS", kCiRounds, 1, kMaxRounds);
    seed_ = static_cast<unsigned>(EnvInt("TENFOLD_KILL_SEED", 20260101, 0, 2147483647));
    std::mt19937 random(seed_);
    const auto deadline = SteadyClock::now() + std::chrono::seconds(kSecondsPerRound * rounds);
    Tally tally;

    std::optional<Json> dump;
    // Every six rounds kill once at each moment, in a drawn order.
    std::vector<Moment> moments;
    for (int round = 1; round <= rounds && SteadyClock::now() < deadline; ++round) {
        if (moments.empty()) {
            for (int m = 0; m < 6; ++m) moments.push_back(static_cast<Moment>(m));
            std::shuffle(moments.begin(), moments.end(), random);
        }
        const Moment moment = moments.back();
        moments.pop_back();
        std::vector<Route> routes;
        for (Route r : {Route::PaypalComplete, Route::PaypalPage, Route::Card, Route::ServerPage})
            if (FitsMoment(r, moment)) routes.push_back(r);
        const Route route =
            routes[std::uniform_int_distribution<size_t>(0, routes.size() - 1)(random)];
        const int pack = std::uniform_int_distribution<int>(1, 7)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + kRouteNames[int(route)] + ", pack " +
                     std::to_string(pack) + ", killed " + kMomentNames[int(moment)]);

        // The run that buys starts settled: the last round's kill is judged first.
        dump = StartSettled(round, route != Route::ServerPage);
        ASSERT_TRUE(dump) << "no settled dump; see " << (work_ / "logs").string();
        if (round == 1)
            startCoins_ = (*dump)["save"]["coin"];
        else
            Judge(*dump, round - 1, tally);
        ASSERT_TRUE(OpenPanel(route, pack)) << "the panel did not open";
        std::string why;
        ASSERT_TRUE(PlayAndKill(route, moment, random, why)) << why;
        ++tally.rounds;
        ++tally.kills[kMomentNames[int(moment)]];
    }
    // A last run settles the last round's kill, and a further one must change nothing.
    for (int extra = 0; extra < 2; ++extra) {
        dump = StartSettled(tally.rounds + 1 + extra, true);
        ASSERT_TRUE(dump) << "no settled dump; see " << (work_ / "logs").string();
        Judge(*dump, tally.rounds + extra, tally);
        EXPECT_EQ(game_->Quit(60), 0) << "the settled run did not end cleanly";
    }

    std::ostringstream kills;
    for (const auto& [moment, count] : tally.kills)
        kills << (kills.tellp() > 0 ? ", " : "") << moment << " " << count;
    std::printf(
        "kill loop: %d rounds, %d paid, %d credited, %zu lost, %d double, %zu unearned "
        "(seed %u; kills: %s)\n",
        tally.rounds, tally.paid, tally.credited, tally.lost.size(), tally.doubled,
        tally.unearned.size(), seed_, kills.str().c_str());
    for (const std::string& fault : tally.faults) ADD_FAILURE() << fault;
    EXPECT_EQ(tally.lost.size(), 0u);
    EXPECT_EQ(tally.doubled, 0);
    EXPECT_EQ(tally.unearned.size(), 0u);
    EXPECT_EQ(tally.paid, tally.credited);
    EXPECT_GT(tally.paid, 0) << "no round paid anything: the loop proves nothing";
}

}  // namespace
}  // namespace tf
