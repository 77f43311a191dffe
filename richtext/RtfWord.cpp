/*
 * Turns a control word's letters into what the readers need to know of it: its RtfWord value,
 * whether a group it opens is a destination, and class flags such as StartsBody or SectionWord.
 * rtfWordInfo and rtfWordFamily each build a lookup table from the constant lists below on their
 * first call, then answer every later call with one lookup; isOutputWord is a plain switch.
 * Several spellings share one value (every underline style is ul, every border style borderStyle,
 * many output words outputOnly), so a reader handles a whole family with one case. A word missing
 * from every list still gets the classes its beginning gives it.
 */
#include "RtfWord.h"

#include <array>
#include <span>
#include <string_view>
#include <unordered_map>

namespace richtext {

namespace {

// One spelling and the value it maps to; the name views a string literal, so it stays valid as
// long as the program runs, which lets the lookup map use it as a key without copying.
struct Entry
{
    std::string_view name;
    RtfWord word;
};

// clang-format off
constexpr Entry kWords[] = {
    {"rtf", RtfWord::rtf}, {"deff", RtfWord::deff}, {"paperw", RtfWord::paperw}, {"margl", RtfWord::margl},
    {"margr", RtfWord::margr}, {"sectd", RtfWord::sectd}, {"pgwsxn", RtfWord::pgwsxn},
    {"marglsxn", RtfWord::marglsxn}, {"margrsxn", RtfWord::margrsxn}, {"paperh", RtfWord::paperh},
    {"margt", RtfWord::margt}, {"margb", RtfWord::margb}, {"facingp", RtfWord::facingp},
    {"widowctrl", RtfWord::widowctrl}, {"pghsxn", RtfWord::pghsxn}, {"margtsxn", RtfWord::margtsxn},
    {"margbsxn", RtfWord::margbsxn}, {"headery", RtfWord::headery}, {"footery", RtfWord::footery},
    {"titlepg", RtfWord::titlepg}, {"sbknone", RtfWord::sbknone}, {"sbkcol", RtfWord::sbkcol},
    {"sbkpage", RtfWord::sbkpage}, {"sbkodd", RtfWord::sbkodd}, {"sbkeven", RtfWord::sbkeven},
    {"pgnrestart", RtfWord::pgnrestart}, {"pgncont", RtfWord::pgncont}, {"pgnstarts", RtfWord::pgnstarts},

    {"par", RtfWord::par}, {"sect", RtfWord::sect}, {"page", RtfWord::page}, {"line", RtfWord::line},
    {"tab", RtfWord::tab}, {"cell", RtfWord::cell}, {"nestcell", RtfWord::nestcell}, {"row", RtfWord::row},
    {"nestrow", RtfWord::nestrow}, {"emdash", RtfWord::emdash}, {"endash", RtfWord::endash},
    {"bullet", RtfWord::bullet}, {"lquote", RtfWord::lquote}, {"rquote", RtfWord::rquote},
    {"ldblquote", RtfWord::ldblquote}, {"rdblquote", RtfWord::rdblquote}, {"emspace", RtfWord::emspace},
    {"enspace", RtfWord::enspace}, {"qmspace", RtfWord::qmspace}, {"zwj", RtfWord::zwj},
    {"zwnj", RtfWord::zwnj}, {"ltrmark", RtfWord::ltrmark}, {"rtlmark", RtfWord::rtlmark},
    {"u", RtfWord::u}, {"uc", RtfWord::uc}, {"bin", RtfWord::bin},
    {"chpgn", RtfWord::chpgn}, {"chdate", RtfWord::outputOnly}, {"chtime", RtfWord::outputOnly},
    {"chftn", RtfWord::outputOnly}, {"column", RtfWord::outputOnly}, {"softline", RtfWord::outputOnly},
    {"softpage", RtfWord::outputOnly}, {"softcol", RtfWord::outputOnly}, {"sectnum", RtfWord::outputOnly},
    {"lbr", RtfWord::outputOnly}, {"zwbo", RtfWord::outputOnly}, {"zwnbo", RtfWord::outputOnly},
    {"chatn", RtfWord::outputOnly}, {"chdpl", RtfWord::outputOnly}, {"chdpa", RtfWord::outputOnly},

    {"plain", RtfWord::plain}, {"b", RtfWord::b}, {"i", RtfWord::i}, {"ulnone", RtfWord::ulnone},
    {"ul", RtfWord::ul}, {"uld", RtfWord::ul}, {"uldash", RtfWord::ul}, {"uldashd", RtfWord::ul},
    {"uldashdd", RtfWord::ul}, {"uldb", RtfWord::ul}, {"ulhwave", RtfWord::ul}, {"ulldash", RtfWord::ul},
    {"ulth", RtfWord::ul}, {"ulthd", RtfWord::ul}, {"ulthdash", RtfWord::ul}, {"ulthdashd", RtfWord::ul},
    {"ulthdashdd", RtfWord::ul}, {"ulthldash", RtfWord::ul}, {"ululdbwave", RtfWord::ul},
    {"ulw", RtfWord::ul}, {"ulwave", RtfWord::ul}, {"f", RtfWord::f}, {"fs", RtfWord::fs},
    {"protect", RtfWord::protect}, {"v", RtfWord::v}, {"strike", RtfWord::strike}, {"striked", RtfWord::strike},
    {"cf", RtfWord::cf}, {"cb", RtfWord::cb}, {"highlight", RtfWord::highlight}, {"chcbpat", RtfWord::chcbpat},
    {"super", RtfWord::super}, {"sub", RtfWord::sub}, {"nosupersub", RtfWord::nosupersub}, {"cs", RtfWord::cs},

    {"pard", RtfWord::pard}, {"s", RtfWord::s}, {"ql", RtfWord::ql}, {"qc", RtfWord::qc},
    {"qr", RtfWord::qr}, {"qj", RtfWord::qj}, {"qd", RtfWord::qd}, {"li", RtfWord::li},
    {"lin", RtfWord::lin}, {"ri", RtfWord::ri}, {"rin", RtfWord::rin}, {"fi", RtfWord::fi},
    {"intbl", RtfWord::intbl},
    {"sb", RtfWord::sb}, {"sa", RtfWord::sa}, {"sl", RtfWord::sl}, {"slmult", RtfWord::slmult},
    {"keepn", RtfWord::keepn}, {"keep", RtfWord::keep}, {"pagebb", RtfWord::pagebb},
    {"widctlpar", RtfWord::widctlpar}, {"nowidctlpar", RtfWord::nowidctlpar}, {"tx", RtfWord::tx},
    {"tb", RtfWord::tb}, {"tqr", RtfWord::tqr}, {"tqc", RtfWord::tqc}, {"tqdec", RtfWord::tqdec},
    {"tldot", RtfWord::tldot}, {"tlhyph", RtfWord::tlhyph}, {"tlul", RtfWord::tlul},
    {"tlth", RtfWord::tlth}, {"tlmdot", RtfWord::tlmdot}, {"tleq", RtfWord::tleq},
    {"shading", RtfWord::shading}, {"cbpat", RtfWord::cbpat}, {"cfpat", RtfWord::cfpat}, {"itap", RtfWord::itap}, {"ls", RtfWord::ls}, {"ilvl", RtfWord::ilvl},

    {"trowd", RtfWord::trowd}, {"trhdr", RtfWord::trhdr}, {"trleft", RtfWord::trleft},
    {"trgaph", RtfWord::trgaph}, {"cellx", RtfWord::cellx}, {"clbrdrt", RtfWord::clbrdrt},
    {"clbrdrl", RtfWord::clbrdrl}, {"clbrdrb", RtfWord::clbrdrb}, {"clbrdrr", RtfWord::clbrdrr},
    {"clcbpat", RtfWord::clcbpat}, {"clcfpat", RtfWord::clcfpat}, {"clshdng", RtfWord::clshdng},
    {"clvertalt", RtfWord::clvertalt}, {"clvertalc", RtfWord::clvertalc},
    {"clvertalb", RtfWord::clvertalb}, {"brdrw", RtfWord::brdrw}, {"brdrcf", RtfWord::brdrcf},
    {"brdrs", RtfWord::borderStyle}, {"brdrth", RtfWord::borderStyle}, {"brdrsh", RtfWord::borderStyle},
    {"brdrdb", RtfWord::borderStyle}, {"brdrdot", RtfWord::borderStyle}, {"brdrdash", RtfWord::borderStyle},
    {"brdrhair", RtfWord::borderStyle}, {"brdrinset", RtfWord::borderStyle},
    {"brdroutset", RtfWord::borderStyle}, {"brdrdashsm", RtfWord::borderStyle},
    {"brdrdashd", RtfWord::borderStyle}, {"brdrdashdd", RtfWord::borderStyle},
    {"brdrdashdotstr", RtfWord::borderStyle}, {"brdrtriple", RtfWord::borderStyle},
    {"brdrtnthsg", RtfWord::borderStyle}, {"brdrthtnsg", RtfWord::borderStyle},
    {"brdrtnthtnsg", RtfWord::borderStyle}, {"brdrtnthmg", RtfWord::borderStyle},
    {"brdrthtnmg", RtfWord::borderStyle}, {"brdrtnthtnmg", RtfWord::borderStyle},
    {"brdrtnthlg", RtfWord::borderStyle}, {"brdrthtnlg", RtfWord::borderStyle},
    {"brdrtnthtnlg", RtfWord::borderStyle}, {"brdrwavy", RtfWord::borderStyle},
    {"brdrwavydb", RtfWord::borderStyle}, {"brdremboss", RtfWord::borderStyle},
    {"brdrengrave", RtfWord::borderStyle}, {"brdrframe", RtfWord::borderStyle},
    {"brdrnil", RtfWord::borderStyle}, {"brdrnone", RtfWord::borderStyle}, {"brdrtbl", RtfWord::borderStyle},
    {"brsp", RtfWord::brsp}, {"brdrt", RtfWord::brdrt}, {"brdrb", RtfWord::brdrb}, {"brdrl", RtfWord::brdrl},
    {"brdrr", RtfWord::brdrr}, {"brdrbtw", RtfWord::brdrbtw}, {"brdrbar", RtfWord::brdrbar},
    {"box", RtfWord::box}, {"trbrdrt", RtfWord::trbrdrt}, {"trbrdrl", RtfWord::trbrdrl},
    {"trbrdrb", RtfWord::trbrdrb}, {"trbrdrr", RtfWord::trbrdrr}, {"trbrdrh", RtfWord::trbrdrh},
    {"trbrdrv", RtfWord::trbrdrv}, {"chbrdr", RtfWord::chbrdr}, {"clmgf", RtfWord::clmgf},
    {"clmrg", RtfWord::clmrg}, {"clvmgf", RtfWord::clvmgf}, {"clvmrg", RtfWord::clvmrg}, {"trrh", RtfWord::trrh},

    {"field", RtfWord::field}, {"fldinst", RtfWord::fldinst}, {"fldrslt", RtfWord::fldrslt},
    {"bkmkstart", RtfWord::bkmkstart}, {"bkmkend", RtfWord::bkmkend}, {"listtext", RtfWord::listtext},
    {"pntext", RtfWord::pntext}, {"pn", RtfWord::pn}, {"fonttbl", RtfWord::fonttbl},
    {"filetbl", RtfWord::filetbl}, {"colortbl", RtfWord::colortbl}, {"stylesheet", RtfWord::stylesheet},
    {"listtable", RtfWord::listtable}, {"listoverridetable", RtfWord::listoverridetable},
    {"pict", RtfWord::pict}, {"object", RtfWord::object}, {"shp", RtfWord::shp},
    {"pngblip", RtfWord::pngblip}, {"jpegblip", RtfWord::jpegblip}, {"wmetafile", RtfWord::wmetafile},
    {"emfblip", RtfWord::emfblip}, {"dibitmap", RtfWord::dibitmap}, {"wbitmap", RtfWord::wbitmap},
    {"picw", RtfWord::picw}, {"pich", RtfWord::pich}, {"picwgoal", RtfWord::picwgoal},
    {"pichgoal", RtfWord::pichgoal}, {"picscalex", RtfWord::picscalex}, {"picscaley", RtfWord::picscaley},
    {"piccropl", RtfWord::piccropl}, {"piccropr", RtfWord::piccropr}, {"piccropt", RtfWord::piccropt},
    {"piccropb", RtfWord::piccropb}, {"wbmbitspixel", RtfWord::wbmbitspixel},
    {"wbmplanes", RtfWord::wbmplanes}, {"wbmwidthbytes", RtfWord::wbmwidthbytes},
    {"nonshppict", RtfWord::nonshppict}, {"shppict", RtfWord::shppict}, {"result", RtfWord::result},
    {"nesttableprops", RtfWord::nesttableprops}, {"nonesttables", RtfWord::nonesttables},
    {"header", RtfWord::header}, {"headerl", RtfWord::headerl}, {"headerr", RtfWord::headerr},
    {"headerf", RtfWord::headerf}, {"footer", RtfWord::footer}, {"footerl", RtfWord::footerl},
    {"footerr", RtfWord::footerr}, {"footerf", RtfWord::footerf}, {"info", RtfWord::info},
    {"title", RtfWord::title}, {"fcharset", RtfWord::fcharset}, {"fnil", RtfWord::fontFamily},
    {"froman", RtfWord::fontFamily}, {"fswiss", RtfWord::fontFamily}, {"fmodern", RtfWord::fontFamily},
    {"fscript", RtfWord::fontFamily}, {"fdecor", RtfWord::fontFamily}, {"ftech", RtfWord::fontFamily},
    {"fbidi", RtfWord::fontFamily}, {"sbasedon", RtfWord::sbasedon}, {"ds", RtfWord::ds}, {"ts", RtfWord::ts},

    {"list", RtfWord::list}, {"listlevel", RtfWord::listlevel}, {"listid", RtfWord::listid},
    {"listtemplateid", RtfWord::listtemplateid}, {"listsimple", RtfWord::listsimple},
    {"levelnfc", RtfWord::levelnfc}, {"levelnfcn", RtfWord::levelnfcn}, {"leveltext", RtfWord::leveltext},
    {"levelnumbers", RtfWord::levelnumbers},
    {"levelstartat", RtfWord::levelstartat}, {"listoverride", RtfWord::listoverride},
    {"listoverridecount", RtfWord::listoverridecount}, {"red", RtfWord::red}, {"green", RtfWord::green},
    {"blue", RtfWord::blue},
};

// Destinations of RTF 1.9.1 and common extensions; a group opened by an unknown word is not one (its
// text is shown, as RTF tells readers to do).
constexpr std::string_view kDestinations[] = {
    "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atndate", "atnicn", "atnid",
    "atnparent", "atnref", "atntime", "atrfend", "atrfstart", "author", "background", "bkmkend",
    "bkmkstart", "blipuid", "buptim", "category", "colorschememapping", "colortbl", "comment", "company",
    "creatim", "datafield", "datastore", "defchp", "defpap", "do", "doccomm", "docvar", "dptxbxtext",
    "ebcend", "ebcstart", "factoidname", "falt", "fchars", "ffdeftext", "ffentrymcr", "ffexitmcr",
    "ffformat", "ffhelptext", "ffl", "ffname", "ffstattext", "field", "file", "filetbl", "fldinst",
    "fldrslt", "fldtype", "fname", "fontemb", "fontfile", "fonttbl", "footer", "footerf", "footerl",
    "footerr", "footnote", "formfield", "ftncn", "ftnsep", "ftnsepc", "g", "generator", "gridtbl",
    "header", "headerf", "headerl", "headerr", "hl", "hlfr", "hlinkbase", "hlloc", "hlsrc", "hsv",
    "htmltag", "info", "keycode", "keywords", "latentstyles", "lchars", "levelnumbers", "leveltext",
    "lfolevel", "linkval", "list", "listlevel", "listname", "listoverride", "listoverridetable",
    "listpicture", "liststylename", "listtable", "listtext", "lsdlockedexcept", "mmath", "mmathPict",
    "mmathPr", "moMath", "moMathPara", "manager", "mhtmltag", "nesttableprops", "nextfile",
    "nonesttables", "nonshppict", "objalias", "objclass", "objdata", "object", "objname", "objsect",
    "objtime", "oldcprops", "oldpprops", "oldsprops", "oldtprops", "oleclsid", "operator", "panose",
    "password", "passwordhash", "pgp", "pgptbl", "picprop", "pict", "pn", "pnseclvl", "pntext", "pntxta",
    "pntxtb", "printim", "private", "propname", "protend", "protstart", "protusertbl", "pxe", "result",
    "revtbl", "revtim", "rsidtbl", "rxe", "shp", "shpgrp", "shpinst", "shppict", "shprslt", "shptxt",
    "sn", "sp", "staticval", "stylesheet", "subject", "sv", "svb", "tc", "template", "themedata",
    "title", "txe", "ud", "upr", "userprops", "wgrffmtfilter", "windowcaption", "writereservation",
    "writereservhash", "xe", "xform", "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname", "xmlnstbl",
    "xmlopen",
};
// clang-format on

std::string_view viewOf(QByteArrayView letters)
{
    // Views the caller's bytes without copying; the view is good only while those bytes are, so
    // rtfWordInfo uses it for the lookup and the prefix test and never keeps it.
    return std::string_view(letters.data(), size_t(letters.size()));
}

// The words of a section's definition and of the document's pages, told by their beginnings: the families
// are long (\pgnhnsc, \margmirsxn, \linestarts...) and most of them are kept, not interpreted.
quint8 prefixClasses(std::string_view w)
{
    // Beginnings, not whole words: "marg" catches \margl and \margrsxn alike, "header" catches
    // \headery as well as \headerl, and "ds" catches any word that starts with those two letters.
    static constexpr std::string_view section[] = {
        "sectd",    "sbk",          "pgw",     "pgh",     "pgn",       "marg",    "gutter",    "header",
        "footer",   "cols",         "linemod", "linex",   "linestart", "titlepg", "lndscpsxn", "vertal",
        "endnhere", "sectunlocked", "ltrsect", "rtlsect", "binfsxn",   "binsxn",  "ds"};
    quint8 classes = 0;
    for (std::string_view prefix : section)
        if (w.starts_with(prefix)) {
            // One matching beginning is enough to set the flag, so the loop stops at the first.
            classes |= RtfWordClass::SectionWord;
            break;
        }
    // Page words overlap section words where both test "marg": \margl is both, \paperw only a page
    // word, \pgwsxn only a section word. "gutter" is a whole-word test here but a beginning above,
    // so \guttersxn is a section word and not a page word.
    if (w.starts_with("paper") || w.starts_with("marg") || w == "gutter" || w == "facingp" ||
        w == "landscape" || w == "widowctrl")
        classes |= RtfWordClass::PageWord;
    // Zero when the word matches neither test.
    return classes;
}

// rtfWordInfo flags these StartsBody even where kWords does not list them (\lang, \ltrpar,
// \ltrch); such a word keeps the value Unknown and carries only the flag.
constexpr std::string_view kStartsBody[] = {
    "pard", "plain", "par", "trowd", "s",  "f",    "fs",  "b",    "i",      "ul",    "cf",
    "ql",   "qc",    "qr",  "qj",    "li", "ri",   "fi",  "sb",   "sa",     "intbl", "page",
    "sect", "line",  "tab", "u",     "ls", "cell", "row", "lang", "ltrpar", "ltrch", "pagebb"};
// \revtbl is not in kWords, so it gets HeadGroup (and, from kDestinations, opensDestination) while
// its word stays Unknown.
constexpr std::string_view kHeadGroups[] = {"fonttbl", "filetbl", "colortbl", "stylesheet", "info",
                                            "revtbl",  "header",  "headerl",  "headerr",    "headerf",
                                            "footer",  "footerl", "footerr",  "footerf"};
// Flag only; these still open destinations through kDestinations, and the flag tells readers to
// show them although they are starred.
constexpr std::string_view kShownStarred[] = {"bkmkstart", "bkmkend", "shppict", "fldinst"};

// The formatting words by the part of the reading state they change (see RtfWalker).
constexpr RtfWord kCharacterWords[] = {
    RtfWord::plain,     RtfWord::b,       RtfWord::i,       RtfWord::ul,  RtfWord::ulnone,    RtfWord::strike,
    RtfWord::f,         RtfWord::fs,      RtfWord::protect, RtfWord::v,   RtfWord::cf,        RtfWord::cb,
    RtfWord::highlight, RtfWord::chcbpat, RtfWord::super,   RtfWord::sub, RtfWord::nosupersub};
// \s is not among these, nor \cs among the character words, so rtfWordFamily gives both None.
constexpr RtfWord kParagraphWords[] = {
    RtfWord::pard,    RtfWord::ql,    RtfWord::qc,     RtfWord::qr,        RtfWord::qj,
    RtfWord::qd,      RtfWord::li,    RtfWord::lin,    RtfWord::ri,        RtfWord::rin,
    RtfWord::fi,      RtfWord::sb,    RtfWord::sa,     RtfWord::sl,        RtfWord::slmult,
    RtfWord::keepn,   RtfWord::keep,  RtfWord::pagebb, RtfWord::widctlpar, RtfWord::nowidctlpar,
    RtfWord::intbl,   RtfWord::itap,  RtfWord::ls,     RtfWord::ilvl,      RtfWord::tqr,
    RtfWord::tqc,     RtfWord::tqdec, RtfWord::tldot,  RtfWord::tlhyph,    RtfWord::tlul,
    RtfWord::tlth,    RtfWord::tleq,  RtfWord::tlmdot, RtfWord::tx,        RtfWord::tb,
    RtfWord::shading, RtfWord::cbpat, RtfWord::cfpat};
// The cell and row border words (\clbrdrt, \trbrdrh...) are listed only here, so their family is
// Border rather than Table.
constexpr RtfWord kBorderWords[] = {
    RtfWord::brdrt,   RtfWord::brdrl,   RtfWord::brdrb,   RtfWord::brdrr,       RtfWord::brdrbtw,
    RtfWord::box,     RtfWord::brdrbar, RtfWord::chbrdr,  RtfWord::clbrdrt,     RtfWord::clbrdrl,
    RtfWord::clbrdrb, RtfWord::clbrdrr, RtfWord::trbrdrt, RtfWord::trbrdrl,     RtfWord::trbrdrb,
    RtfWord::trbrdrr, RtfWord::trbrdrh, RtfWord::trbrdrv, RtfWord::borderStyle, RtfWord::brdrw,
    RtfWord::brdrcf,  RtfWord::brsp};
// Family Table: the words that change the row being defined.
constexpr RtfWord kTableWords[] = {
    RtfWord::trowd,   RtfWord::trhdr,     RtfWord::trleft,    RtfWord::trgaph,
    RtfWord::trrh,    RtfWord::cellx,     RtfWord::clcbpat,   RtfWord::clcfpat,
    RtfWord::clshdng, RtfWord::clvertalt, RtfWord::clvertalc, RtfWord::clvertalb,
    RtfWord::clmgf,   RtfWord::clmrg,     RtfWord::clvmgf,    RtfWord::clvmrg};
// Only the section and page words with a value of their own; words that prefixClasses flags
// SectionWord but that have no entry here keep family None.
constexpr RtfWord kSectionWords[] = {
    RtfWord::paperw,   RtfWord::paperh,     RtfWord::margl,    RtfWord::margr,    RtfWord::margt,
    RtfWord::margb,    RtfWord::sectd,      RtfWord::pgwsxn,   RtfWord::pghsxn,   RtfWord::marglsxn,
    RtfWord::margrsxn, RtfWord::margtsxn,   RtfWord::margbsxn, RtfWord::headery,  RtfWord::footery,
    RtfWord::titlepg,  RtfWord::sbknone,    RtfWord::sbkcol,   RtfWord::sbkpage,  RtfWord::sbkodd,
    RtfWord::sbkeven,  RtfWord::pgnrestart, RtfWord::pgncont,  RtfWord::pgnstarts};

} // namespace

// Builds, on the first call, an array with one slot per RtfWord value and marks each list's words
// with that list's family; C++ runs a function-local static's initialiser once, even when several
// threads call at the same time.
RtfWordFamily rtfWordFamily(RtfWord word)
{
    static const auto families = [] {
        // out{} value-initialises every slot to 0, which is RtfWordFamily::None, so a word in no
        // list reads as None.
        std::array<RtfWordFamily, size_t(RtfWord::Count)> out{};
        const auto mark = [&out](std::span<const RtfWord> words, RtfWordFamily family) {
            for (const RtfWord w : words)
                out[size_t(w)] = family;
        };
        // Each call overwrites the slots it marks, so a word put in two lists would keep the
        // family of the later call.
        mark(kCharacterWords, RtfWordFamily::Character);
        mark(kParagraphWords, RtfWordFamily::Paragraph);
        mark(kBorderWords, RtfWordFamily::Border);
        mark(kTableWords, RtfWordFamily::Table);
        mark(kSectionWords, RtfWordFamily::Section);
        return out;
    }();
    // A value at or past Count can only come from a cast; it would index beyond the array, so it
    // gets None instead.
    return size_t(word) < families.size() ? families[size_t(word)] : RtfWordFamily::None;
}

// Builds the map on the first call, then answers each call with one hash lookup and returns a copy
// of the entry.
RtfWordInfo rtfWordInfo(QByteArrayView letters)
{
    // Keys and letters all view the string literals of the tables above, so the map copies no text
    // and its views never dangle.
    static const std::unordered_map<std::string_view, RtfWordInfo> words = [] {
        std::unordered_map<std::string_view, RtfWordInfo> map;
        // emplace leaves an existing entry alone, so a name listed twice in kWords would keep its
        // first value.
        for (const Entry& entry : kWords)
            map.emplace(entry.name, RtfWordInfo{entry.word, false, entry.name});
        for (const std::string_view name : kDestinations) {
            // operator[] inserts a default entry (word Unknown) for a destination kWords lacks,
            // such as \footnote, so readers can still tell that its group is a destination.
            RtfWordInfo& info = map[name];
            info.opensDestination = true;
            // Set here because an entry that operator[] has just inserted has no letters yet.
            info.letters = name;
        }
        const auto mark = [&map](std::span<const std::string_view> names, RtfWordClass flag) {
            for (const std::string_view name : names) {
                // Same reason as above: flags may be the first thing a name gets, as with \lang or
                // \ltrch.
                RtfWordInfo& info = map[name];
                info.letters = name;
                info.classes |= flag;
            }
        };
        mark(kStartsBody, RtfWordClass::StartsBody);
        mark(kHeadGroups, RtfWordClass::HeadGroup);
        mark(kShownStarred, RtfWordClass::ShownStarred);
        // Runs last, over every name in the map, so listed words get their beginning's classes
        // too: \margl ends up with SectionWord and PageWord beside its own value.
        for (auto& [name, info] : map)
            info.classes |= prefixClasses(name);
        return map;
    }();
    // The lookup key views the caller's bytes; the entry returned carries the table's own letters
    // instead.
    const std::string_view name = viewOf(letters);
    const auto found = words.find(name);
    if (found != words.end())
        return found->second;
    // A word in no list: Unknown, no destination, no letters, yet still classed by its beginning,
    // so \pgnhnsc counts as a section word.
    RtfWordInfo unknown;
    unknown.classes = prefixClasses(name);
    return unknown;
}

// True for words that put text or a break into the flow; formatting, destinations and every
// Unknown word give false.
bool isOutputWord(RtfWord word)
{
    switch (word) {
    case RtfWord::par:
    case RtfWord::sect:
    case RtfWord::page:
    case RtfWord::line:
    case RtfWord::tab:
    case RtfWord::cell:
    case RtfWord::nestcell:
    case RtfWord::row:
    case RtfWord::nestrow:
    case RtfWord::emdash:
    case RtfWord::endash:
    case RtfWord::bullet:
    case RtfWord::lquote:
    case RtfWord::rquote:
    case RtfWord::ldblquote:
    case RtfWord::rdblquote:
    case RtfWord::emspace:
    case RtfWord::enspace:
    case RtfWord::qmspace:
    case RtfWord::zwj:
    case RtfWord::zwnj:
    case RtfWord::ltrmark:
    case RtfWord::rtlmark:
    case RtfWord::u:
    case RtfWord::bin:
    // One case covers every spelling kWords maps to outputOnly (\chdate, \column, \softline,
    // \lbr...), while \chpgn has a value of its own and needs its own case.
    case RtfWord::outputOnly:
    case RtfWord::chpgn:
        return true;
    default:
        return false;
    }
}

} // namespace richtext
