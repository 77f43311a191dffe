#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QObject;
class QWidget;

namespace core {

// Keeps a top-level window's state in one section of the settings file: optionally its placement, then
// chosen properties of its controls ("Component.Property", kept under the key "Component_Property"), then
// named stored values of the form's own (kept under their names).
//
// Declare it as a plain data member of the form, never as a QObject child:
//
//     class DlgMain : public QDialog {
//         ...
//         core::FormStorage m_storage{this, "MainData", false, {"HideFirst.Checked"}};
//     };
//
// Members are destroyed after the form's destructor body and before QWidget's, so the controls still
// exist when the storage's destructor makes the destroy-time save. Declared anywhere else, that save
// would read controls that are already gone.
//
// While active the storage works by itself:
// - restore on the first Show after construction or activation; a Show is delivered before the window is
//   mapped, so the stored placement is in effect before the window appears;
// - save when a close is accepted. The storage hands the Close event to the form itself and looks at the
//   form's verdict once the form's closeEvent() has run; a refused close saves nothing. A QDialog ended by
//   accept(), reject() or done() is never sent a Close event, so for dialogs finished() is a trigger too;
// - save from the destructor (with Visible "1") when the form was restored and not saved since; a form
//   that needs the save earlier calls formDestroying(). A form never restored is not saved: it would
//   overwrite what the file holds with the designed state.
// Failures inside these automatic restores and saves go to MessageBox::showError() and never stop a close
// or leave a destructor. Explicit save() and restore() throw Error instead.
//
// The storage filters the form's events from its construction on, and consumes the Close event once the
// form has handled it: an event filter installed on the form before the storage existed does not see
// Close events while the storage is active. Filters installed later (the usual case for a member) do.
class FormStorage
{
public:
    using StoredValues = QList<QPair<QString, QString>>;

    // Turns a property's current content into its stored text.
    using Getter = std::function<QString()>;
    // Applies stored text; returns false when the text cannot be converted, and then must change nothing.
    using Setter = std::function<bool(const QString&)>;

    // `storedValues` are the names with their initial texts. The storage starts inactive.
    FormStorage(QWidget* form, QString section, bool placement, QStringList storedProperties = {},
                StoredValues storedValues = {});
    ~FormStorage();

    FormStorage(const FormStorage&) = delete;
    FormStorage& operator=(const FormStorage&) = delete;

    bool isActive() const { return m_active; }
    // Activation arms the restore on the next Show; deactivation stops every automatic restore and save.
    void setActive(bool active);

    // Empty (the default) means SettingsFile::defaultPath() derived at each use.
    void setSettingsPath(const QString& path) { m_settingsPath = path; }
    QString settingsPath() const;

    // For a property that is not a Qt property of the component (a width kept by a splitter, say).
    void setAccessor(const QString& storedProperty, Getter get, Setter set);

    // The stored value's text; an empty text for a name that was never declared.
    QString value(const QString& name) const;
    // A name that was not declared becomes a stored value, saved after the declared ones.
    void setValue(const QString& name, const QString& text);

    // Writes FormVersion, the placement keys when placement is on, the stored properties and the stored
    // values, in that order, in one rewrite of the settings file. `destroying` sets Visible to "1".
    // Throws Error when a stored property cannot be found on the form or the file cannot be written.
    void save(bool destroying = false);

    // Applies what the section holds, unless its FormVersion is below 0. A missing key keeps the current
    // content; a value that cannot be converted is skipped for that property alone. Throws Error when a
    // stored property cannot be found on the form.
    void restore();

    // The destroy-time save (Visible "1") made now, for a form whose controls go away before the storage
    // does. Like the destructor it saves only when active, restored and not saved since, and reports a
    // failure instead of throwing; the destructor then saves nothing more.
    void formDestroying();

private:
    class EventFilter;
    struct Binding
    {
        QString key;
        Getter get;
        Setter set;
    };

    QList<Binding> bindings() const;
    void savePlacement(QList<QPair<QString, QString>>& pairs, bool destroying) const;
    void restorePlacement(const QList<QPair<QString, QString>>& section);
    void applyPendingFrame();
    QRect normalFrame() const;

    // The automatic triggers: they report failures instead of throwing.
    void autoRestore();
    void autoSave(bool destroying);
    bool deliverClose(QObject* form, QEvent* event);

    QPointer<QWidget> m_form;
    QString m_section;
    bool m_placement;
    QStringList m_storedProperties;
    StoredValues m_values;
    QHash<QString, QPair<Getter, Setter>> m_accessors;
    QString m_settingsPath;

    bool m_active = false;
    bool m_shownSinceActivation = false;
    bool m_restored = false;
    bool m_savedSinceRestore = false;
    int m_saveCount = 0;

    // A stored frame rectangle applied before the window system could tell the frame's size: it is
    // corrected once the frame is known, and saved unchanged as long as the window was not moved or
    // resized. Without this every start on such a platform would grow the window by its frame.
    std::optional<QRect> m_pendingFrame;
    QRect m_appliedClient;

    std::unique_ptr<EventFilter> m_filter;
};

} // namespace core
