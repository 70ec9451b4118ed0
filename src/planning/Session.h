#pragma once

#include <QString>
#include <functional>

namespace planning {

// Who is working: the name written beside the readings and completions a user records, and
// the key under which the user's own settings are kept. The program hands in where to read
// them at start; until then nobody is logged in (key 0, no name).
struct SessionUser {
    int key = 0;
    QString name;
};
using SessionProvider = std::function<SessionUser()>;
void setSessionProvider(SessionProvider provider);
SessionUser sessionUser();

} // namespace planning
