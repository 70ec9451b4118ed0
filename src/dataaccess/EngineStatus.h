#pragma once

#include <QString>
#include <ibase.h>

namespace da {

// The engine's own words for a failed call of its C interface, one line per status entry.
inline QString engineStatusText(const ISC_STATUS* status) {
    QString text;
    char buffer[512];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor)) {
        if (!text.isEmpty())
            text += '\n';
        text += QString::fromLocal8Bit(buffer);
    }
    return text;
}

} // namespace da
