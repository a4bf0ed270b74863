#pragma once
// Events with subscribe / unsubscribe by token. Raising copies the handler list, so a handler
// may unsubscribe itself (or others) while the event is being raised.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tf {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Subscribe(Handler handler) {
        handlers_.emplace_back(++next_, std::move(handler));
        return next_;
    }
    void Unsubscribe(Token token) {
        std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
    }
    void Raise(Args... args) const {
        auto copy = handlers_;
        for (auto& [token, handler] : copy) {
            // A handler removed by an earlier one in this raise is skipped.
            bool still = false;
            for (auto& h : handlers_) still = still || h.first == token;
            if (still) handler(args...);
        }
    }
    void Clear() { handlers_.clear(); }
    size_t size() const { return handlers_.size(); }

  private:
    std::vector<std::pair<Token, Handler>> handlers_;
    Token next_ = 0;
};

}  // namespace tf
