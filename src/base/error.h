#pragma once
// The one error type of the system: a database, file or input failure that
// carries its own text. Windows show it in an error box, the command prints it.

#include <QString>
#include <stdexcept>

namespace tarvel {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &text);
    // what() is UTF-8; text() is the original message (a driver's own words).
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace tarvel
