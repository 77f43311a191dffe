#pragma once

#include <QString>
#include <QStringList>

namespace richtext {

// A field instruction split into its field type, first argument and switches, as in
// `MERGEFIELD "ragione sociale" \* MERGEFORMAT`. Arguments may be quoted; inside quotes \" and \\ stand for
// the quote and the backslash.
class RtfFieldInstruction
{
public:
    explicit RtfFieldInstruction(QStringView instruction);

    // The field type in capitals ("MERGEFIELD"), "" when the instruction is blank.
    const QString& type() const { return m_type; }
    // The first argument with its quotes removed ("" when there is none): the name of a merge field.
    const QString& argument() const { return m_argument; }
    // The switches in order, each with its argument: "\* MERGEFORMAT", "\b Text".
    const QStringList& switches() const { return m_switches; }

    bool isMergeField() const { return m_type == QLatin1String("MERGEFIELD"); }

    // `name` with the ASCII letters A-Z in lower case and nothing else changed: how field names compare.
    static QString foldCase(QStringView name);

private:
    QString m_type;
    QString m_argument;
    QStringList m_switches;
};

} // namespace richtext
