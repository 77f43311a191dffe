#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace richtext {

// The control words that the model interprets, looked up once when a document is read. Every other word is
// Unknown and passes through untouched.
enum class RtfWord : quint8
{
    Unknown,
    // document and section
    rtf,
    deff,
    paperw,
    margl,
    margr,
    sectd,
    pgwsxn,
    marglsxn,
    margrsxn,
    // text and breaks
    par,
    sect,
    page,
    line,
    tab,
    cell,
    nestcell,
    row,
    nestrow,
    emdash,
    endash,
    bullet,
    lquote,
    rquote,
    ldblquote,
    rdblquote,
    emspace,
    enspace,
    qmspace,
    zwj,
    zwnj,
    ltrmark,
    rtlmark,
    u,
    uc,
    bin,
    outputOnly,
    // character formatting
    plain,
    b,
    i,
    ul,
    ulnone,
    f,
    fs,
    protect,
    v,
    // paragraph formatting
    pard,
    s,
    ql,
    qc,
    qr,
    qj,
    qd,
    li,
    lin,
    ri,
    rin,
    fi,
    intbl,
    itap,
    ls,
    ilvl,
    // tables and borders
    trowd,
    trhdr,
    trleft,
    trgaph,
    cellx,
    clbrdrt,
    clbrdrl,
    clbrdrb,
    clbrdrr,
    clcbpat,
    clcfpat,
    clshdng,
    clvertalt,
    clvertalc,
    clvertalb,
    brdrw,
    brdrcf,
    borderStyle,
    paragraphBorder,
    rowBorder,
    chbrdr,
    // destinations the model looks into
    field,
    fldinst,
    fldrslt,
    bkmkstart,
    bkmkend,
    listtext,
    pntext,
    pn,
    fonttbl,
    filetbl,
    colortbl,
    stylesheet,
    listtable,
    listoverridetable,
    pict,
    object,
    shp,
    nonshppict,
    shppict,
    // list and colour table entries
    list,
    listlevel,
    listid,
    listtemplateid,
    listsimple,
    levelnfc,
    levelnfcn,
    leveltext,
    levelnumbers,
    listoverride,
    listoverridecount,
    red,
    green,
    blue,
};

struct RtfWordInfo
{
    RtfWord word = RtfWord::Unknown;
    // Whether a group opened by this word is a destination: text inside it is not part of the surrounding
    // text (font table, header, picture, bookmark, field instruction...). Field and field result are
    // destinations too; the reader descends into them on purpose.
    bool opensDestination = false;
};

// What the model knows of a control word's letters (one lookup, done when a document is read).
RtfWordInfo rtfWordInfo(QByteArrayView letters);

// Words that stand for text or a break (\par, \tab, \u...), as opposed to formatting that is in effect
// until changed. Used where formatting is copied from one place to another.
bool isOutputWord(RtfWord word);

} // namespace richtext
