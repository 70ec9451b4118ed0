#pragma once

#include <QString>

namespace backups {

// Puts a checked backup file into a backup place. The place itself (a USB disk, a share, the
// site) must exist: only the SAUVEGARDES/<label> folders inside it are created. The copy is
// written under a temporary name, forced to the disk and only then given its name, so that a
// place never holds half a backup under a backup's name; it is read back from the source while
// it is written, and refused when what was read is not what was checked (its BLAKE2b-256 checksum).
class PlaceCopy {
public:
    // Why a copy was refused, in the user's words: "le dossier … n'existe pas (disque absent ou
    // débranché ?)", "… est protégé en écriture", "le disque est plein", …
    struct Outcome {
        bool written = false;
        QString reason;
    };

    // linkWhenPossible: on the source's own disk, the file itself is given the name, forced to
    // the disk first (no copy: the same bytes that were checked).
    static Outcome copy(const QString& source, const QString& expectedChecksum, const QString& place,
                        const QString& folder, const QString& name, bool linkWhenPossible = false);
    // The reason for a failed system call on a place, from its error number.
    static QString reasonFor(int error, const QString& path);
};

} // namespace backups
