#pragma once

#include "core/ErrorReport.h"
#include "core/MessageBox.h"
#include "data/TDMMain.h"
#include "db/Query.h"
#include "support/FindChild.h"
#include "support/ProgramFixture.h"
#include "support/TempDatabase.h"
#include "wizard/PageForm.h"
#include "wizard/TWinMain.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

// A started program: settings as after the first run, the database open, the main window shown and active.
struct Program
{
    explicit Program(const QString& databaseFile = QStringLiteral("db/esempio.fdb"),
                     std::function<void(ProgramFixture&)> prepare = {})
        : file(databaseFile)
    {
        core::MessageBox::clearHistory();
        core::ProgramEnd::reset();
        fixture.writeFirstRunData(QStringLiteral("True"));
        fixture.set("DBUpdate", "Version", "261217");
        if (prepare)
            prepare(fixture);
        if (!dm.OpenDatabase(file))
            qFatal("OpenDatabase: %s", qPrintable(dm.lastError()));
        window = std::make_unique<TWinMain>(dm);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the main window did not become active");
        // The queued start-up call.
        QCoreApplication::processEvents();
    }
    ~Program() { window.reset(); }

    TWinMain& w() { return *window; }
    void key(Qt::Key key) { QTest::keyClick(window.get(), key); }

    // The window's widgets and actions by their object names.
    template <typename T> T* child(const QString& name) const { return findNamed<T>(*window, name); }
    QAction* action(const QString& name) const { return child<QAction>(name); }
    // The body of a data page (see TWinMain::Page), as its type: the one form in the page's Body<n>.
    template <typename T = PageForm> T* form(int page) const
    {
        T* found = child<QWidget>(QStringLiteral("Body%1").arg(page))
                       ->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
        if (!found)
            qFatal("page %d has no %s", page, T::staticMetaObject.className());
        return found;
    }

    QString lastMessage() const
    {
        return core::MessageBox::history().isEmpty() ? QString()
                                                     : core::MessageBox::history().constLast().text;
    }

    // Typing goes where the keyboard focus is, as it would for the user.
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void type(const QString& text) { QTest::keyClicks(focus(), text); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focus(), key, modifiers);
    }

    // What another attachment reads from the file: only committed data.
    QList<db::Row> committed(const QString& sql) const { return committedRows(fixture.file(file), sql); }
    QVariant committedValue(const QString& sql) const
    {
        const QList<db::Row> rows = committed(sql);
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    // Runs statements on the program's own connection and commits them.
    void execute(const QStringList& statements)
    {
        for (const QString& sql : statements) {
            db::Query q(&dm.DefTR);
            q.setSql(sql);
            q.execute();
        }
        dm.DefTR.commitRetaining();
    }

    QString file;
    ProgramFixture fixture;
    TDMMain dm;
    std::unique_ptr<TWinMain> window;
};
