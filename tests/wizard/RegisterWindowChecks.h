#pragma once

#include "ShownWindow.h"
#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The checks that hold for both register windows: how they lay out on the screens the program runs on,
// their mnemonics, and the placement they keep. A failed check returns at once; the caller returns when
// QTest::currentTestFailed().
class RegisterWindowChecks
{
public:
    // The rows of a `size` column: a small laptop's screen, a large one (less a panel and the window's
    // frame), and an invalid size for the window's least size.
    static void addScreenSizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("1366x768") << QSize(1256, 690);
        QTest::addRow("1920x1080") << QSize(1560, 970);
        QTest::addRow("smallest") << QSize();
    }

    // The window fits a 1366x768 screen with a panel and the window's frame, and at `size` (its least size
    // when `size` is invalid) shows nothing cut off or overlapping.
    static void laysOut(QWidget& window, QSize size)
    {
        QVERIFY2(window.minimumSizeHint().width() <= 1300 && window.minimumSizeHint().height() <= 640,
                 qPrintable(QStringLiteral("%1x%2")
                                .arg(window.minimumSizeHint().width())
                                .arg(window.minimumSizeHint().height())));
        if (!size.isValid())
            size = window.minimumSizeHint();
        window.resize(size);
        QTRY_COMPARE(window.size(), size);
        QCOMPARE(LayoutCheck::problems(&window), QStringList());
    }

    // The mnemonic letters of the window's labels and buttons, lower case, one for each.
    static QStringList mnemonics(const QWidget& window)
    {
        QStringList keys;
        static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
        for (const QObject* o : window.findChildren<QObject*>()) {
            QString text;
            if (const auto* l = qobject_cast<const QLabel*>(o))
                text = l->text();
            else if (const auto* b = qobject_cast<const QAbstractButton*>(o))
                text = b->text();
            const QRegularExpressionMatch m = mnemonic.match(text);
            if (m.hasMatch())
                keys << m.captured(1).toLower();
        }
        return keys;
    }

    // Placed where the user left it: the size and place kept in the window's own `section` of the settings
    // file are those it opens with the next time.
    template <typename Window> static void placementKept(Program& p, const QString& section)
    {
        QRect left;
        {
            ShownWindow<Window> s(p);
            s.window.setGeometry(QRect(QPoint(40, 30), QSize(1000, 640)));
            QTRY_COMPARE(s.window.size(), QSize(1000, 640));
            left = s.window.geometry();
            QTest::mouseClick(s.template child<QPushButton>("ChiudiBtn"), Qt::LeftButton);
            QVERIFY(!s.window.isVisible());
        }
        QVERIFY(p.fixture.get(section, QStringLiteral("NormPos")) != QStringLiteral("<missing>"));
        ShownWindow<Window> again(p);
        QCOMPARE(again.window.geometry(), left);
    }
};
