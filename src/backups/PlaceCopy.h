#pragma once

#include <QString>
#include <functional>

namespace backups {

// Puts a checked backup file into a backup place. The place itself (a USB disk, a share, the
// site) must exist: only the SAUVEGARDES/<label> folders inside it are created. The copy is
// written under a temporary name, forced to the disk and only then given its name, so that a
// place never holds half a backup under a backup's name; it is read back from the source while
// it is written, and refused when what was read is not what was checked (its SHA-256).
class PlaceCopy {
public:
    // Why a copy was refused, in the user's words: "le dossier … n'existe pas (disque absent ou
    // débranché ?)", "… est protégé en écriture", "le disque est plein", …
    struct Outcome {
        bool written = false;
        QString reason;
    };

    static Outcome copy(const QString& source, const QString& expectedSha256, const QString& place,
                        const QString& folder, const QString& name);
    // The reason for a failed system call on a place, from its error number.
    static QString reasonFor(int error, const QString& path);
    // The SHA-256 of a file as hexadecimal text; empty when it cannot be read.
    static QString sha256(const QString& path, const std::function<bool()>& keepGoing = {});
};

} // namespace backups
