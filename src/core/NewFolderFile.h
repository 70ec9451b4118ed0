#pragma once

#include "sheets/PendingFile.h"

#include <QString>
#include <chrono>
#include <functional>

// A new database file of the site (a working folder, the template database) is built under a
// hidden name beside its target and takes the target's name only once complete: a program
// ended mid-way never leaves a half-built folder under a name the next start would take for a
// finished one, and a folder already there is never replaced.
class NewFolderFile {
public:
    explicit NewFolderFile(const QString& target);

    // Reserves the hidden name; the file itself is left absent, for the engine to create.
    // False with `error` set (in French) when the folder takes no new file.
    bool reserve(QString* error);
    // Where to build, once reserved.
    const QString& path() const { return pending_.path(); }
    // Gives the built file its target's name; false with `error` set when a file of that name
    // appeared meanwhile (it is left as it was) or the rename fails.
    bool place(QString* error);

    // Builds the target through `build` (which writes the file at the path it is given and throws
    // on failure) and places it; what was built is removed when `build` throws.
    static void build(const QString& target, const std::function<void(const QString& path)>& build);

    // Copies `source` as the new file `target` the same way; false with `error` set (in French)
    // when it cannot, `target` then left as it was.
    static bool copy(const QString& source, const QString& target, QString* error);

    // Removes the files of builds that were interrupted in `folder` and left untouched for at
    // least `age` (a build under way elsewhere keeps writing its file). Younger ones are ignored:
    // their hidden names keep them out of every list.
    static void removeLeftovers(const QString& folder, std::chrono::seconds age);
    // Whether a file name is one of those hidden names.
    static bool isPendingName(const QString& fileName);

private:
    sheets::PendingFile pending_;
};
