#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <string_view>

namespace richtext {

// The control words that the model interprets, looked up once when a document is read. Every other word is
// Unknown and passes through untouched.
enum class RtfWord : quint16
{
    Unknown,
    // document and section
    rtf,
    deff,
    paperw,
    margl,
    margr,
    paperh,
    margt,
    margb,
    facingp,
    widowctrl,
    sectd,
    pgwsxn,
    pghsxn,
    marglsxn,
    margrsxn,
    margtsxn,
    margbsxn,
    headery,
    footery,
    titlepg,
    sbknone,
    sbkcol,
    sbkpage,
    sbkodd,
    sbkeven,
    pgnrestart,
    pgncont,
    pgnstarts,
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
    chpgn,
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
    strike,
    cf,
    cb,
    highlight,
    chcbpat,
    super,
    sub,
    nosupersub,
    cs,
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
    sb,
    sa,
    sl,
    slmult,
    keepn,
    keep,
    pagebb,
    widctlpar,
    nowidctlpar,
    tx,
    tb,
    tqr,
    tqc,
    tqdec,
    tldot,
    tlhyph,
    tlul,
    tlth,
    tlmdot,
    tleq,
    shading,
    cbpat,
    cfpat,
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
    brsp,
    brdrt,
    brdrl,
    brdrb,
    brdrr,
    box,
    brdrbtw,
    brdrbar,
    trbrdrt,
    trbrdrl,
    trbrdrb,
    trbrdrr,
    trbrdrh,
    trbrdrv,
    chbrdr,
    clmgf,
    clmrg,
    clvmgf,
    clvmrg,
    trrh,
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
    result,
    nesttableprops,
    nonesttables,
    header,
    headerl,
    headerr,
    headerf,
    footer,
    footerl,
    footerr,
    footerf,
    info,
    title,
    // font and style table entries
    fcharset,
    fontFamily, // \fnil, \froman, \fswiss...
    sbasedon,
    ds,
    ts,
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
    levelstartat,
    listoverride,
    listoverridecount,
    pngblip,
    jpegblip,
    wmetafile,
    emfblip,
    dibitmap,
    wbitmap,
    picw,
    pich,
    picwgoal,
    pichgoal,
    picscalex,
    picscaley,
    piccropl,
    piccropr,
    piccropt,
    piccropb,
    wbmbitspixel,
    wbmplanes,
    wbmwidthbytes,
    red,
    green,
    blue,
    Count // not a word: the number of values above
};

// Groups of words that readers tell apart, beyond each word's own kind (flags of RtfWordInfo::classes).
enum RtfWordClass : quint8
{
    // a word that stands only in a document's body: the head ends before it
    StartsBody = 1,
    // the group it opens belongs to the document's head: tables, information, the first section's header
    // and footer
    HeadGroup = 2,
    // a starred group that readers show all the same (bookmarks, a shape's picture, a field's instruction)
    ShownStarred = 4,
    // a word of a section's definition, kept with the section (every \sbk..., \pgn..., \marg..., \cols...)
    SectionWord = 8,
    // a word of the document's that shapes every page: the paper, its margins, facing pages, widow control
    PageWord = 16,
};

struct RtfWordInfo
{
    RtfWord word = RtfWord::Unknown;
    // Whether a group opened by this word is a destination: text inside it is not part of the surrounding
    // text (font table, header, picture, bookmark, field instruction...). Field and field result are
    // destinations too; the reader descends into them on purpose.
    bool opensDestination = false;
    // The table's own copy of the letters, valid as long as the program runs; empty for a word the table
    // does not know.
    std::string_view letters;
    quint8 classes = 0; // RtfWordClass flags
};

// Which part of the reading state a formatting word changes; Output and None words change none.
enum class RtfWordFamily : quint8
{
    None,
    Character, // the character state: \b, \f, \fs, \cf...
    Paragraph, // the paragraph state: \pard, \ql, \li, tab stops...
    Border,    // the border being defined: \brdrt, \brdrs, \brdrw...
    Table,     // the row being defined: \trowd, \cellx, \clcbpat...
    Section,   // the section or the document's page: \sectd, \margl, \sbkpage...
};

// The family of a word: one lookup in a table of all words.
RtfWordFamily rtfWordFamily(RtfWord word);

// What the model knows of a control word's letters (one lookup, done when a document is read).
RtfWordInfo rtfWordInfo(QByteArrayView letters);

// Words that stand for text or a break (\par, \tab, \u...), as opposed to formatting that is in effect
// until changed. Used where formatting is copied from one place to another.
bool isOutputWord(RtfWord word);

} // namespace richtext
