#pragma once
// The local services on one loopback port: the sandbox game server below "/api", the sandbox
// payment centre below "/api/v1", the sandbox pay pages below "/sandbox", and the test control
// below "/control" (see control.h). One log line per request; no secret is logged.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "control.h"
#include "game_server.h"
#include "pay_centre.h"
#include "service_config.h"

namespace tf::services {

// Where the request lines go: a file when one is given, else standard error.
class RequestLog {
  public:
    explicit RequestLog(const std::string& file);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    bool ok() const { return out_ != nullptr; }
    void Line(const std::string& text);

  private:
    std::mutex mutex_;
    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
};

class Services {
  public:
    Services(ServiceConfig config, RequestLog& log);

    // PayPal launches of the payment centre wait on its pay page instead of paying at once
    // (before Bind).
    void SetPayPalOnPage(bool on) { paypalOnPage_ = on; }
    // The browser page's folders, served below "/play/" (before Bind; none: no page).
    void SetPageFolders(std::vector<std::filesystem::path> folders) {
        pageFolders_ = std::move(folders);
    }

    // Binds 127.0.0.1:PORT (0: any free port) and listens; the port bound, or 0 when it
    // cannot, with the system's reason in WHY. A port another program (another instance
    // included) listens on is refused: the kernel never splits one port between two sandboxes.
    int Bind(int port, std::string* why = nullptr);
    // Serves until Stop; returns false when serving failed.
    bool Run();
    // Ends Run from any thread, cutting short the delays that tests asked for.
    void Stop();

  private:
    struct ApiCall;

    void Routes();
    // PATH is below "/api/"; the payment centre's paths start with "v1/".
    void AnswerApi(const httplib::Request& req, httplib::Response& res, const std::string& path);
    // The parameters of REQ and whether they are signed as the game server (or, for
    // PAYCENTRE, the payment centre) checks them.
    ApiCall ReadCall(const httplib::Request& req, bool payCentre) const;
    bool PayCentreSignatureOk(const ParamList& params, const std::string& claimed,
                              std::string& why) const;
    // Waits MS milliseconds unless the services stop first.
    void Sleep(int ms);
    // One line for a request: method, path, result code ("-" for none), status, time taken.
    void LogRequest(const httplib::Request& req, const std::string& code, const std::string& status,
                    long long ms);

    ServiceConfig config_;
    RequestLog& log_;
    httplib::Server server_;
    Control control_;
    std::unique_ptr<GameServer> gameServer_;
    std::unique_ptr<PayCentre> payCentre_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    std::atomic<bool> stopping_{false};
    bool paypalOnPage_ = false;
    std::vector<std::filesystem::path> pageFolders_;
    bool running_ = false;  // Run has started listening (under stopMutex_)
    std::atomic<bool> ran_{false};
};

}  // namespace tf::services
