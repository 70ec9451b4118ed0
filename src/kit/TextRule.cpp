#include "kit/TextRule.h"

#include "kit/BoxNotice.h"

#include <QLineEdit>

namespace kit {

int characterCount(QStringView text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return count;
}

namespace {

// Where the unit index lies after count whole characters from start, never past end.
qsizetype advance(QStringView text, qsizetype start, int count, qsizetype end) {
    qsizetype i = start;
    for (; count > 0 && i < end; --count) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return i;
}

} // namespace

QString leftCharacters(const QString& text, int count) {
    return text.left(advance(text, 0, count, text.size()));
}

TextRule::TextRule(QLineEdit* box, QValidator* inner) : QValidator(box), box_(box), inner_(inner) {}

TextRule* TextRule::of(QLineEdit* box) {
    if (auto* rule = qobject_cast<TextRule*>(const_cast<QValidator*>(box->validator())))
        return rule;
    auto* rule = new TextRule(box, const_cast<QValidator*>(box->validator()));
    box->setValidator(rule);
    return rule;
}

void TextRule::setCapitals(bool on) {
    capitals_ = on;
    reapply();
}

void TextRule::setLimit(int characters) {
    limit_ = std::max(0, characters);
    // The box's own limit counts UTF-16 units: twice the characters lets every character in,
    // and this rule cuts on whole characters.
    box_->setMaxLength(limit_ > 0 ? int(std::min<qsizetype>(2 * qsizetype(limit_), 32767)) : 32767);
    reapply();
}

void TextRule::reapply() {
    const QString text = box_->text();
    QString ruled = text;
    int position = int(ruled.size());
    validate(ruled, position);
    if (ruled != text)
        box_->setText(ruled);
}

QValidator::State TextRule::validate(QString& input, int& position) const {
    State state = inner_ ? inner_->validate(input, position) : Acceptable;
    if (state == Invalid)
        return state;
    // Capitals letter by letter, so the text never grows ("ß" stays one character).
    if (capitals_) {
        for (QChar& c : input)
            c = c.toUpper();
    }
    const int count = limit_ > 0 ? characterCount(input) : 0;
    if (count > limit_ && limit_ > 0) {
        // What was just inserted ends at the cursor: its end is cut, as a box's maximum
        // length cuts a paste. Characters before the cursor that are not enough (a text set
        // from outside) are cut from the end.
        const int excess = count - limit_;
        const int before = characterCount(QStringView(input).left(position));
        if (before >= excess) {
            const qsizetype from = advance(input, 0, before - excess, input.size());
            input.remove(from, position - from);
            position = int(from);
        } else {
            input = leftCharacters(input, limit_);
            position = int(input.size());
        }
        showBoxNotice(box_, tr("Texte coupé à %1 caractères.").arg(limit_));
    }
    return state;
}

void TextRule::fixup(QString& input) const {
    if (inner_)
        inner_->fixup(input);
}

void limitCharacters(QLineEdit* box, int characters) {
    TextRule::of(box)->setLimit(characters);
}

} // namespace kit
