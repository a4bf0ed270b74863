/*
 * Parses JSON with a callback that stops the parser by throwing at too deep a container.
 */
#include "platform/json_text.h"

namespace tf {

nlohmann::json ParseJsonText(std::string_view text) {
    using Event = nlohmann::json::parse_event_t;
    const nlohmann::json::parser_callback_t limitDepth = [](int depth, Event event,
                                                            nlohmann::json&) {
        // The outermost container starts at depth 0, so 32 nested levels pass and the 33rd is
        // refused.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth)
            throw nlohmann::json::out_of_range::create(
                406, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
        return true;
    };
    return nlohmann::json::parse(text.begin(), text.end(), limitDepth);
}

}  // namespace tf
