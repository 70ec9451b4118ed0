#pragma once

#include "reports/CostFigures.h"

#include <QObject>
#include <atomic>
#include <memory>

class QThread;

namespace reports {

class CostWorker;

// Computes the dashboard's figures away from the window's thread, on a connection of its own to
// the same database (the embedded engine serves several connections of one process). Each
// request replaces the one before: a request overtaken before it starts is skipped, and figures
// that come back for an older request are dropped, so the window keeps showing the last figures
// it received until those of its latest request arrive.
class CostComputation : public QObject {
    Q_OBJECT
public:
    CostComputation(const da::Connection& connection, std::shared_ptr<const MeterUsage> meters,
                    QObject* parent = nullptr);
    ~CostComputation() override; // waits for the worker and closes its connection

    // Asks for the figures of the request and returns at once; the number identifies it.
    quint64 compute(const CostRequest& request);
    bool isPending() const { return received_ != latest_->load(); }

signals:
    void computed(quint64 request, const reports::CostFigures& figures);
    // The latest request failed; the message is for the user.
    void failed(quint64 request, const QString& message);

private:
    friend class CostWorker;
    void receive(quint64 request, std::shared_ptr<CostFigures> figures, const QString& error);

    QThread* thread_;
    CostWorker* worker_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    quint64 received_ = 0;
};

} // namespace reports
