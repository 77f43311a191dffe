#pragma once

#include <QList>
#include <QString>

namespace db {

class Transaction;

// Runs a script of SQL statements the way Firebird's isql reads one: statements end with the terminator
// (";" unless "SET TERM <new> <old>" changes it), "--" and "/* */" comments and quoted text are skipped
// when looking for it; "COMMIT" and "ROLLBACK" act on the runner's transaction. Each data-definition
// statement is committed as soon as it has run (with whatever ran before it); other statements run in the
// transaction, which the caller commits. The first failing statement stops the script with its error and
// its line.
class ScriptRunner
{
public:
    struct Statement
    {
        QString text;
        int line = 0; // 1-based line where the statement starts
    };

    explicit ScriptRunner(Transaction* transaction) : m_transaction(transaction) {}

    // Splits a script into statements (SET TERM consumed). Throws on a malformed SET TERM.
    static QList<Statement> split(const QString& script);

    void run(const QString& script, const QString& sourceName = QString());
    // Reads a Windows-1252 script file; a missing file raises an error naming it.
    void runFile(const QString& path);

    int executedCount() const { return m_executed; }

private:
    Transaction* m_transaction;
    int m_executed = 0;
};

} // namespace db
