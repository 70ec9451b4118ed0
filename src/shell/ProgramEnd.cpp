#include "shell/ProgramEnd.h"

#include <QCoreApplication>
#include <cstdlib>

namespace shell {

namespace {

void leaveEventLoops() {
    if (QCoreApplication::instance())
        QCoreApplication::exit(0); // every nested loop returns, then the main loop
    else
        std::exit(0);
}

ProgramEndHook& currentHook() {
    static ProgramEndHook hook = leaveEventLoops;
    return hook;
}

} // namespace

void endProgram() {
    currentHook()();
}

ProgramEndHook setProgramEndHook(ProgramEndHook hook) {
    ProgramEndHook previous = currentHook();
    currentHook() = hook ? std::move(hook) : ProgramEndHook(leaveEventLoops);
    return previous;
}

} // namespace shell
