#pragma once

namespace Quorvel {

// The value of one ASCII hexadecimal digit in either case, or -1 for any other character
// (full-width and other Unicode digits included).
constexpr int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace Quorvel
