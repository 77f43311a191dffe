#pragma once

#include "RtfPageSetup.h"
#include "RtfSharedFormats.h"
#include "richtext/RtfSink.h"
#include "richtext/RtfState.h"

#include <QHash>
#include <QSet>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextImageFormat>
#include <memory>
#include <span>
#include <vector>

class QTextDocument;
class QTextList;

namespace richtext {

class RtfHeader;
class RtfWalker;
class RtfQtTableBuilder;

// The Qt sink of RtfWalker: builds one QTextDocument (the body, or a header or footer) from what the
// walker reports. Formats come from RtfQtFormats, tables from RtfQtTableBuilder, pictures from RtfPicture.
class RtfQtBuilder : public RtfSink
{
public:
    // The headers and footers met, and the properties of each section, in body order.
    struct Section
    {
        RtfSectionState state;
        const RtfNode* sides[8] = {}; // by RtfQtBuilder::sideIndex
        // Whether a body block carries the section's start (RtfTextFormat::SectionDefinition): a section
        // with no paragraph of its own has no place in the body to start from.
        bool anchored = false;
        // Header and footer groups (and for the first section, section and page words) met after the
        // section's text began, as RTF: kept with its start.
        QByteArray late;
    };

    // `fieldCounter` numbers fields across the documents of one rendering, so that two adjacent fields
    // stay apart.
    RtfQtBuilder(const RtfWalker& walker, QTextDocument& document, int* fieldCounter);
    ~RtfQtBuilder() override;

    // For the body's builder, before the walk: where `root`'s head ends, so that header and footer groups
    // found after it are kept for writing back (RtfTextFormat::LateHead and SectionDefinition).
    void markHead(const RtfNode* root);
    // Call once the walker is done: ends what is still open.
    void finish();

    // The first section's page (words before the first \sect).
    const RtfPageSetup& page() const { return m_page; }
    const std::vector<Section>& sections() const { return m_sections; }
    // 0 header, 1 footer, 2 headerFirst, 3 footerFirst, 4 headerLeft, 5 footerLeft, 6 headerRight,
    // 7 footerRight; -1 for other words.
    static int sideIndex(RtfWord word);

    // Paragraph and cell content as collected before it goes into the document.
    struct Item
    {
        QString text;
        QTextCharFormat format;
        bool isImage = false; // then `format` is an image format
    };
    struct Paragraph
    {
        QTextBlockFormat block;
        QTextCharFormat mark;
        std::vector<Item> items;
        int ls = 0, ilvl = 0;
    };

    // Writes a paragraph at `cursor`: into the current block when `reuse` (the first block of a cell or
    // document, the block Qt keeps after a table), else into a new block.
    void writeParagraph(QTextCursor& cursor, Paragraph& paragraph, bool reuse);
    static void addSpaceAfter(QTextBlockFormat& block, qreal previousBottom);

private:
    void text(QStringView text, bool unicode) override;
    void paragraphEnd(RtfWord mark, const RtfNode* node) override;
    void rowEnd(const RtfNode* node, int depth) override;
    void pageBreak(const RtfNode* node) override;
    void sectionBreak(const RtfNode* node) override;
    void controlWord(const RtfNode* node) override;
    void fieldStart(const RtfNode* group, const QString& instruction) override;
    void fieldResult(bool entering) override;
    void fieldEnd(const RtfNode* group) override;
    void bookmark(const RtfNode* group, const QString& name, bool start) override;
    void picture(const RtfNode* group) override;
    void pageNumber(const RtfNode* node) override;
    void headerFooter(const RtfNode* group, RtfWord kind) override;

    void put(const QString& text, const QTextCharFormat& format);
    QTextCharFormat charFormat();
    void flushParagraph(RtfWord mark);
    void emitParagraph(Paragraph& paragraph);
    void takeSection();
    void freezePage();
    QTextList* listFor(QTextCursor& cursor, int ls, int level);
    void attachList(QTextCursor& cursor, const Paragraph& paragraph);

    void keepLate();
    bool isLate(const RtfNode* node) const;

    const RtfWalker& m_walker;
    const RtfHeader& m_header;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    int* m_fieldCounter;
    std::unique_ptr<RtfQtTableBuilder> m_tables;

    RtfPageSetup m_page;
    bool m_pageFrozen = false;
    std::vector<Section> m_sections;

    Paragraph m_para;
    qsizetype m_chars = 0;
    bool m_first = true;
    qreal m_previousBottom = 0; // space after the paragraph before, in the flow of the body
    bool m_pageBreak = false;
    bool m_sectionPending = false;
    bool m_sectionCapture = false;
    bool m_sectionStarted = false;
    bool m_sectionBreakOut = false;
    QByteArray m_sectionDef;
    // the last break word among the captured section words
    enum class BreakSaid : quint8
    {
        Nothing,
        None, // \sbknone
        Page, // \sbkpage, \sbkcol, \sbkeven, \sbkodd
    };
    BreakSaid m_sectionBreakSaid = BreakSaid::Nothing;
    QByteArray m_sectionDefOut;
    // What comes before the table being collected: a page break, a section start and its definition.
    struct TableStart
    {
        bool pageBreak = false;
        bool section = false;
        QByteArray definition;
    };
    TableStart m_tableStart;
    // The document's head: the first children of the "{\rtf" group, up to where the body starts. Unset for
    // a header's or footer's own builder, for which nothing is late.
    std::span<RtfNode* const> m_head;
    const RtfNode* m_root = nullptr;

    int m_fieldDepth = 0;
    QString m_fieldInstruction; // of the outermost field
    QString m_fieldHref;        // of the outermost field, when it is a hyperlink
    int m_fieldId = 0;
    qsizetype m_fieldStartChars = 0;
    int m_pictures = 0;
    QHash<qint64, QTextList*> m_lists;

    bool m_formatCacheValid = false;
    RtfSharedFormats<QTextCharFormat> m_charFormats;
    RtfSharedFormats<QTextBlockFormat> m_blockFormats;
    RtfCharState m_cachedState;
    int m_cachedField = 0;
    QTextCharFormat m_cachedFormat;

    friend class RtfQtTableBuilder;
};

} // namespace richtext
