#pragma once

#include <QString>
#include <stdexcept>

namespace da {

// The one error type of the data layer: it carries the database's own message so that
// the application-wide display can show it to the user as it is.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& statement = {})
        : std::runtime_error(message.toStdString()), message_(message), statement_(statement) {}

    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }

private:
    QString message_;
    QString statement_;
};

} // namespace da
