#include "ScriptedDialogs.h"

#include "kit/TextRule.h"

ScriptedDialogs* ScriptedDialogs::install() {
    auto service = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* raw = service.get();
    kit::DialogService::install(std::move(service));
    return raw;
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& s : shown_)
        if (s.kind == QLatin1String("message"))
            texts << s.text;
    return texts;
}

QString ScriptedDialogs::lastMessage() const {
    const QStringList texts = messages();
    return texts.isEmpty() ? QString() : texts.last();
}

QMessageBox::StandardButton ScriptedDialogs::message(QWidget*, Icon icon, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton) {
    shown_.append({QStringLiteral("message"), icon, title, text, buttons, {}});
    if (whileShown_)
        whileShown_(shown_.last());
    if (!answers_.isEmpty() && answers_.first().typeId() == QMetaType::Int)
        return QMessageBox::StandardButton(answers_.takeFirst().toInt());
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& title, const QString& prompt,
                                              const QString&, const InputOptions& options) {
    shown_.append({QStringLiteral("input"), Icon::None, title, prompt, {}, options});
    if (answers_.isEmpty())
        return std::nullopt;
    const QVariant next = answers_.takeFirst();
    if (next.isNull())
        return std::nullopt;
    QString text = next.toString();
    if (options.upperCase)
        text = text.toUpper();
    if (options.maxLength > 0)
        text = kit::leftCharacters(text, options.maxLength); // as the real box cuts: whole characters
    return text;
}

QString ScriptedDialogs::nextPath() {
    if (answers_.isEmpty() || answers_.first().typeId() != QMetaType::QString)
        return {};
    return answers_.takeFirst().toString();
}

QString ScriptedDialogs::chooseFolder(QWidget*, const QString& title, const QString& startFolder) {
    shown_.append({QStringLiteral("folder"), Icon::None, title, startFolder, {}, {}});
    return nextPath();
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString& folder, const QString&) {
    shown_.append({QStringLiteral("open"), Icon::None, title, folder, {}, {}});
    return nextPath();
}

QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& path, const QString&) {
    shown_.append({QStringLiteral("save"), Icon::None, title, path, {}, {}});
    return nextPath();
}

bool ScriptedDialogs::choosePrinter(QWidget*, QPrinter&) {
    shown_.append({QStringLiteral("printer"), Icon::None, {}, {}, {}, {}});
    if (!answers_.isEmpty() && answers_.first().typeId() == QMetaType::Bool)
        return answers_.takeFirst().toBool();
    return false;
}
