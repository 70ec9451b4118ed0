/*
 * Keeps one provider for the whole process; sessionUser calls it, or returns the default user when
 * none was set.
 */
#include "planning/Session.h"

namespace planning {

namespace {
SessionProvider& provider() {
    static SessionProvider current;
    return current;
}
} // namespace

void setSessionProvider(SessionProvider provider) {
    planning::provider() = std::move(provider);
}

SessionUser sessionUser() {
    return provider() ? provider()() : SessionUser{};
}

} // namespace planning
