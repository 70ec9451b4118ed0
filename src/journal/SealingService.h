#pragma once

#include <QObject>
#include <QString>
#include <atomic>

class QThread;
class QTimer;

namespace da {
class Connection;
}

namespace journal {

class SealingWorker;

// Seals the journal of the folder a connection has open, on a thread and a connection of its
// own: every kIntervalMs while the folder is open (so that an entry is sealed within a minute
// of being written), and at once, waiting for it, when the folder is closed or the program quits.
class SealingService : public QObject {
    Q_OBJECT
public:
    explicit SealingService(da::Connection& connection, QObject* parent = nullptr);
    ~SealingService() override;

    // Seals what the folder's journal holds, waiting for the transactions of other connections
    // that may still add entries at most waitMs. Returns the entries sealed; nothing is shown
    // when sealing fails (it is tried again at the next pass).
    int sealNow(int waitMs = kQuitWaitMs);
    void setInterval(int ms);
    int interval() const;

    static constexpr int kIntervalMs = 20000;
    static constexpr int kQuitWaitMs = 2000;

signals:
    // After a pass that sealed entries.
    void sealed(int entries);

private:
    void tick();

    da::Connection& connection_;
    QThread* thread_;
    SealingWorker* worker_;
    QTimer* timer_;
    std::atomic<bool> stopping_{false};
};

} // namespace journal
