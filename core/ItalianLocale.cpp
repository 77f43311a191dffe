/*
 * Sets Italian (Italy) as QLocale's default, then installs two translators owned by the
 * application object: QtItalianSupplement first, then Qt's qtbase catalogue. The catalogue's
 * object name lets a later call recognise the first one and return its result again.
 */
#include "ItalianLocale.h"

#include "QtItalianSupplement.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace core {

namespace {
const char* const kCatalogue = "tutelioQtCatalogue";
} // namespace

bool ItalianLocale::install()
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The translators belong to the application object, so they live exactly as long as the texts they
    // translate.
    if (app->findChild<QtItalianSupplement*>(QString(), Qt::FindDirectChildrenOnly))
        return app->findChild<QTranslator*>(QLatin1String(kCatalogue), Qt::FindDirectChildrenOnly) != nullptr;
    QCoreApplication::installTranslator(new QtItalianSupplement(app));
    auto* catalogue = new QTranslator(app);
    catalogue->setObjectName(QLatin1String(kCatalogue));
    // QTranslator tries qtbase_it_IT, then qtbase_it, in Qt's translations folder; on failure the
    // translator is deleted, so later calls keep returning false.
    if (!catalogue->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete catalogue;
        return false;
    }
    QCoreApplication::installTranslator(catalogue);
    return true;
}

} // namespace core
