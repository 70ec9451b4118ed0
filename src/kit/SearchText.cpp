#include "kit/SearchText.h"

namespace kit {

QString foldForSearch(const QString& text) {
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x80) {
            // Plain ASCII is most of what a list holds: no table look-ups for it.
            folded += (code >= 'A' && code <= 'Z') ? QChar(code + ('a' - 'A')) : c;
            continue;
        }
        if (c.decompositionTag() == QChar::Canonical) {
            const QString parts = c.decomposition();
            c = parts.at(0);
            if (parts.size() > 1 && parts.at(0).decompositionTag() == QChar::Canonical)
                c = parts.at(0).decomposition().at(0);
        }
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        folded += c.toCaseFolded();
    }
    return folded;
}

} // namespace kit
