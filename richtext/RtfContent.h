#pragma once

#include "RtfCharFormat.h"
#include "RtfParagraph.h"
#include "RtfTable.h"

#include <QList>
#include <QString>
#include <vector>

namespace richtext {

struct RtfNode;

// What one reading pass over the body found, with the nodes that the editing operations start from.
struct RtfContent
{
    // Field results are kept up to this many characters: enough for any merge field, and nested fields
    // around a huge text cannot multiply it.
    static constexpr qsizetype kMaxResultLength = 4096;

    struct Bookmark
    {
        QString name;
        const RtfNode* start = nullptr; // the {\*\bkmkstart} group
        const RtfNode* end = nullptr;   // the matching {\*\bkmkend} group, null when missing
        bool empty = false;
        // The mark that ends the paragraph holding the start (\par, \sect, \cell, \nestcell or \row),
        // null when the body ends first; with the paragraph's state at that mark.
        const RtfNode* terminator = nullptr;
        bool terminatorInTable = false;
        int leftIndent = 0; // \li at the terminator
        int textWidth = 0;  // page width minus margins of the section at the terminator
        quint64 contentAtStart = 0;
    };

    struct Field
    {
        const RtfNode* group = nullptr; // the {\field} group
        QString instruction;
        QString result;
        RtfCharFormat format; // at the start of the result
        bool formatFound = false;
    };

    std::vector<Bookmark> bookmarks; // in body order of their start
    std::vector<Field> fields;       // in body order of their start; nested fields after their outer one
    QList<RtfParagraph> paragraphs;  // only when text was collected
    QList<RtfTable> tables;          // only when text was collected
};

} // namespace richtext
