#pragma once

#include "ShownWindow.h"
#include "documents/ReportPreview.h"
#include "support/FindChild.h"
#include "support/LayoutCheck.h"
#include "support/WhenModal.h"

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
    // when `size` is invalid) shows nothing cut off or overlapping; its labels and buttons use every
    // mnemonic once, 20 of them at least.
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
        const QStringList keys = mnemonics(window);
        QCOMPARE(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
        QVERIFY(keys.size() >= 20);
    }

    // The pages of the preview that Anteprima shows (closed at once); -1 when it shows none.
    static int previewPages(const QWidget& window)
    {
        int pages = -1;
        WhenModal<ReportPreview> preview([&](ReportPreview& r) {
            pages = r.pageCount();
            r.reject();
        });
        QTest::mouseClick(findNamed<QPushButton>(window, QStringLiteral("AnteprimaBtn")), Qt::LeftButton);
        return preview.seen() ? pages : -1;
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

private:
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
};
