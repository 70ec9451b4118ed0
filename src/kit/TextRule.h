#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace kit {

// Characters as the database counts them in a UTF8 column: one per code point, so a character
// outside the basic plane (an emoji) is one character though it takes two UTF-16 units.
int characterCount(QStringView text);
// The first count characters of text, never half of one.
QString leftCharacters(const QString& text, int count);

// What a line box lets in: letters turned to capitals as they come, and at most a number of
// characters, cut on whole characters. A typed or pasted text that does not fit is cut at the
// end of what was inserted, as the box's own maximum length would, and a notice on the box
// says so. A validator the box already had keeps deciding first.
class TextRule : public QValidator {
    Q_OBJECT
public:
    // The box's rule, installed on first use.
    static TextRule* of(QLineEdit* box);

    void setCapitals(bool on);
    bool capitals() const { return capitals_; }
    // 0: no limit.
    void setLimit(int characters);
    int limit() const { return limit_; }

    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

private:
    TextRule(QLineEdit* box, QValidator* inner);
    void reapply();

    QLineEdit* box_;
    QValidator* inner_;
    bool capitals_ = false;
    int limit_ = 0;
};

// Holds a box to at most that many characters (0: no limit).
void limitCharacters(QLineEdit* box, int characters);

} // namespace kit
