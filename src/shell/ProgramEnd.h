#pragma once

#include <functional>

// Ending the program goes through one place, so that tests can watch it instead.
namespace shell {

using ProgramEndHook = std::function<void()>;

// Ends the program: leaves every running event loop (by default).
void endProgram();
// Replaces what endProgram() does; returns the previous hook. An empty hook restores the default.
ProgramEndHook setProgramEndHook(ProgramEndHook hook);

} // namespace shell
