#pragma once

#include <QString>
#include <exception>

namespace core {

// The one error type of the program: an Italian message for the user. Readers of user-edited files add
// the byte offset where the problem lies (-1 when there is none). `detail` is for the log only: what a
// library said in its own words (the database engine's English text, the statement that failed). It is
// never shown as the message, because the user must not meet untranslated text.
class Error : public std::exception
{
public:
    explicit Error(QString message, qint64 offset = -1, QString detail = QString());

    const QString& message() const { return m_message; }
    qint64 offset() const { return m_offset; }
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    qint64 m_offset;
    QString m_detail;
    QByteArray m_utf8;
};

// Thrown where the program must end at once (a fatal message was already shown). Deliberately not an
// Error: guards that turn errors into results must let it pass.
class ProgramExit
{
public:
    explicit ProgramExit(int code = 0) : m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// Thrown where the user chose to stay (a question answered "No"): the command stops there and nothing is
// reported, since the user already knows why.
class Cancelled
{
};

} // namespace core
