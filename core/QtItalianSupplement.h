#pragma once

#include <QTranslator>

// Italian for the few texts of Qt's own dialogs that Debian's catalogue for Qt 6.4 (qtbase_it) lacks: the
// type of a folder in the file dialog, and the page range and two-sided printing of the print dialog. Each
// text is looked up by its context and source as Qt writes them; anything else is left to the catalogue.
class QtItalianSupplement : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
