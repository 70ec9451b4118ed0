#pragma once

#include <QString>
#include <functional>

class QWidget;

// What each entry of the main window opens, by the entry's object name. The main window only
// knows names; the screens are registered here at start, so an entry whose screen is not
// registered simply does nothing.
class ScreenOpeners {
public:
    using Opener = std::function<void(QWidget* parent)>;

    static void set(const QString& entry, Opener opener);
    static bool has(const QString& entry);
    // Runs the entry's opener; false when none is registered.
    static bool open(const QString& entry, QWidget* parent);
    static void clear();

    // A fresh instance of a dialog class, shown modally and discarded when it closes.
    template <typename Dialog> static void setModal(const QString& entry) {
        set(entry, [](QWidget* parent) {
            Dialog dialog(parent);
            dialog.exec();
        });
    }
    // A fresh instance of a screen class, embedded in the main window's host panel.
    template <typename Screen> static void setEmbedded(const QString& entry) {
        set(entry, [](QWidget*) { embedInMainWindow(new Screen); });
    }

    static void embedInMainWindow(QWidget* screen);
};

// Fills the table with the screens of the program.
void registerScreenOpeners();
