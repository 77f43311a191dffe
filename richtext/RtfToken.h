#pragma once

#include <QByteArrayView>

namespace richtext {

// One lexical piece of RTF. The views point into the tokenizer's input, which must outlive the token.
// offset and length cover every byte of the piece as written (a control word's delimiting space and a
// binary payload included), so consecutive tokens cover the input without gaps.
struct RtfToken
{
    enum class Type
    {
        GroupStart,    // "{"
        GroupEnd,      // "}"
        ControlWord,   // "\" letters, optional signed parameter, optional delimiting space
        ControlSymbol, // "\" and one non-letter; "\'hh" is one symbol with the byte as parameter
        Text,          // a run of bytes that are neither braces, backslashes nor line breaks
        Ignorable,     // a run of CR and LF bytes, which RTF ignores outside binary data
        Binary,        // "\binN" with its N payload bytes
        End,           // end of input, or the tokenizer stopped at an error
    };

    Type type = Type::End;
    qsizetype offset = 0;
    qsizetype length = 0;
    QByteArrayView word; // ControlWord and Binary: the letters ("bin" for Binary)
    bool hasParameter = false;
    qint32 parameter = 0;   // ControlWord, Binary: the number; ControlSymbol "\'hh": the byte
    char symbol = 0;        // ControlSymbol: the character after the backslash
    QByteArrayView bytes;   // all bytes of the token as written
    QByteArrayView payload; // Binary: the N payload bytes
};

} // namespace richtext
