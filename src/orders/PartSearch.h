#pragma once

#include "dataaccess/Dataset.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace orders {

class PartSearchStopper;
class PartSearchWorker;
struct SearchRows;

// The parts catalogue searched by designation as the user types. A keystroke only records the
// latest text and hands it to a worker thread, which runs the query on a connection of its own
// (the embedded engine serves several connections of one process). The statement of an older
// text still running is stopped by the engine, so the latest text never waits for a scan nobody
// will look at; rows that come back for an older text are dropped, so the list always ends on
// the latest text's rows. A stopped statement is no failure.
class PartSearch : public QObject {
    Q_OBJECT
public:
    // The worker connects to the same database as the given connection.
    explicit PartSearch(const da::Connection& connection, QObject* parent = nullptr);
    ~PartSearch() override; // stops the worker and closes its connection

    // The catalogue rows of the latest text whose rows have come back.
    da::Dataset* results() const { return results_; }

    // Asks for the rows of the text and returns at once; the number identifies the request.
    quint64 search(const QString& text);
    // The last text again (parts may have been added meanwhile).
    quint64 rerun() { return search(text_); }
    QString text() const { return text_; }
    // True while the latest request's rows have not come back.
    bool isPending() const { return shown_ != latest_->load(); }
    quint64 latestRequest() const { return latest_->load(); }

    static QString sql();

signals:
    // The rows of the latest request are in results().
    void resultsShown(quint64 request, int rows);
    // The latest request failed; results() keeps the previous rows.
    void failed(const QString& message);

private:
    void receive(quint64 request, std::shared_ptr<SearchRows> rows);

    da::Dataset* results_;
    QThread* thread_;
    PartSearchWorker* worker_;
    std::unique_ptr<PartSearchStopper> stopper_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    quint64 shown_ = 0;
    QString text_;
};

} // namespace orders
