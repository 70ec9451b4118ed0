#pragma once

#include <QString>

namespace sheets {

// A file being written in place of another, as a scope: the new content goes to a name
// reserved beside the target, and only commit() puts it in the target's place, in one step
// (the target is never missing nor half written). A pending file that is not committed is
// removed when the object dies, so cancelled or failed work leaves nothing behind.
class PendingFile {
public:
    explicit PendingFile(const QString& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Reserves the name beside the target; false with `error` set (in French) when the
    // target's folder cannot take a new file.
    bool reserve(QString* error);
    // Where to write, once reserved.
    const QString& path() const { return pending_; }
    // Replaces the target with what was written; false with `error` set when it cannot.
    bool commit(QString* error);

    const QString& target() const { return target_; }

private:
    QString target_;
    QString pending_;
    bool committed_ = false;
};

// Why a file cannot be written at that path, in French, for the user.
QString whyNotWritable(const QString& path);

} // namespace sheets
