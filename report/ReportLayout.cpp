/*
 * Reads a report layout from XML into a ReportLayout. The file is read whole under a size cap,
 * then a Reader walks a QXmlStreamReader one element at a time, checks each element's attributes
 * against a fixed list, and converts lengths to twips, font lists and text styles. The root
 * <report> may hold at most one <page>, <header> and <footer>, and must hold exactly one <band>,
 * whose children become the band's objects in document order. Every problem throws core::Error
 * with an Italian message that names the file and the current line, and a well-formedness error
 * found while reporting takes precedence over the semantic one.
 */
#include "ReportLayout.h"

#include "core/Error.h"
#include "core/WholeFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>

namespace report {

namespace {

// A layout is a few kilobytes; anything far larger is not one, and is refused before it is read (below
// the cap of every file read whole).
constexpr qint64 kMaxLayoutBytes = 1 << 20;
// Paper and lengths up to about one and a half metres; RTF keeps lengths in 16-bit-safe twips ranges.
constexpr int kMaxTwips = 31680 * 3;
// A table holds at most this many columns; readColumns refuses the one that would go past it.
constexpr int kMaxColumns = 63;
// A font list names a face and a few fallbacks, not a catalogue.
constexpr int kMaxFontFamilies = 8;
// Each font name is limited to this many characters, counted after blanks are simplified.
constexpr int kMaxFontFamilyLength = 64;

// The reader of one layout file: every error names the file and the line where the reader stands.
class Reader
{
public:
    // The stream reader works over the given bytes; m_fileName is used only in error messages.
    Reader(const QByteArray& xml, const QString& fileName) : m_xml(xml), m_fileName(fileName) {}

    // Each child handler must consume its element up to the end tag. Otherwise the next
    // nextElement would stop at that child's end tag and end the root loop early.
    ReportLayout read()
    {
        ReportLayout layout;
        if (!nextElement())
            invalid(QStringLiteral("manca l'elemento <report>"));
        if (m_xml.name() != QLatin1String("report"))
            invalid(QStringLiteral("l'elemento principale deve essere <report>, non <%1>").arg(name()));
        attributes({QStringLiteral("title")});
        layout.title = m_xml.attributes().value(QLatin1String("title")).toString();

        bool page = false, header = false, footer = false, band = false;
        while (nextElement()) {
            const QStringView element = m_xml.name();
            if (element == QLatin1String("page")) {
                once(page);
                readPage(layout);
            } else if (element == QLatin1String("header")) {
                once(header);
                attributes({});
                layout.header = text();
            } else if (element == QLatin1String("footer")) {
                once(footer);
                attributes({});
                layout.footer = text();
            } else if (element == QLatin1String("band")) {
                once(band);
                readBand(layout.band);
            } else {
                unknownElement();
            }
        }
        if (!band)
            invalid(QStringLiteral("manca l'elemento <band>"));
        // Margins must leave room for text. For example, paper 1000 twips wide with left and right
        // margins of 500 each sums to 1000 and is refused, because the test is >=.
        if (layout.marginLeft + layout.marginRight >= layout.paperWidth ||
            layout.marginTop + layout.marginBottom >= layout.paperHeight)
            invalid(QStringLiteral("i margini non lasciano spazio al testo della pagina"));
        // whatever follows the root element must still be well-formed
        while (!m_xml.atEnd())
            m_xml.readNext();
        // Draining the stream does not throw by itself; the reader only records an error, and this
        // call turns it into core::Error.
        checkWellFormed();
        return layout;
    }

private:
    // Moves to the next child element of the current element; false at the parent's end tag. Text
    // between elements must be blank.
    bool nextElement()
    {
        // Comments, processing instructions and other tokens fall to default and are skipped.
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    invalid(QStringLiteral("testo fuori posto: \"%1\"").arg(m_xml.text().trimmed().left(40)));
                break;
            default:
                break;
            }
        }
        // The stream can reach its end because of a parse error; that case throws here, and a
        // clean end returns false.
        checkWellFormed();
        return false;
    }

    // The text of the current element, which holds no elements; entities resolved, blanks kept inside.
    QString text()
    {
        const QString element = name();
        // On success the reader is left at this element's end tag, which is the state the callers'
        // loops rely on.
        QString out = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkWellFormed();
        // the reader stops with an error of its own at an element inside the text
        if (m_xml.hasError())
            invalid(QStringLiteral("l'elemento <%1> può contenere solo testo").arg(element));
        return out.trimmed();
    }

    void readPage(ReportLayout& layout)
    {
        attributes({QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("left"),
                    QStringLiteral("right"), QStringLiteral("top"), QStringLiteral("bottom"),
                    QStringLiteral("header"), QStringLiteral("footer")});
        // Width and height must be at least 1 twip, while margins and the header and footer
        // positions may be 0. A missing attribute leaves the layout's existing value.
        length(QStringLiteral("width"), layout.paperWidth, 1);
        length(QStringLiteral("height"), layout.paperHeight, 1);
        length(QStringLiteral("left"), layout.marginLeft, 0);
        length(QStringLiteral("right"), layout.marginRight, 0);
        length(QStringLiteral("top"), layout.marginTop, 0);
        length(QStringLiteral("bottom"), layout.marginBottom, 0);
        length(QStringLiteral("header"), layout.headerY, 0);
        length(QStringLiteral("footer"), layout.footerY, 0);
        // Besides checking that <page> is empty, this consumes its end tag.
        empty();
    }

    void readBand(ReportLayout::Band& band)
    {
        attributes({QStringLiteral("data"), QStringLiteral("pagebreak")});
        // The data source name is trimmed, and a name of blanks only counts as missing.
        band.dataSource = m_xml.attributes().value(QLatin1String("data")).toString().trimmed();
        if (band.dataSource.isEmpty())
            invalid(QStringLiteral("l'elemento <band> deve indicare la sorgente dei dati (data=\"...\")"));
        const QString pageBreak = m_xml.attributes().value(QLatin1String("pagebreak")).toString();
        // Only "row" changes the field; "none" or no attribute leaves pageBreakPerRow as it was.
        // The match is case-sensitive, so "Row" is refused.
        if (pageBreak == QLatin1String("row"))
            band.pageBreakPerRow = true;
        else if (!pageBreak.isEmpty() && pageBreak != QLatin1String("none"))
            invalidValue(QStringLiteral("pagebreak"), pageBreak, QStringLiteral("\"row\" o \"none\""));

        while (nextElement()) {
            ReportLayout::Object object;
            // The name is read before the kind is known. For an unknown element, unknownElement
            // throws before the object is stored.
            object.name = m_xml.attributes().value(QLatin1String("name")).toString();
            const QStringView element = m_xml.name();
            if (element == QLatin1String("text")) {
                object.kind = ReportLayout::Object::Text;
                attributes({QStringLiteral("name"), QStringLiteral("bold"), QStringLiteral("size"),
                            QStringLiteral("align"), QStringLiteral("font")});
                readTextAttributes(object);
                fonts(object.fonts);
                object.text = text();
            } else if (element == QLatin1String("richtext")) {
                object.kind = ReportLayout::Object::RichText;
                attributes({QStringLiteral("name"), QStringLiteral("file")});
                // A missing file attribute gives an empty file; it is not checked here.
                object.file = m_xml.attributes().value(QLatin1String("file")).toString().trimmed();
                empty();
            } else if (element == QLatin1String("table")) {
                object.kind = ReportLayout::Object::Table;
                attributes({QStringLiteral("name"), QStringLiteral("font")});
                fonts(object.fonts);
                readColumns(object);
            } else if (element == QLatin1String("pagebreak")) {
                object.kind = ReportLayout::Object::PageBreak;
                attributes({QStringLiteral("name")});
                empty();
            } else {
                unknownElement();
            }
            // Objects are appended in document order, which is the order the band keeps.
            band.objects.push_back(std::move(object));
        }
    }

    void readTextAttributes(ReportLayout::Object& object)
    {
        const QXmlStreamAttributes attrs = m_xml.attributes();
        if (attrs.hasAttribute(QLatin1String("bold"))) {
            const QString bold = attrs.value(QLatin1String("bold")).toString();
            // Only lower-case "true" and "false" are accepted.
            if (bold != QLatin1String("true") && bold != QLatin1String("false"))
                invalidValue(QStringLiteral("bold"), bold, QStringLiteral("\"true\" o \"false\""));
            object.bold = bold == QLatin1String("true");
        }
        if (attrs.hasAttribute(QLatin1String("size"))) {
            const QString size = attrs.value(QLatin1String("size")).toString();
            bool ok = false;
            // A decimal comma is accepted. The negated range test is also false for NaN, so NaN is
            // refused along with anything outside 1 to 400.
            const double points = QString(size).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok || !(points >= 1 && points <= 400))
                invalidValue(QStringLiteral("size"), size,
                             QStringLiteral("una dimensione in punti da 1 a 400"));
            // Points are stored in half-points, rounded to the nearest. For example, 10.5 gives 21
            // and 11.3 gives 22.6, stored as 23.
            object.halfPoints = int(std::lround(points * 2));
        }
        if (attrs.hasAttribute(QLatin1String("align"))) {
            const QString align = attrs.value(QLatin1String("align")).toString();
            // The values are case-sensitive and map to Qt alignment flags.
            if (align == QLatin1String("left"))
                object.alignment = Qt::AlignLeft;
            else if (align == QLatin1String("center"))
                object.alignment = Qt::AlignHCenter;
            else if (align == QLatin1String("right"))
                object.alignment = Qt::AlignRight;
            else if (align == QLatin1String("justify"))
                object.alignment = Qt::AlignJustify;
            else
                invalidValue(QStringLiteral("align"), align,
                             QStringLiteral("\"left\", \"center\", \"right\" o \"justify\""));
        }
    }

    void readColumns(ReportLayout::Object& table)
    {
        while (nextElement()) {
            // A table may contain only <column> elements.
            if (m_xml.name() != QLatin1String("column"))
                unknownElement();
            attributes({QStringLiteral("field"), QStringLiteral("title"), QStringLiteral("width"),
                        QStringLiteral("font")});
            ReportLayout::Column column;
            column.field = m_xml.attributes().value(QLatin1String("field")).toString().trimmed();
            if (column.field.isEmpty())
                invalid(QStringLiteral("l'elemento <column> deve indicare il campo (field=\"...\")"));
            column.title = m_xml.attributes().value(QLatin1String("title")).toString();
            // A column width may be 0; a missing width leaves the column's existing value.
            length(QStringLiteral("width"), column.width, 0);
            fonts(column.fonts);
            // The count is checked before appending, so the 64th column throws.
            if (table.columns.size() == kMaxColumns)
                invalid(QStringLiteral("una tabella può avere al massimo %1 colonne").arg(kMaxColumns));
            table.columns.append(column);
            empty();
        }
        // A table needs at least one column.
        if (table.columns.isEmpty())
            invalid(QStringLiteral("l'elemento <table> deve contenere almeno una colonna"));
    }

    // Sets `twips` from the attribute when it is there: a number and a unit (mm, cm, in, pt, twips).
    void length(const QString& attribute, int& twips, int minimum)
    {
        if (!m_xml.attributes().hasAttribute(attribute))
            return;
        const QString value = m_xml.attributes().value(attribute).toString();
        // The pattern takes up to six integer digits and up to six decimals, with a dot or comma,
        // followed by a lower-case unit. Blanks are allowed around and between. It is static, so
        // it is built once.
        static const QRegularExpression pattern(
            QStringLiteral("^\\s*(\\d{1,6}(?:[.,]\\d{1,6})?)\\s*(mm|cm|in|pt|twips)\\s*$"));
        const QRegularExpressionMatch m = pattern.match(value);
        std::optional<double> result;
        if (m.hasMatch()) {
            const double number = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            const QString unit = m.captured(2);
            // Units are converted through 1440 twips per inch. For example, 20 mm gives 20 × 56.69
            // = 1133.9, rounded to 1134; 12 pt gives 240; 1 in gives 1440.
            const double perUnit = unit == QLatin1String("mm")   ? 1440 / 25.4
                                   : unit == QLatin1String("cm") ? 1440 / 2.54
                                   : unit == QLatin1String("in") ? 1440
                                   : unit == QLatin1String("pt") ? 20
                                                                 : 1;
            result = std::round(number * perUnit);
        }
        // A value that does not match leaves result empty and is refused. The upper bound is 95040
        // twips (66 inches), so "2000mm", which is 113386 twips, is refused. The expected-value
        // wording depends on whether zero is allowed.
        if (!result || *result < minimum || *result > kMaxTwips)
            invalidValue(attribute, value,
                         minimum > 0 ? QStringLiteral("una lunghezza positiva in mm, cm, in, pt o twips")
                                     : QStringLiteral("una lunghezza in mm, cm, in, pt o twips"));
        // The value is already rounded and within kMaxTwips, so it fits an int.
        twips = int(*result);
    }

    // Sets `families` from the attribute font="Family, Fallback, generic" when it is there: names separated
    // by commas, blanks around them dropped; quotes are not needed and not taken.
    void fonts(QStringList& families)
    {
        const QLatin1String attribute("font");
        if (!m_xml.attributes().hasAttribute(attribute))
            return;
        const QString value = m_xml.attributes().value(attribute).toString();
        QStringList names;
        bool valid = true;
        // An empty part, such as the one after a trailing comma in "Arial,", makes the whole list
        // invalid. Every part is still appended so that the count can be checked afterwards.
        for (const QString& part : value.split(QLatin1Char(','))) {
            const QString name = part.simplified();
            // the exports write the names into CSS and into RTF's font table, where these would end them
            static const QRegularExpression stop(QStringLiteral("[\"';{}\\\\]"));
            valid = valid && !name.isEmpty() && name.size() <= kMaxFontFamilyLength && !name.contains(stop);
            names.append(name);
        }
        // More than eight names is refused even when each name on its own is valid.
        if (!valid || names.size() > kMaxFontFamilies)
            invalidValue(
                attribute, value,
                QStringLiteral("un elenco di caratteri separati da virgole, per esempio \"DejaVu Sans "
                               "Mono, monospace\""));
        // The list is replaced only when the whole attribute passes, so a refused value never
        // leaves half a list behind.
        families = names;
    }

    // Every attribute of the current element must be one of `known`.
    void attributes(std::initializer_list<QString> known)
    {
        // The check compares qualified names, so a prefixed attribute such as xml:lang is refused
        // unless it is listed.
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            if (std::find(known.begin(), known.end(), attribute.qualifiedName()) == known.end())
                invalid(QStringLiteral("l'elemento <%1> non prevede l'attributo \"%2\"")
                            .arg(name(), attribute.qualifiedName().toString()));
        }
    }

    // The current element must have no children and no text.
    void empty()
    {
        const QString element = name();
        // At this element's end tag nextElement returns false and consumes it. Non-blank text
        // inside makes nextElement throw its own error first.
        if (nextElement())
            invalid(QStringLiteral("l'elemento <%1> non può contenere <%2>").arg(element, name()));
    }

    void once(bool& seen)
    {
        // A second <header>, for example, is refused; the message names the repeated element.
        if (seen)
            invalid(QStringLiteral("l'elemento <%1> compare più di una volta").arg(name()));
        seen = true;
    }

    [[noreturn]] void unknownElement() { invalid(QStringLiteral("elemento sconosciuto <%1>").arg(name())); }

    [[noreturn]] void invalidValue(const QString& attribute, const QString& value, const QString& expected)
    {
        // The value is cut to 40 characters in the message.
        invalid(QStringLiteral("l'attributo %1=\"%2\" di <%3> non è valido: serve %4")
                    .arg(attribute, value.left(40), name(), expected));
    }

    QString name() const { return m_xml.name().toString(); }

    void checkWellFormed()
    {
        // Only these two error kinds are reported as not well formed. The unexpected-element error
        // raised inside text() is not one of them, so text() reports it as an element that may
        // hold only text.
        if (m_xml.error() == QXmlStreamReader::NotWellFormedError ||
            m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            throw core::Error(
                QStringLiteral("Il modello di stampa \"%1\" non è un file XML ben formato: errore "
                               "alla riga %2, colonna %3.")
                    .arg(m_fileName)
                    .arg(m_xml.lineNumber())
                    .arg(m_xml.columnNumber()));
    }

    [[noreturn]] void invalid(const QString& what)
    {
        // a malformed stretch further on is reported as such, not as whatever it made us see
        checkWellFormed();
        // The line reported is where the reader stands, which is inside or just after the
        // offending element.
        throw core::Error(QStringLiteral("Il modello di stampa \"%1\" non è valido alla riga %2: %3.")
                              .arg(m_fileName)
                              .arg(m_xml.lineNumber())
                              .arg(what));
    }

    QXmlStreamReader m_xml;
    QString m_fileName;
};

} // namespace

ReportLayout ReportLayout::read(const QString& path)
{
    QString reason;
    // The size cap is passed to the reader, which refuses larger files. On failure the message
    // carries the reason that the reader filled in.
    const std::optional<QByteArray> xml = core::WholeFile::read(path, &reason, kMaxLayoutBytes);
    if (!xml)
        throw core::Error(
            QStringLiteral("Impossibile leggere il modello di stampa \"%1\": %2.").arg(path, reason));
    return parse(*xml, path);
}

ReportLayout ReportLayout::parse(const QByteArray& xml, const QString& fileName)
{
    Reader reader(xml, fileName);
    ReportLayout layout = reader.read();
    // The file name is set only after a successful read, so read() records the path it was given.
    layout.fileName = fileName;
    return layout;
}

} // namespace report
