#pragma once

// Writes the UTF-8 form of the code point Code (at most U+10FFFF, no surrogate) at Out, which has
// room for four bytes, and returns how many bytes it took (1 to 4).
inline int EncodeUtf8(char32_t Code, char* Out)
{
    if (Code < 0x80) {
        Out[0] = char(Code);
        return 1;
    }
    if (Code < 0x800) {
        Out[0] = char(0xC0 | (Code >> 6));
        Out[1] = char(0x80 | (Code & 0x3F));
        return 2;
    }
    if (Code < 0x10000) {
        Out[0] = char(0xE0 | (Code >> 12));
        Out[1] = char(0x80 | ((Code >> 6) & 0x3F));
        Out[2] = char(0x80 | (Code & 0x3F));
        return 3;
    }
    Out[0] = char(0xF0 | (Code >> 18));
    Out[1] = char(0x80 | ((Code >> 12) & 0x3F));
    Out[2] = char(0x80 | ((Code >> 6) & 0x3F));
    Out[3] = char(0x80 | (Code & 0x3F));
    return 4;
}
