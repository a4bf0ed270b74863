/*
 * Spawns the services program as a child process, learns its port from the first line it prints
 * into a pipe, and then controls it over loopback HTTP. The child's id and port are the shared
 * state: a successful Start sets both, and WaitForExit or Stop clears them once the child has been
 * reaped. The HTTP calls build their client from that port, so they need a successful Start first.
 */
#include "support/services_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace tf::testing {
namespace {

constexpr const char* kListening = "tenfold-services listening on 127.0.0.1:";

// The exit status in STATUS from waitpid: the code of a normal exit, else -1.
int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string ServicesBinary() {
    return TENFOLD_SERVICES_BIN;
}

bool ServicesProcess::Start(const Options& options) {
    // A child from an earlier Start is ended first, since overwriting pid_ would leave it running
    // with nobody to reap it.
    Stop();
    error_.clear();
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the copy that dup2 makes on its stdout does
    // not carry the flag, so that one stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        error_ = "cannot make a pipe";
        return false;
    }
    std::vector<std::string> args = {ServicesBinary(), "--port", "0", "--exit-after",
                                     std::to_string(options.exitAfterSeconds)};
    if (!options.settingsFile.empty()) {
        args.insert(args.end(), {"--config", options.settingsFile});
    }
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    // These pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read reports end of file when the child dies early,
    // instead of the loop waiting out its 30 s.
    close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        error_ = "cannot start " + args[0];
        return false;
    }

    // The first line names the port; anything else (or nothing within the time) is a failure.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        // The 100 ms limit lets the loop look at its deadline again even when the child prints
        // nothing.
        if (poll(&ready, 1, 100) <= 0) continue;
        char chunk[256];
        ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        line.append(chunk, static_cast<std::size_t>(n));
    }
    close(out[0]);
    std::size_t at = line.find(kListening);
    if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + std::strlen(kListening));
    if (port_ <= 0) {
        error_ = "tenfold-services did not report a port (it said: \"" + line + "\")";
        Stop();
        return false;
    }
    return true;
}

int ServicesProcess::WaitForExit(int seconds) {
    if (pid_ <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The status is checked before the deadline, so even 0 seconds makes one check.
    do {
        int status = 0;
        // Once waitpid has reaped the child, the system may reuse its id, so pid_ is cleared and
        // no later kill can hit another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            port_ = 0;
            return ExitCode(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

int ServicesProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int code = WaitForExit(10);
    // pid_ is still set only if the wait ran out. SIGKILL cannot be ignored, so the blocking
    // waitpid is sure to end, and code stays -1.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        port_ = 0;
    }
    return code;
}

bool ServicesProcess::SetNext(const nlohmann::json& outcome) {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Post("/control/next", outcome.dump(), "application/json");
    return res && res->status == 200;
}

nlohmann::json ServicesProcess::Requests() {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get("/control/requests");
    // With exceptions off, a malformed body parses to a discarded value, which is no object and so
    // yields the empty array, as a failed request does.
    nlohmann::json list = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    return list.is_object() ? list["requests"] : nlohmann::json::array();
}

bool ServicesProcess::SetNext(const std::string& path, nlohmann::json outcome, int count) {
    outcome["path"] = path;
    outcome["count"] = count;
    return SetNext(outcome);
}

std::vector<nlohmann::json> ServicesProcess::RequestsTo(const std::string& path) {
    std::vector<nlohmann::json> seen;
    for (const auto& r : Requests())
        if (r["path"] == path) seen.push_back(r);
    return seen;
}

void ServicesProcess::ResetControl() {
    httplib::Client client("127.0.0.1", port_);
    client.Post("/control/reset", "", "application/json");
}

}  // namespace tf::testing
