#pragma once

// A CSV reader that is not ours, for the tests to compare against: Python's csv module, run as a process,
// reading UTF-8 (a byte order mark skipped) with ";" between fields. Tests skip when python3 is missing.
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

namespace CsvReference {

inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

// The records of `bytes`, each a list of fields; nothing when Python could not read them.
inline std::optional<QList<QStringList>> read(const QByteArray& bytes)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, io, json, sys\n"
                                 "text = sys.stdin.buffer.read().decode('utf-8-sig')\n"
                                 "rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=';', "
                                 "strict=True))\n"
                                 "sys.stdout.write(json.dumps(rows))\n")});
    if (!python.waitForStarted())
        return std::nullopt;
    python.write(bytes);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(python.readAllStandardOutput());
    if (!json.isArray())
        return std::nullopt;
    QList<QStringList> rows;
    for (const QJsonValue& row : json.array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

} // namespace CsvReference
