#include "journal/SealingService.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "journal/JournalSealer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QThread>
#include <QTimer>
#include <map>

namespace journal {

// Lives in the service's thread: each pass opens a connection of its own to the folder, seals,
// and closes it, so that no attachment outlives the folder's use.
class SealingWorker : public QObject {
    Q_OBJECT
public:
    explicit SealingWorker(const std::atomic<bool>& stopping) : stopping_(stopping) {}

    // One pass; with a deadline, passes until no other transaction runs or the deadline passes.
    int seal(const QString& databaseName, const QString& password, qint64 waitMs) {
        if (databaseName.isEmpty())
            return 0;
        int sealed = 0;
        try {
            da::Connection connection;
            connection.open(databaseName, password);
            JournalSealer& sealer = sealers_[databaseName];
            const QDeadlineTimer deadline(waitMs);
            for (;;) {
                sealed += sealer.seal(connection, &stopping_);
                if (!sealer.waiting() || deadline.hasExpired() || stopping_.load())
                    break;
                QThread::msleep(50);
            }
        } catch (const da::DbError&) {
            // Another workstation sealing the same entries, or the folder unreachable: the
            // next pass starts again from the seals that are there.
        }
        return sealed;
    }

private:
    const std::atomic<bool>& stopping_;
    std::map<QString, JournalSealer> sealers_;
};

SealingService::SealingService(da::Connection& connection, QObject* parent)
    : QObject(parent), connection_(connection), thread_(new QThread(this)),
      worker_(new SealingWorker(stopping_)), timer_(new QTimer(this)) {
    thread_->setObjectName(QStringLiteral("journalSealing"));
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, &SealingService::tick);
    connect(&connection, &da::Connection::opened, timer_, qOverload<>(&QTimer::start));
    // A folder left is sealed before its connection goes: nobody else may open it soon.
    connect(&connection, &da::Connection::aboutToClose, this, [this] {
        timer_->stop();
        if (!connection_.linkLost())
            sealNow();
    });
    if (connection.isOpen())
        timer_->start();
}

SealingService::~SealingService() {
    stopping_.store(true);
    thread_->quit();
    thread_->wait();
}

void SealingService::setInterval(int ms) {
    timer_->setInterval(ms);
}

int SealingService::interval() const {
    return timer_->interval();
}

void SealingService::tick() {
    const QString name = connection_.databaseName();
    const QString password = connection_.password();
    QMetaObject::invokeMethod(worker_, [this, name, password] {
        const int count = worker_->seal(name, password, 0);
        if (count > 0)
            QMetaObject::invokeMethod(
                this, [this, count] { emit sealed(count); }, Qt::QueuedConnection);
    });
}

int SealingService::sealNow(int waitMs) {
    const QString name = connection_.databaseName();
    const QString password = connection_.password();
    int count = 0;
    QMetaObject::invokeMethod(
        worker_, [&] { count = worker_->seal(name, password, waitMs); }, Qt::BlockingQueuedConnection);
    if (count > 0)
        emit sealed(count);
    return count;
}

} // namespace journal

#include "SealingService.moc"
