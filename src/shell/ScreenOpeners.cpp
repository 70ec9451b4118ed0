#include "shell/ScreenOpeners.h"

#include "shell/NC.h"
#include "shell/Option.h"

#include <QHash>

namespace {
QHash<QString, ScreenOpeners::Opener>& table() {
    static QHash<QString, ScreenOpeners::Opener> openers;
    return openers;
}
} // namespace

void ScreenOpeners::set(const QString& entry, Opener opener) {
    table().insert(entry, std::move(opener));
}

bool ScreenOpeners::has(const QString& entry) {
    return table().contains(entry);
}

bool ScreenOpeners::open(const QString& entry, QWidget* parent) {
    const auto it = table().constFind(entry);
    if (it == table().constEnd() || !*it)
        return false;
    const Opener opener = *it; // the opener may change the table while it runs
    opener(parent);
    return true;
}

void ScreenOpeners::clear() {
    table().clear();
}

void ScreenOpeners::embedInMainWindow(QWidget* screen) {
    if (TMenu_principale* main = TMenu_principale::instance())
        main->embed(screen);
    else
        delete screen;
}

void registerScreenOpeners() {
    // Archive parameters.
    ScreenOpeners::setModal<TOptions>(QStringLiteral("cxButton13"));
}
