#include "platform/routine.h"

#include <exception>

#include "platform/log.h"

namespace tf {

void Routine::promise_type::unhandled_exception() noexcept {
    // Game code does not throw; a routine that does is a bug worth stopping on.
    Log::Error("<color=red>A routine threw an exception</color>");
    std::terminate();
}

}  // namespace tf
