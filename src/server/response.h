#pragma once
// The game server's reply envelope, the notices that ride on it, the table of result codes and
// the registry that turns reply text into the reply record of an API path.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/json_helper.h"

namespace tf {

// Every result code a reply can carry: the server's own, and the ones the client makes for
// failures it sees itself. The small negative values have two names each.
struct HttpRespCode {
    static constexpr int InProgress = -1;
    static constexpr int ConnectionError = -2;
    static constexpr int ProtocolError = -3;
    static constexpr int DataProcessingError = -4;
    static constexpr int Queued = -1;
    static constexpr int Processing = -2;
    static constexpr int Initial = -3;
    static constexpr int Error = -4;
    static constexpr int Aborted = -5;
    static constexpr int ConnectionTimedOut = -6;
    static constexpr int TimedOut = -7;
    static constexpr int Succ = 0;
    static constexpr int ServerError = 1000;
    static constexpr int SignError = 1099;
    static constexpr int ReLogin = 1100;
    static constexpr int BonusNotEnough = 1102;
    static constexpr int GemNotEnough = 1103;
    static constexpr int ReInvoteCode = 1113;
    static constexpr int ErrorInvoteCode = 1114;
    static constexpr int WithdrawCannotBeCancelled = 1119;
    static constexpr int Withdrawaling = 1126;
    static constexpr int WillStopServer = 1128;
    static constexpr int ServerStopped = 1129;
    static constexpr int LimitLogin = 1130;
    static constexpr int RepeatWithdrawal = 1138;
    static constexpr int ActivityEnd = 1140;
    static constexpr int LimitInvoteTimes = 1142;
    static constexpr int SelfInvoteCode = 1143;
    static constexpr int BothInvoteCode = 1144;
    static constexpr int ProgressionRecharge_ActivityEnd = 1145;
    static constexpr int Black = 1200;
    static constexpr int Frozen = 1203;
    static constexpr int NoAccount = 1204;
    static constexpr int CommonErrorCode = 20001;
    static constexpr int SerializeFail = 100000;
    static constexpr int UnZipFail = 100001;
    static constexpr int HttpClientError = 100002;
    static constexpr int SerializeFailEx = 100003;

    static bool IsActivityEndCode(int code) {
        return code == ActivityEnd || code == ProgressionRecharge_ActivityEnd;
    }
};

// A notice the server asks the client to show.
struct PopupNotice {
    int id = 0;
    int type = 0;
    int start_time = 0;  // seconds
    int end_time = 0;    // seconds
    std::string title;
    std::string describe;
};
void VisitFields(json_fields::RecordOf<PopupNotice> auto& r, auto&& visit) {
    visit("id", r.id);
    visit("type", r.type);
    visit("start_time", r.start_time);
    visit("end_time", r.end_time);
    visit("title", r.title);
    visit("describe", r.describe);
}

struct HttpNotification {
    std::string name;
};
void VisitFields(json_fields::RecordOf<HttpNotification> auto& r, auto&& visit) {
    visit("name", r.name);
}

struct Response;
using ResponsePtr = std::shared_ptr<Response>;

// The outer fields of every reply. Operation replies derive from it and add `data`.
struct Response {
    Response() = default;
    Response(int code, std::string error) : code(code), error(std::move(error)) {}
    virtual ~Response() = default;

    int code = 0;  // absent reads as success
    std::optional<int> time;
    std::string message;
    std::string error;
    std::vector<std::string> errors;
    std::map<std::string, nlohmann::json> tag;
    std::optional<PopupNotice> popup_notice;
    std::vector<HttpNotification> notification;

    int TimeSpan() const { return time.value_or(0); }
    bool HasPopupNotice() const { return popup_notice.has_value(); }
    const std::string& Error() const { return error; }
    virtual std::string ToJson() const;

    // The reply text read into a new T; text that cannot be read gives a T whose code is
    // SerializeFail and whose error is the reader's message. Never throws.
    template <class T>
    static std::shared_ptr<T> ToObject(const std::string& text) {
        try {
            return std::make_shared<T>(JsonHelper::ToObject<T>(text));
        } catch (const std::exception& e) {
            auto failed = std::make_shared<T>();
            failed->code = HttpRespCode::SerializeFail;
            failed->error = e.what();
            return failed;
        }
    }
};
void VisitFields(json_fields::RecordOf<Response> auto& r, auto&& visit) {
    visit("code", r.code);
    visit("time", r.time);
    visit("message", r.message);
    visit("error", r.error);
    visit("errors", r.errors);
    visit("tag", r.tag);
    visit("popup_notice", r.popup_notice);
    visit("notification", r.notification);
}

// A record of type T (Response or derived) downcast from a reply, or null when the reply is of
// another type (a transport failure, an unregistered path).
template <class T>
const T* ResponseAs(const Response& reply) {
    return dynamic_cast<const T*>(&reply);
}

using ResponseParserFn =
    std::function<ResponsePtr(const std::string& api, const std::string& text)>;

class ResponseParser {
  public:
    // API path to the parser of its reply record. Filled for every game-server operation on
    // first use, so before the first request is sent.
    static std::map<std::string, ResponseParserFn>& responseParsers();

    // The parser of record type T.
    template <class T>
    static ResponseParserFn ParserOf() {
        return [](const std::string&, const std::string& text) -> ResponsePtr {
            return Response::ToObject<T>(text);
        };
    }
    template <class T>
    static void Register(const std::string& api) {
        responseParsers()[api] = ParserOf<T>();
    }

    // The reply record of API for TEXT; failures become records with SerializeFail. Never
    // throws.
    static ResponsePtr ToObjectEx(const std::string& api, const std::string& text) noexcept;
    static ResponsePtr ToObject(const std::string& api, const std::string& text) noexcept {
        return ToObjectEx(api, text);
    }
};

}  // namespace tf
