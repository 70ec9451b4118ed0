#pragma once

#include "core/Base_agence.h"

#include <QString>
#include <functional>
#include <type_traits>

class QWidget;

// What each entry of the main window opens, by the entry's object name. The main window only
// knows names; the screens are registered here at start, so an entry whose screen is not
// registered simply does nothing. An opener receives the main window's data module and hands
// each screen what it works on: the data module or its connection.
class ScreenOpeners {
public:
    using Opener = std::function<void(QWidget* parent, TDataModule1& data)>;

    static void set(const QString& entry, Opener opener);
    static bool has(const QString& entry);
    // Runs the entry's opener; false when none is registered.
    static bool open(const QString& entry, QWidget* parent, TDataModule1& data);
    static void clear();

    // A fresh instance of a dialog class, shown modally and discarded when it closes.
    template <typename Dialog> static void setModal(const QString& entry) {
        set(entry, [](QWidget* parent, TDataModule1& data) {
            if constexpr (std::is_constructible_v<Dialog, TDataModule1&, QWidget*>) {
                Dialog dialog(data, parent);
                dialog.exec();
            } else if constexpr (std::is_constructible_v<Dialog, da::Connection&, QWidget*>) {
                Dialog dialog(data.connection(), parent);
                dialog.exec();
            } else {
                Dialog dialog(parent);
                dialog.exec();
            }
        });
    }
    // A fresh instance of a screen class, embedded in the main window's host panel.
    template <typename Screen> static void setEmbedded(const QString& entry) {
        set(entry, [](QWidget*, TDataModule1& data) {
            if constexpr (std::is_constructible_v<Screen, TDataModule1&>)
                embedInMainWindow(new Screen(data));
            else if constexpr (std::is_constructible_v<Screen, da::Connection&>)
                embedInMainWindow(new Screen(data.connection()));
            else
                embedInMainWindow(new Screen);
        });
    }

    static void embedInMainWindow(QWidget* screen);
};

// Fills the table with the screens of the program.
void registerScreenOpeners();
