#include "orders/PartSearch.h"

#include "dataaccess/DbError.h"
#include "kit/ErrorDisplay.h"

#include <QThread>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace orders {

namespace {

// The parameter is cast so that the engine knows its type, at the length of the designation,
// which the search box never exceeds.
const QString searchSql = QStringLiteral("select * from BIB_PIECES Where upper(LIBELLE_PIECES) like "
                                         "'%'||UPPER(cast(:p as varchar(200)))||'%'");

const QStringList catalogueFields = {QStringLiteral("ID_PIECES"),          QStringLiteral("LIBELLE_PIECES"),
                                     QStringLiteral("OBSERVATION_PIECES"), QStringLiteral("REF_PIECES"),
                                     QStringLiteral("ID_FAMILLIE_PIECES"), QStringLiteral("UNITE_PIECES")};

} // namespace

// The rows of one search, read in the worker thread straight into the dataset's own storage.
struct SearchRows {
    QStringList fields;
    da::ColumnStore store;
    QString error;
};

// Lives in the worker thread, where its connection is created, used and closed.
class PartSearchWorker : public QObject {
public:
    PartSearchWorker(QString databaseName, QString password, std::shared_ptr<std::atomic<quint64>> latest)
        : databaseName_(std::move(databaseName)), password_(std::move(password)), latest_(std::move(latest)) {
    }

    // Runs in the worker thread. A request overtaken by a newer one is skipped, stopped by the
    // engine (cancelOutdated) or abandoned while its rows are read: nobody will look at them.
    void run(quint64 request, const QString& text, QObject* receiver,
             std::function<void(quint64, std::shared_ptr<SearchRows>)> deliver) {
        std::shared_ptr<SearchRows> rows;
        bool stopped = false;
        // A stop meant for the older text may reach this one's statement: it is run again.
        while (request == latest_->load()) {
            stopped = false;
            rows = read(request, text, stopped);
            if (!stopped)
                break;
        }
        if (request != latest_->load() || !rows)
            return;
        QMetaObject::invokeMethod(
            receiver, [deliver, request, rows] { deliver(request, rows); }, Qt::QueuedConnection);
    }

    // Any thread: stops the statement of the request now running when a newer one is waiting.
    void cancelOutdated() {
        const std::lock_guard lock(runningMutex_);
        if (running_ != 0 && running_ != latest_->load() && connection_)
            connection_->cancelRunning();
    }

    void closeConnection() {
        const std::lock_guard lock(runningMutex_);
        connection_.reset();
    }

private:
    // The rows of the text; null when the request was overtaken while they were read.
    std::shared_ptr<SearchRows> read(quint64 request, const QString& text, bool& stopped) {
        auto rows = std::make_shared<SearchRows>();
        Running running(*this, request);
        try {
            if (!connection_)
                open();
            da::Cursor cursor(*connection_, searchSql, {{QStringLiteral("p"), text}});
            // Overtaken before its statement could be stopped: the scan is not begun.
            if (request != latest_->load())
                return nullptr;
            rows->fields = cursor.fields();
            rows->store = cursor.newStore();
            int count = 0;
            while (cursor.next()) {
                cursor.appendRowTo(rows->store);
                if (++count % 256 == 0 && request != latest_->load())
                    return nullptr;
            }
            rows->store.squeeze();
        } catch (const da::DbError& e) {
            if (e.kind() == da::DbError::Kind::Cancelled) {
                stopped = true; // not a failure: the connection is as good as before
                return nullptr;
            }
            rows->error = kit::ErrorDisplay::text(e);
            closeConnection();
        }
        return rows;
    }

    void open() {
        auto connection = std::make_unique<da::Connection>();
        connection->open(databaseName_, password_);
        connection->setCancellable(true);
        const std::lock_guard lock(runningMutex_);
        connection_ = std::move(connection);
    }

    // Marks the request whose statement cancelOutdated() may stop, for the span of one read.
    class Running {
    public:
        Running(PartSearchWorker& worker, quint64 request) : worker_(worker) {
            const std::lock_guard lock(worker_.runningMutex_);
            worker_.running_ = request;
        }
        ~Running() {
            const std::lock_guard lock(worker_.runningMutex_);
            worker_.running_ = 0;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        PartSearchWorker& worker_;
    };

    QString databaseName_;
    QString password_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    // Guards the connection's lifetime and the running request against cancelOutdated().
    std::mutex runningMutex_;
    quint64 running_ = 0;
    std::unique_ptr<da::Connection> connection_;
};

// Hands the worker's engine the request to stop an outdated statement from a thread of its own:
// the engine may take a few milliseconds to take the request, which the typing path must not.
class PartSearchStopper {
public:
    explicit PartSearchStopper(PartSearchWorker* worker) : thread_([this, worker] { loop(worker); }) {}
    ~PartSearchStopper() {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    PartSearchStopper(const PartSearchStopper&) = delete;
    PartSearchStopper& operator=(const PartSearchStopper&) = delete;

    void request() {
        {
            const std::lock_guard lock(mutex_);
            pending_ = true;
        }
        wake_.notify_one();
    }

private:
    void loop(PartSearchWorker* worker) {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || ending_; });
            if (ending_)
                return;
            pending_ = false;
            lock.unlock();
            worker->cancelOutdated();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool ending_ = false;
    std::thread thread_; // last: started once the members above exist
};

PartSearch::PartSearch(const da::Connection& connection, QObject* parent)
    : QObject(parent), results_(new da::Dataset(QStringLiteral("BIB_PIECES"), catalogueFields, this)),
      thread_(new QThread(this)), latest_(std::make_shared<std::atomic<quint64>>(0)) {
    worker_ = new PartSearchWorker(connection.databaseName(), connection.password(), latest_);
    worker_->moveToThread(thread_);
    thread_->setObjectName(QStringLiteral("PartSearch"));
    thread_->start();
    stopper_ = std::make_unique<PartSearchStopper>(worker_);
}

PartSearch::~PartSearch() {
    // Whatever is still queued is skipped; the connection is closed in the thread that opened it.
    latest_->store(std::numeric_limits<quint64>::max());
    stopper_.reset();
    worker_->cancelOutdated();
    PartSearchWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker] {
        worker->closeConnection();
        delete worker;
        QThread::currentThread()->quit();
    });
    thread_->wait();
}

QString PartSearch::sql() {
    return searchSql;
}

quint64 PartSearch::search(const QString& typed) {
    // A box's text is never null: an emptied box matches every part, where a null would match none.
    const QString text = typed.isNull() ? QStringLiteral("") : typed;
    text_ = text;
    const quint64 request = latest_->load() + 1;
    latest_->store(request);
    PartSearchWorker* worker = worker_;
    // The destructor waits for the worker thread, so the rows are always posted to a live object.
    QMetaObject::invokeMethod(worker, [this, worker, request, text] {
        worker->run(request, text, this,
                    [this](quint64 r, std::shared_ptr<SearchRows> rows) { receive(r, std::move(rows)); });
    });
    // The older text's statement would hold the worker for a whole scan of the catalogue.
    stopper_->request();
    return request;
}

void PartSearch::receive(quint64 request, std::shared_ptr<SearchRows> rows) {
    if (request != latest_->load())
        return; // a newer text was typed meanwhile: its own rows are coming
    shown_ = request;
    if (!rows->error.isEmpty()) {
        emit failed(rows->error);
        return;
    }
    results_->assign(rows->fields, std::move(rows->store));
    emit resultsShown(request, results_->count());
}

} // namespace orders
