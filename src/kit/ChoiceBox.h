#pragma once

#include <QComboBox>

namespace kit {

// An editable drop-down: a fixed list of choices that also accepts a typed text.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);
    ChoiceBox(const QStringList& choices, QWidget* parent = nullptr);

    void setChoices(const QStringList& choices);
    QString text() const { return currentText(); }
    void setText(const QString& text);
    void setMaxLength(int length);
};

} // namespace kit
