/*
 * Splits an SQL script into statements and runs them one by one through a single Query in the
 * runner's transaction. split tracks line numbers and skips quotes and comments while looking for
 * the terminator. It honours SET TERM, so PSQL bodies containing semicolons stay whole. run
 * handles COMMIT and ROLLBACK itself, commits after each DDL statement, counts executed statements
 * and rethrows any error with the source name and starting line. runFile reads a file, decodes it
 * as Windows-1252 and passes it to run.
 */
#include "ScriptRunner.h"

#include "DbError.h"
#include "Query.h"
#include "Transaction.h"
#include "core/Text1252.h"
#include "core/WholeFile.h"

#include <QDir>
#include <QRegularExpression>

namespace db {

namespace {

// The statement without leading blanks and comments, for recognising commands.
QString leadingCode(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Blanks and comments can alternate, hence the loop. An unterminated comment consumes the
    // rest, leaving an empty result that finish skips.
    for (;;) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (text.mid(i, 2) == QLatin1String("--")) {
            const qsizetype eol = text.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return text.mid(i).trimmed();
}

} // namespace

QList<ScriptRunner::Statement> ScriptRunner::split(const QString& script)
{
    QList<Statement> statements;
    QString terminator = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0;
    qsizetype i = 0;
    int line = 1;
    int startLine = 1;
    // Matched against text that ends before the old terminator. In "SET TERM ^ ;" the piece is
    // "SET TERM ^", so ^ becomes the terminator.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);

    auto finish = [&](qsizetype end) {
        const QString text = script.mid(start, end - start);
        const QString code = leadingCode(text);
        // Empty or comment-only pieces add nothing. A SET TERM that is not followed by exactly one
        // token is refused with its line.
        if (!code.isEmpty()) {
            const QRegularExpressionMatch m = setTerm.match(code);
            if (m.hasMatch())
                terminator = m.captured(1);
            else if (code.startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive))
                throw DbError(QStringLiteral("Riga %1: istruzione SET TERM non valida.").arg(startLine));
            else
                statements.append({code, startLine});
        }
    };

    bool atStatementStart = true;
    while (i < n) {
        const QChar c = script.at(i);
        if (atStatementStart && !c.isSpace()) {
            // The start line is that of the first non-blank character, which may belong to a
            // leading comment.
            startLine = line;
            atStatementStart = false;
        }
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && script.at(j) != c) {
                if (script.at(j) == QLatin1Char('\n'))
                    ++line;
                ++j;
            }
            // An unterminated quote consumes the rest of the script.
            i = qMin(j + 1, n); // a doubled quote simply reopens the literal
        } else if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            const qsizetype eol = script.indexOf(QLatin1Char('\n'), i);
            // Stops on the newline, not past it, so the next pass counts the line.
            i = eol < 0 ? n : eol;
        } else if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            // Lines inside a block comment are counted, so later statements keep correct numbers.
            line += static_cast<int>(script.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
        } else if (script.mid(i, terminator.size()) == terminator) {
            finish(i);
            i += terminator.size();
            start = i;
            atStatementStart = true;
        } else {
            ++i;
        }
    }
    // Trailing text without a terminator still becomes a statement.
    finish(n);
    return statements;
}

void ScriptRunner::run(const QString& script, const QString& sourceName)
{
    // Counts the statements that succeeded; after an error it tells how many ran before it.
    m_executed = 0;
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^ROLLBACK(\\s+WORK)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString source = sourceName.isEmpty() ? QStringLiteral("script") : sourceName;
    Query query(m_transaction);
    for (const Statement& statement : split(script)) {
        try {
            if (commit.match(statement.text).hasMatch()) {
                // COMMIT runs only with an active transaction, so a COMMIT right after a DDL
                // commit does nothing. ROLLBACK is always passed on.
                if (m_transaction->isActive())
                    m_transaction->commit();
            } else if (rollback.match(statement.text).hasMatch()) {
                m_transaction->rollback();
            } else {
                // Sent verbatim, so PSQL ":variable" references are not taken as parameters.
                query.setVerbatimSql(statement.text);
                query.execute();
                if (query.isDataDefinition())
                    m_transaction->commit();
            }
        } catch (const core::Error& e) {
            // Engine codes are kept only from a DbError; the message and detail are carried over
            // from any core::Error.
            const auto* dbError = dynamic_cast<const DbError*>(&e);
            throw DbError(
                QStringLiteral("Errore in %1, riga %2:\n%3").arg(source).arg(statement.line).arg(e.message()),
                dbError ? dbError->codes() : QList<qint64>(), e.detail());
        }
        ++m_executed;
    }
}

void ScriptRunner::runFile(const QString& path)
{
    QString reason;
    const std::optional<QByteArray> bytes = core::WholeFile::read(path, &reason);
    if (!bytes)
        throw DbError(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), reason));
    run(core::Text1252::decode(*bytes), path);
}

} // namespace db
