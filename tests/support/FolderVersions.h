#pragma once

#include "core/SchemaSteps.h"
#include "core/SchemaUpgrade.h"
#include "core/SiteFolder.h"

#include <QtTest>

// The program's first `count` upgrade steps only: for a folder of an intermediate version.
inline SchemaSteps firstSteps(int count) {
    QStringList kept;
    for (const QString& line : SchemaSteps::bundledList().split('\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith('#') && kept.size() < count)
            kept << name;
    }
    return SchemaSteps::parse(kept.join('\n'), &SchemaSteps::bundledScript);
}

// A folder made before versions existed (`version0Folder`, e.g. TestSite::addVersion0Folder)
// taken through the program's first `version` steps, as the program of that version left it.
inline bool upgradeTo(const QString& version0Folder, int version) {
    const SchemaUpgrade::Outcome outcome =
        SchemaUpgrade(version0Folder, QStringLiteral("masterkey"), firstSteps(version)).run();
    return outcome.result == SchemaUpgrade::Result::Upgraded;
}
