#pragma once

#include <QObject>

class QSocketNotifier;
namespace da {
class Connection;
}
class QTimer;

namespace shell {

// Ends the program cleanly on SIGTERM and SIGINT, whatever window is open: modal windows are
// dismissed, the database connection is closed and the event loops return with code 0, without
// the quit question and without an archive. The handler only writes one byte to a socket; the
// work runs on the event loop.
//
// The embedded database engine installs its own handlers for these signals when it loads and
// when it attaches a database, and then keeps the program alive. reinstall() puts ours back:
// it runs after each connection opening, and a guard checks once a second in case the engine
// loaded through some other path.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers for the whole program (once; later calls reinstall them).
    static void install();
    // Puts our handlers back where something replaced them; nothing before install().
    static void reinstall();
    static bool isEnding();
    // The connection closed when a signal ends the program: the shell's, set once it exists.
    static void setConnection(da::Connection* connection);

private:
    explicit TerminationSignals(int readSocket, QObject* parent);
    void received();
    void windDown();

    QSocketNotifier* notifier_;
    QTimer* windDown_;
    QTimer* guard_;
    bool ending_ = false;
};

} // namespace shell
