#include "shell/TerminationSignals.h"

#include "dataaccess/Connection.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace shell {

namespace {

int signalSockets[2] = {-1, -1}; // [0] written by the handler, [1] read by the event loop
TerminationSignals* theWatcher = nullptr;
QPointer<da::Connection> theConnection;
constexpr int handledSignals[] = {SIGTERM, SIGINT};

extern "C" void onTerminationSignal(int number) {
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

bool isOurs(int number) {
    struct sigaction current {};
    return ::sigaction(number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == onTerminationSignal;
}

void installHandler(int number) {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(int readSocket, QObject* parent)
    : QObject(parent), notifier_(new QSocketNotifier(readSocket, QSocketNotifier::Read, this)),
      windDown_(new QTimer(this)), guard_(new QTimer(this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::received);
    windDown_->setInterval(20);
    connect(windDown_, &QTimer::timeout, this, &TerminationSignals::windDown);
    guard_->setInterval(1000);
    connect(guard_, &QTimer::timeout, this, &TerminationSignals::reinstall);
    guard_->start();
}

void TerminationSignals::install() {
    if (!theWatcher) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
            return;
        // A full socket must never block the handler: the signals already waiting are enough.
        ::fcntl(signalSockets[0], F_SETFL, ::fcntl(signalSockets[0], F_GETFL) | O_NONBLOCK);
        ::fcntl(signalSockets[1], F_SETFL, ::fcntl(signalSockets[1], F_GETFL) | O_NONBLOCK);
        theWatcher = new TerminationSignals(signalSockets[1], QCoreApplication::instance());
    }
    reinstall();
}

void TerminationSignals::reinstall() {
    if (!theWatcher)
        return;
    for (int number : handledSignals)
        if (!isOurs(number))
            installHandler(number);
}

void TerminationSignals::setConnection(da::Connection* connection) {
    theConnection = connection;
}

bool TerminationSignals::isEnding() {
    return theWatcher && theWatcher->ending_;
}

void TerminationSignals::received() {
    char bytes[16];
    while (::read(signalSockets[1], bytes, sizeof bytes) > 0) {
    }
    if (ending_)
        return;
    ending_ = true;
    windDown();
    windDown_->start();
}

// Runs until the main event loop has returned: code that continues after a dismissed window
// may open another one, which the next round dismisses in turn.
void TerminationSignals::windDown() {
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    if (theConnection)
        theConnection->close();
    QCoreApplication::exit(0);
}

} // namespace shell
