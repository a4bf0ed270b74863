#pragma once
// The outer fields of every payment-centre reply: a status (1 is success), an info text and an
// error. Operation replies derive from it and add `data`. Callers read the raw reply text into
// their record with ToObject; text that cannot be read gives a record that counts as failed.
#include <optional>
#include <string>

#include "server/json_helper.h"

namespace tf {

struct PayCenterResponse {
    struct Error {
        int error_code = 0;
        std::string error_msg;
    };

    virtual ~PayCenterResponse() = default;

    std::string info;
    std::optional<int> status;
    std::optional<Error> error;

    // `status`, or -1 when the reply has none.
    int Status() const { return status.value_or(-1); }
    bool IsFailed() const { return Status() != 1; }
    // "error_code={0},error_msg={1}", or "" without an error.
    std::string ErrorString() const;
    // What the player may read: the centre's message, or "Charge Failed" when there is none or
    // it is the client's own transport text.
    std::string ErrorStringToUser() const;
    virtual std::string ToJson() const;

    // TEXT read into a new T; text that cannot be read (not JSON, wrong types, too deep) gives
    // a T with no status, which counts as failed. Never throws.
    template <class T>
    static T ToObject(const std::string& text) noexcept {
        try {
            return JsonHelper::ToObject<T>(text);
        } catch (...) {
            return T{};
        }
    }
};
void VisitFields(json_fields::RecordOf<PayCenterResponse::Error> auto& r, auto&& visit) {
    visit("error_code", r.error_code);
    visit("error_msg", r.error_msg);
}
void VisitFields(json_fields::RecordOf<PayCenterResponse> auto& r, auto&& visit) {
    visit("info", r.info);
    visit("status", r.status);
    visit("error", r.error);
}

}  // namespace tf
