#include "FormStorage.h"

#include "DayCount.h"

#include "Error.h"
#include "ErrorReport.h"
#include "SettingsFile.h"

#include <QDate>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaProperty>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace core {

namespace {

const QString kFormVersion = QStringLiteral("FormVersion");
// Every state but the normal one.
constexpr Qt::WindowStates kMinMaxStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

std::optional<bool> decodeBool(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

int pixelsPerInch(const QWidget* form)
{
    if (const QScreen* screen = form->screen())
        return qRound(screen->logicalDotsPerInchY());
    return form->logicalDpiY();
}

QMargins frameMargins(const QWidget* form)
{
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

bool hasFixedSize(const QWidget* form)
{
    return form->minimumSize() == form->maximumSize() ||
           form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

// "left,top,right,bottom" with right and bottom exclusive.
std::optional<QRect> decodeRect(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = SettingsFile::trimBlanks(parts.at(i)).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= values[0] || values[3] <= values[1])
        return std::nullopt;
    return QRect(QPoint(values[0], values[1]), QSize(values[2] - values[0], values[3] - values[1]));
}

// A rectangle kept while another monitor was connected would put the window where nobody can reach it.
bool onSomeScreen(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return true;
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(frame))
            return true;
    }
    return false;
}

Error propertyError(const QString& storedProperty)
{
    return Error(QStringLiteral("La proprietà \"%1\" non esiste nella finestra o non può essere memorizzata.")
                     .arg(storedProperty));
}

} // namespace

class FormStorage::EventFilter : public QObject
{
public:
    explicit EventFilter(FormStorage& storage) : m_storage(storage) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_storage.m_form.data())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            m_storage.applyPendingFrame();
            if (m_storage.m_active && !m_storage.m_shownSinceActivation) {
                m_storage.m_shownSinceActivation = true;
                m_storage.autoRestore();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            m_storage.applyPendingFrame();
            break;
        case QEvent::Close:
            return m_storage.m_active && m_storage.deliverClose(watched, event);
        default:
            break;
        }
        return false;
    }

private:
    FormStorage& m_storage;
};

FormStorage::FormStorage(QWidget* form, QString section, bool placement, QStringList storedProperties,
                         StoredValues storedValues)
    : m_form(form), m_section(std::move(section)), m_placement(placement),
      m_storedProperties(std::move(storedProperties)), m_values(std::move(storedValues)),
      m_filter(std::make_unique<EventFilter>(*this))
{
    // Installed for good, not at activation: a placement restored explicitly needs the filter too, and
    // a filter installed this early is the last to see the form's events, after any installed later.
    if (m_form)
        m_form->installEventFilter(m_filter.get());
}

FormStorage::~FormStorage()
{
    formDestroying();
    if (m_form)
        m_form->removeEventFilter(m_filter.get());
}

void FormStorage::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_shownSinceActivation = false;
    auto* dialog = qobject_cast<QDialog*>(m_form.data());
    if (!dialog)
        return;
    if (active) {
        // A close box reaches finished() from inside closeEvent(); deliverClose() then sees that the
        // save was made and does not repeat it.
        QObject::connect(dialog, &QDialog::finished, m_filter.get(), [this] { autoSave(false); });
    } else {
        QObject::disconnect(dialog, &QDialog::finished, m_filter.get(), nullptr);
    }
}

QString FormStorage::settingsPath() const
{
    return m_settingsPath.isEmpty() ? SettingsFile::defaultPath() : m_settingsPath;
}

void FormStorage::setAccessor(const QString& storedProperty, Getter get, Setter set)
{
    m_accessors.insert(storedProperty, {std::move(get), std::move(set)});
}

QString FormStorage::value(const QString& name) const
{
    for (const auto& [storedName, text] : m_values) {
        if (storedName == name)
            return text;
    }
    return QString();
}

void FormStorage::setValue(const QString& name, const QString& text)
{
    for (auto& [storedName, storedText] : m_values) {
        if (storedName == name) {
            storedText = text;
            return;
        }
    }
    m_values.append({name, text});
}

QList<FormStorage::Binding> FormStorage::bindings() const
{
    QList<Binding> result;
    for (const QString& stored : m_storedProperties) {
        Binding binding;
        binding.key = QString(stored).replace(QLatin1Char('.'), QLatin1Char('_'));
        const auto accessor = m_accessors.constFind(stored);
        if (accessor != m_accessors.cend()) {
            binding.get = accessor->first;
            binding.set = accessor->second;
            result.append(binding);
            continue;
        }

        const qsizetype dot = stored.indexOf(QLatin1Char('.'));
        if (dot <= 0 || dot == stored.size() - 1)
            throw propertyError(stored);
        const QString component = stored.left(dot);
        const QString property = stored.mid(dot + 1);
        QObject* object = m_form->objectName() == component ? static_cast<QObject*>(m_form.data())
                                                            : m_form->findChild<QObject*>(component);
        if (!object)
            throw propertyError(stored);

        // Stored names are written the way the designer shows them ("Checked"); Qt's start in lower case.
        const QMetaObject* meta = object->metaObject();
        const QString qtName = property.front().toLower() + property.mid(1);
        int index = meta->indexOfProperty(qtName.toLatin1().constData());
        if (index < 0)
            index = meta->indexOfProperty(property.toLatin1().constData());
        if (index < 0)
            throw propertyError(stored);
        const QMetaProperty metaProperty = meta->property(index);
        const QPointer<QObject> target(object);
        const auto write = [target, metaProperty](const QVariant& value) {
            return target && metaProperty.write(target, value);
        };

        switch (metaProperty.metaType().id()) {
        case QMetaType::Bool:
            binding.get = [target, metaProperty] {
                return metaProperty.read(target).toBool() ? QStringLiteral("True") : QStringLiteral("False");
            };
            binding.set = [write](const QString& text) {
                const std::optional<bool> value = decodeBool(text);
                return value && write(*value);
            };
            break;
        case QMetaType::Int:
            binding.get = [target, metaProperty] {
                return QString::number(metaProperty.read(target).toInt());
            };
            binding.set = [write](const QString& text) {
                bool ok = false;
                const int value = text.toInt(&ok);
                return ok && write(value);
            };
            break;
        case QMetaType::QString:
            binding.get = [target, metaProperty] { return metaProperty.read(target).toString(); };
            binding.set = [write](const QString& text) { return write(text); };
            break;
        case QMetaType::QDate:
            binding.get = [target, metaProperty] {
                return DayCount::encode(metaProperty.read(target).toDate());
            };
            binding.set = [write](const QString& text) {
                const std::optional<QDate> value = DayCount::decode(text);
                return value && write(*value);
            };
            break;
        default:
            throw propertyError(stored);
        }
        result.append(binding);
    }
    return result;
}

void FormStorage::save(bool destroying)
{
    if (!m_form)
        throw Error(QStringLiteral("La finestra di cui salvare lo stato non esiste più."));
    // An attempt counts as the save: a failure has been reported once, and the destroy-time save would
    // only repeat the same message.
    m_savedSinceRestore = true;
    ++m_saveCount;

    QList<QPair<QString, QString>> pairs;
    pairs.append({kFormVersion, QStringLiteral("0")});
    if (m_placement)
        savePlacement(pairs, destroying);
    for (const Binding& binding : bindings())
        pairs.append({binding.key, binding.get()});
    pairs.append(m_values);
    SettingsFile(settingsPath()).writeStrings(m_section, pairs);
}

void FormStorage::restore()
{
    if (!m_form)
        throw Error(QStringLiteral("La finestra di cui ripristinare lo stato non esiste più."));
    // Resolved first, so a misnamed property changes nothing rather than half of the form.
    const QList<Binding> properties = bindings();
    const SettingsFile::Pairs section = SettingsFile(settingsPath()).readSection(m_section);
    m_restored = true;
    m_savedSinceRestore = false;

    // An unparsable version reads as 0, as a missing one does.
    if (SettingsFile::trimBlanks(SettingsFile::find(section, kFormVersion).value_or(QString())).toInt() < 0)
        return;

    if (m_placement)
        restorePlacement(section);
    for (const Binding& binding : properties) {
        // A text that does not convert leaves that one property as it is; the others still apply.
        if (const std::optional<QString> text = SettingsFile::find(section, binding.key))
            binding.set(SettingsFile::trimBlanks(*text));
    }
    for (auto& [name, text] : m_values) {
        if (const std::optional<QString> stored = SettingsFile::find(section, name))
            text = SettingsFile::trimBlanks(*stored);
    }
}

void FormStorage::formDestroying()
{
    if (m_active && m_restored && !m_savedSinceRestore && m_form)
        autoSave(true);
}

void FormStorage::savePlacement(QList<QPair<QString, QString>>& pairs, bool destroying) const
{
    const Qt::WindowStates state = m_form->windowState();
    const int showCmd = state.testFlag(Qt::WindowMinimized)                    ? 2
                        : state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? 3
                                                                               : 1;
    const QRect frame = normalFrame();
    pairs.append({QStringLiteral("Flags"), QStringLiteral("0")});
    pairs.append({QStringLiteral("ShowCmd"), QString::number(showCmd)});
    pairs.append({QStringLiteral("PixelsPerInch"), QString::number(pixelsPerInch(m_form))});
    // Qt leaves the minimised and maximised positions to the window system: there are none to keep.
    pairs.append({QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1")});
    pairs.append({QStringLiteral("NormPos"),
                  QString::asprintf("%d,%d,%d,%d", frame.left(), frame.top(), frame.left() + frame.width(),
                                    frame.top() + frame.height())});
    pairs.append({QStringLiteral("Visible"), destroying ? QStringLiteral("1") : QStringLiteral("0")});
}

QRect FormStorage::normalFrame() const
{
    QRect client = m_form->geometry();
    if (m_form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        const QRect normal = m_form->normalGeometry();
        if (normal.isValid())
            client = normal;
    }
    QRect frame = client.marginsAdded(frameMargins(m_form));
    if (m_pendingFrame && client.size() == m_appliedClient.size())
        frame.setSize(m_pendingFrame->size());
    return frame;
}

void FormStorage::restorePlacement(const QList<QPair<QString, QString>>& section)
{
    const auto read = [&section](const char* key) {
        return SettingsFile::trimBlanks(SettingsFile::find(section, QLatin1String(key)).value_or(QString()));
    };

    Qt::WindowStates target = Qt::WindowNoState;
    switch (read("ShowCmd").toInt()) {
    case 2:
    case 6:
    case 7:
        target = Qt::WindowMinimized;
        break;
    case 3:
        target = Qt::WindowMaximized;
        break;
    default:
        break;
    }

    // The normal rectangle is set in the normal state, so no window system takes it for the maximised one.
    m_form->setWindowState(m_form->windowState() & ~kMinMaxStates);

    // A rectangle from a screen of another density would be the wrong size and place on this one.
    bool ppiRead = false;
    const int storedPpi = read("PixelsPerInch").toInt(&ppiRead);
    const std::optional<QRect> frame = decodeRect(read("NormPos"));
    if (ppiRead && storedPpi == pixelsPerInch(m_form) && frame && onSomeScreen(*frame)) {
        // move() places a top-level window's frame; resize() sizes its client area.
        m_form->move(frame->topLeft());
        if (!hasFixedSize(m_form)) {
            const QMargins margins = frameMargins(m_form);
            m_form->resize(frame->size().shrunkBy(margins));
            m_appliedClient = m_form->geometry();
            if (margins.isNull())
                m_pendingFrame = *frame;
            else
                m_pendingFrame.reset();
        }
    }

    m_form->setWindowState((m_form->windowState() & ~kMinMaxStates) | target);
}

void FormStorage::applyPendingFrame()
{
    if (!m_pendingFrame || !m_form || !m_form->testAttribute(Qt::WA_WState_Created) ||
        (m_form->windowState() & kMinMaxStates))
        return;
    const QMargins margins = frameMargins(m_form);
    if (margins.isNull())
        return;
    const QRect frame = *m_pendingFrame;
    m_pendingFrame.reset();
    // Resized by the user meanwhile: the user's size wins.
    if (m_form->size() == m_appliedClient.size())
        m_form->resize(frame.size().shrunkBy(margins));
}

void FormStorage::autoRestore()
{
    runCommand([this] { restore(); });
}

void FormStorage::autoSave(bool destroying)
{
    runCommand([this, destroying] { save(destroying); });
}

bool FormStorage::deliverClose(QObject* form, QEvent* event)
{
    // A filter runs before the form decides, and Qt gives it no second look afterwards; so the event is
    // handed to the form here and the form's verdict is read straight after. Qt then acts on the same
    // verdict, the event being consumed so it is not delivered twice.
    const int savesBefore = m_saveCount;
    form->event(event);
    if (event->isAccepted() && m_saveCount == savesBefore)
        autoSave(false);
    return true;
}

} // namespace core
