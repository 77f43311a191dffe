#pragma once

#include <QLabel>

namespace widgets {

// The one-sentence introduction at the top of a page: Tahoma 11 pt, its first letter bold at 12 pt, wrapped
// to the label's width.
class IntroLabel : public QLabel
{
    Q_OBJECT
public:
    explicit IntroLabel(QWidget* parent = nullptr);
    explicit IntroLabel(const QString& sentence, QWidget* parent = nullptr);

    void setSentence(const QString& sentence);
    const QString& sentence() const { return m_sentence; }

private:
    QString m_sentence;
};

} // namespace widgets
