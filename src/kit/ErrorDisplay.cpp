/*
 * Turns exceptions thrown by a command or an event handler into a message box. run catches a
 * da::DbError, which text turns into a readable French message by its kind, or any other
 * std::exception, whose what() is shown as it stands. show puts either one in a critical dialog.
 * Application::notify routes every event delivery through run, so a throw from a handler ends in a
 * message instead of ending the program.
 */
#include "kit/ErrorDisplay.h"

#include "dataaccess/DbError.h"
#include "kit/DialogService.h"

namespace kit {

bool ErrorDisplay::run(const std::function<void()>& command, QWidget* parent) {
    try {
        command();
        return true;
    } catch (const da::DbError& error) {
        show(text(error), parent);
    } catch (const std::exception& error) {
        // The exception's text is read in the local 8-bit encoding.
        show(QString::fromLocal8Bit(error.what()), parent);
    }
    // Reached only after a caught exception has been shown; an exception not derived from
    // std::exception is not caught here and leaves run.
    return false;
}

QString ErrorDisplay::text(const da::DbError& error) {
    using Kind = da::DbError::Kind;
    switch (error.kind()) {
    case Kind::DiskFull:
        // Each text goes through translate under the context ErrorDisplay, so a translation file
        // can replace it.
        return QApplication::translate("ErrorDisplay",
                                       "Le disque qui contient la base de données est plein : rien n'a été "
                                       "enregistré. Libérez de la place sur ce disque, puis recommencez.");
    case Kind::ReadOnly:
        return QApplication::translate("ErrorDisplay",
                                       "La base de données est en lecture seule : rien n'a été enregistré. "
                                       "Vérifiez que le fichier et son dossier peuvent être modifiés.");
    case Kind::LockConflict:
        return QApplication::translate("ErrorDisplay",
                                       "Cet enregistrement est en cours de modification sur un autre poste : "
                                       "rien n'a été enregistré. Attendez un instant, puis recommencez.");
    case Kind::FileGone:
        return QApplication::translate("ErrorDisplay",
                                       "Le fichier de la base de données est introuvable : il a été déplacé, "
                                       "renommé ou supprimé. Ouvrez à nouveau le dossier de travail.");
    case Kind::ConnectionLost:
        return QApplication::translate("ErrorDisplay",
                                       "La liaison avec la base de données est perdue : rien n'a été "
                                       "enregistré. Vérifiez le réseau et le serveur, puis relancez le "
                                       "programme.");
    case Kind::StringTruncation: {
        const int length = error.expectedLength();
        // A length of zero or less means the error carries no column size, so the limit is left
        // out; a length of 40 gives "(40 caractères au plus)".
        return length > 0
                   ? QApplication::translate("ErrorDisplay",
                                             "Un texte est trop long pour être enregistré (%1 caractères au "
                                             "plus) : rien n'a été enregistré. Raccourcissez-le.")
                         .arg(length)
                   : QApplication::translate("ErrorDisplay",
                                             "Un texte est trop long pour être enregistré : rien n'a été "
                                             "enregistré. Raccourcissez-le.");
    }
    case Kind::Cancelled:
        return QApplication::translate("ErrorDisplay", "L'opération a été interrompue avant sa fin.");
    case Kind::FileInUse:
        return QApplication::translate("ErrorDisplay",
                                       "Le fichier de la base de données est déjà ouvert par un autre "
                                       "programme ou sur un autre poste : rien n'a été enregistré. Fermez-le "
                                       "là-bas, ou faites passer tous les postes par le serveur Firebird.");
    case Kind::Damaged:
        return QApplication::translate("ErrorDisplay",
                                       "Le fichier de la base de données est endommagé : rien n'a été "
                                       "enregistré. Reprenez le dossier de travail depuis une archive du "
                                       "dossier ARCHIVE_SERVICE.");
    case Kind::LoginRefused:
        return QApplication::translate("ErrorDisplay",
                                       "Le serveur refuse le mot de passe de la base. Mettez le mot de passe "
                                       "SYSDBA du serveur dans la section [firebird] de reparation.ini.");
    case Kind::Other:
        break;
    }
    // Kind::Other breaks out of the switch to this line, so the user reads the database's own
    // message.
    return error.message();
}

void ErrorDisplay::show(const QString& message, QWidget* parent) {
    // Without a parent the dialog goes over the active window, which is itself null when no window
    // of the application is active.
    if (!parent)
        parent = QApplication::activeWindow();
    dialogs().message(parent, DialogService::Icon::Critical, QApplication::applicationDisplayName(), message);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // handled stays false when the handler threw, so once the error is shown the event counts as
    // not handled.
    ErrorDisplay::run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace kit
