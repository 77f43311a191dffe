#pragma once

// The programs some tests compare against when they are installed: poppler's pdfinfo and pdftotext, and
// LibreOffice. Tests skip what needs a program that is missing.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ExternalTools {

// The standard output of a program that ended well, else an empty string.
inline QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
                   int timeoutMs = 120000)
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page count of a PDF as pdfinfo reads it, -1 when it cannot.
inline int pdfPages(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace ExternalTools
