#pragma once
// The local services (tenfold-services) run for one test: started on a free loopback port with
// the test's settings file, waited for until they listen, and stopped when the test ends. An
// instance also stops by itself after its time limit, so none outlives a crashed test.
#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf::testing {

class ServicesProcess {
  public:
    struct Options {
        // authKey, messageEncryptKey, isOpenMessageEncrypt; empty: the shipped sandbox settings
        // (config/settings.json), which the game's own settings match.
        std::string settingsFile;
        int exitAfterSeconds = 300;          // the instance's own time limit
        std::vector<std::string> extraArgs;  // e.g. {"--log", FILE}
    };

    ServicesProcess() = default;
    ~ServicesProcess() { Stop(); }
    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;

    // Starts the services and waits (up to 30 s) until they listen; false with error() when
    // they do not.
    bool Start(const Options& options);
    // Asks the services to stop (SIGTERM, SIGKILL after 10 s) and waits; their exit status,
    // -1 when they were not running or did not exit by themselves.
    int Stop();
    // Waits up to SECONDS for the services to end on their own; their exit status, or -1.
    int WaitForExit(int seconds);

    int port() const { return port_; }
    // "http://127.0.0.1:PORT": what the game's payCenterUrl should say.
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& error() const { return error_; }

    // The test control (see tools/services/control.h): sets the outcome of the next requests
    // to a path (false when refused), lists what arrived, and forgets both.
    bool SetNext(const nlohmann::json& outcome);
    nlohmann::json Requests();
    void ResetControl();
    // The same for one path: how its next COUNT requests are answered, and what arrived there.
    bool SetNext(const std::string& path, nlohmann::json outcome, int count = 1);
    std::vector<nlohmann::json> RequestsTo(const std::string& path);

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string error_;
};

// The path of the services program this build made.
std::string ServicesBinary();

}  // namespace tf::testing
