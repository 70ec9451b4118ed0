#include "reports/CostComputation.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "kit/ErrorDisplay.h"

#include <QSqlDatabase>
#include <QThread>
#include <limits>

namespace reports {

// Lives in the worker thread, where its connection is opened, used and closed.
class CostWorker : public QObject {
public:
    CostWorker(QString databaseName, QString password, std::shared_ptr<const MeterUsage> meters,
               std::shared_ptr<std::atomic<quint64>> latest)
        : databaseName_(std::move(databaseName)), password_(std::move(password)), meters_(std::move(meters)),
          latest_(std::move(latest)) {}

    void run(quint64 request, const CostRequest& costs, CostComputation* receiver) {
        if (request != latest_->load())
            return; // a newer request waits behind this one
        auto figures = std::make_shared<CostFigures>();
        QString error;
        try {
            if (!connection_) {
                connection_ = std::make_unique<da::Connection>();
                connection_->open(databaseName_, password_);
            }
            *figures = computeCostFigures(*connection_, costs, *meters_);
        } catch (const da::DbError& e) {
            error = kit::ErrorDisplay::text(e);
            connection_.reset(); // opened again for the next request
        }
        if (request != latest_->load())
            return;
        QMetaObject::invokeMethod(
            receiver, [receiver, request, figures, error] { receiver->receive(request, figures, error); },
            Qt::QueuedConnection);
    }

    void closeConnection() { connection_.reset(); }

private:
    QString databaseName_;
    QString password_;
    std::shared_ptr<const MeterUsage> meters_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    std::unique_ptr<da::Connection> connection_;
};

CostComputation::CostComputation(const da::Connection& connection, std::shared_ptr<const MeterUsage> meters,
                                 QObject* parent)
    : QObject(parent), thread_(new QThread(this)), latest_(std::make_shared<std::atomic<quint64>>(0)) {
    worker_ = new CostWorker(connection.databaseName(), connection.database().password(), std::move(meters),
                             latest_);
    worker_->moveToThread(thread_);
    thread_->setObjectName(QStringLiteral("CostComputation"));
    thread_->start();
}

CostComputation::~CostComputation() {
    // Whatever is still queued is skipped; the connection is closed in the thread that opened it.
    latest_->store(std::numeric_limits<quint64>::max());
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
