#include "kit/ProgramLocale.h"

namespace kit {

QLocale programLocale(const QString& setting) {
    const QString name = setting.trimmed();
    if (name.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        return QLocale::system();
    const QLocale french(QLocale::French, QLocale::France);
    if (name.isEmpty())
        return french;
    // Qt answers an unknown name with the C locale, whose numbers a French office cannot type.
    const QLocale named(name);
    const bool namesC = name.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ||
                        name.startsWith(QLatin1String("C."), Qt::CaseInsensitive);
    if (named.language() == QLocale::C && !namesC)
        return french;
    return named;
}

QLocale applyProgramLocale() {
    const QLocale locale = programLocale(qEnvironmentVariable(kLocaleVariable));
    QLocale::setDefault(locale);
    return locale;
}

} // namespace kit
