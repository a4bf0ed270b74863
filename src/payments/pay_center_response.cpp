#include "payments/pay_center_response.h"

namespace tf {

std::string PayCenterResponse::ErrorString() const {
    if (!error) return "";
    return "error_code=" + std::to_string(error->error_code) + ",error_msg=" + error->error_msg;
}

std::string PayCenterResponse::ErrorStringToUser() const {
    // The client's own text for a status that was not a success says nothing to a player.
    if (!error || error->error_msg.empty() ||
        error->error_msg.find("Request Successfully") != std::string::npos)
        return "Charge Failed";
    return error->error_msg;
}

std::string PayCenterResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}

}  // namespace tf
