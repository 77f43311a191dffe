#pragma once

#include "RtfBookmark.h"
#include "RtfMergeField.h"
#include "RtfNewTable.h"
#include "RtfParagraph.h"
#include "RtfParseResult.h"
#include "RtfTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace richtext {

class RtfTree;
struct RtfContent;
struct RtfNode;

// An RTF document held losslessly: writing a document that was not changed gives back exactly the bytes
// read, and an operation rewrites only the groups it touches. Everything the model does not understand
// passes through. Text crosses as QString; inside, the document is Windows-1252 RTF.
//
// "Body" below is the main text: header tables, headers, footers, footnotes, pictures and other
// destinations are not part of it, field results are.
class RtfDocument
{
public:
    RtfDocument();
    ~RtfDocument();
    RtfDocument(RtfDocument&&) noexcept;
    RtfDocument& operator=(RtfDocument&&) noexcept;

    // Reads `rtf`, replacing the content. On failure the document is empty and the result tells what went
    // wrong and at which byte.
    RtfParseResult load(const QByteArray& rtf);
    // Reads `rtf` or throws core::Error with the Italian message and the byte offset of the problem.
    static RtfDocument fromRtf(const QByteArray& rtf);
    // The document as RTF; "" when empty.
    QByteArray toRtf() const;
    bool isEmpty() const;
    // The "{\rtf" group as read and changed so far, or null when empty: what a walker reads without the
    // document being written out and read again. Valid until the document changes.
    const RtfNode* root() const;

    // Every MERGEFIELD of the body in reading order.
    QList<RtfMergeField> mergeFields() const;
    // The merge fields whose name equals `name` after folding ASCII A-Z to lower case on both sides.
    QList<RtfMergeField> findMergeFields(QStringView name) const;
    // Whether the document still holds `field`: false for a field of another document, of an earlier load, or
    // removed with the result of a field around it.
    bool contains(const RtfMergeField& field) const;
    // Replaces the field's result with `text` as plain text in the character formatting in effect at the
    // start of the old result; the field and its instruction stay, so the merge can be repeated. "\n" becomes
    // a line break, "\r" is dropped, characters beyond Windows-1252 are written as \u with "?" for readers
    // without Unicode. Throws core::Error when the document does not hold `field` (see contains()).
    void setMergeFieldResult(const RtfMergeField& field, const QString& text);

    // Bookmarks of the body in the order of their start markers.
    QList<RtfBookmark> bookmarks() const;
    // The first bookmark of the body named exactly `name`, or a null bookmark.
    RtfBookmark findBookmark(QStringView name) const;
    // Whether the body holds a bookmark named exactly `name`, as findBookmark() reads the body. The reading
    // is kept for the insertions that usually follow (so, like them, not to be asked from two threads at
    // once).
    bool hasBookmark(QStringView name) const;

    // Puts one paragraph per line of `texts` (an element holding "\n" gives several) inside the bookmark,
    // each in the formatting of the bookmark's paragraph and in a Wingdings bullet list (bullet "l" at 6 pt,
    // text 512 twips from the paragraph's left edge). The first line goes into the bookmark's own paragraph;
    // the paragraphs after the last line keep their formatting. The list definition is created once per
    // document and reused. Returns false, changing nothing, when there is no such bookmark.
    bool insertBulletedParagraphs(QStringView bookmark, const QStringList& texts);

    // Inserts a table right after the paragraph that holds the bookmark: equal columns over the text width
    // of the bookmark's section, every cell framed, named by a bookmark called `table.name` around it.
    // Returns false, changing nothing, when there is no such bookmark; inserts nothing when `table` has no
    // rows. Throws core::Error for a column count outside 1-63 and for a bookmark inside a table.
    bool insertTableAfterBookmark(QStringView bookmark, const RtfNewTable& table);

    // The body's text: paragraphs (table cells included) joined by "\n", fields by their result, list
    // bullets and hidden text left out, line breaks as "\n".
    QString plainText() const;
    QList<RtfParagraph> paragraphs() const;
    QList<RtfTable> tables() const;
    // The first table named `name` (see RtfTable::name), or a null table.
    RtfTable findTable(QStringView name) const;

private:
    std::unique_ptr<RtfTree> m_tree;
    // Bookmarks as the insertions need them. One reading pass serves a series of insertions: they change
    // nothing that the record of a bookmark in another paragraph holds (its nodes may move into new groups,
    // but the state at its paragraph mark stays), so the records are reused until a merge or a load drops
    // them; a list drops the records of its own paragraph. A name not among them (dropped, or a table's
    // name added by an insertion) triggers a new pass.
    mutable std::unique_ptr<RtfContent> m_located;
};

} // namespace richtext
