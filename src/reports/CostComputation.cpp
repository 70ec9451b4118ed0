#include "reports/CostComputation.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "kit/ErrorDisplay.h"

#include <QThread>
#include <limits>
#include <mutex>

namespace reports {

// Lives in the worker thread, where its connection is opened, used and closed.
class CostWorker : public QObject {
public:
    CostWorker(QString databaseName, QString password, std::shared_ptr<const MeterUsage> meters,
               std::shared_ptr<std::atomic<quint64>> latest)
        : databaseName_(std::move(databaseName)), password_(std::move(password)), meters_(std::move(meters)),
          latest_(std::move(latest)) {}

    void run(quint64 request, const CostRequest& costs, CostComputation* receiver) {
        auto figures = std::make_shared<CostFigures>();
        QString error;
        // A stop meant for an older request may reach this one's statement: it is run again.
        bool stopped = true;
        while (stopped && request == latest_->load()) {
            stopped = false;
            error.clear();
            try {
                const Running running(*this, request);
                if (!connection_)
                    open();
                *figures = computeCostFigures(*connection_, costs, *meters_);
            } catch (const da::DbError& e) {
                stopped = e.kind() == da::DbError::Kind::Cancelled;
                if (!stopped) {
                    error = kit::ErrorDisplay::text(e);
                    closeConnection(); // opened again for the next request
                }
            }
        }
        if (request != latest_->load())
            return; // a newer request waits behind this one
        QMetaObject::invokeMethod(
            receiver, [receiver, request, figures, error] { receiver->receive(request, figures, error); },
            Qt::QueuedConnection);
    }

    // Any thread: stops the statement of a request that a newer one has overtaken, so that the
    // newer one does not wait for figures nobody will look at.
    void cancelOutdated() {
        const std::lock_guard lock(mutex_);
        if (running_ != 0 && running_ != latest_->load() && connection_)
            connection_->cancelRunning();
    }

    void closeConnection() {
        const std::lock_guard lock(mutex_);
        connection_.reset();
    }

private:
    void open() {
        auto connection = std::make_unique<da::Connection>();
        connection->open(databaseName_, password_);
        connection->setCancellable(true);
        const std::lock_guard lock(mutex_);
        connection_ = std::move(connection);
    }

    // Marks the request whose statements cancelOutdated() may stop, for the span of one run.
    class Running {
    public:
        Running(CostWorker& worker, quint64 request) : worker_(worker) {
            const std::lock_guard lock(worker_.mutex_);
            worker_.running_ = request;
        }
        ~Running() {
            const std::lock_guard lock(worker_.mutex_);
            worker_.running_ = 0;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        CostWorker& worker_;
    };

    QString databaseName_;
    QString password_;
    std::shared_ptr<const MeterUsage> meters_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    // Guards the connection's lifetime and the running request against cancelOutdated().
    std::mutex mutex_;
    quint64 running_ = 0;
    std::unique_ptr<da::Connection> connection_;
};

CostComputation::CostComputation(const da::Connection& connection, std::shared_ptr<const MeterUsage> meters,
                                 QObject* parent)
    : QObject(parent), thread_(new QThread(this)), latest_(std::make_shared<std::atomic<quint64>>(0)) {
    worker_ = new CostWorker(connection.databaseName(), connection.password(), std::move(meters), latest_);
    worker_->moveToThread(thread_);
    thread_->setObjectName(QStringLiteral("CostComputation"));
    thread_->start();
}

CostComputation::~CostComputation() {
    // Whatever is still queued is skipped; the connection is closed in the thread that opened it.
    latest_->store(std::numeric_limits<quint64>::max());
    worker_->cancelOutdated();
    CostWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker] {
        worker->closeConnection();
        delete worker;
        QThread::currentThread()->quit();
    });
    thread_->wait();
}

quint64 CostComputation::compute(const CostRequest& request) {
    const quint64 number = latest_->load() + 1;
    latest_->store(number);
    CostWorker* worker = worker_;
    // The destructor waits for the worker thread, so the figures are always posted to a live object.
    QMetaObject::invokeMethod(worker,
                              [this, worker, number, request] { worker->run(number, request, this); });
    // A change of filter does not wait for the figures of the filters before it.
    worker->cancelOutdated();
    return number;
}

void CostComputation::receive(quint64 request, std::shared_ptr<CostFigures> figures, const QString& error) {
    if (request != latest_->load())
        return; // a newer request is coming
    received_ = request;
    if (!error.isEmpty())
        emit failed(request, error);
    else
        emit computed(request, *figures);
}

} // namespace reports
