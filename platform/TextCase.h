#pragma once
// Case mapping of UTF-16 units for comparisons and CComBSTR: ASCII and the
// Latin-1 letters, which are all the texts of this system use.

char16_t lowerCaseOf(char16_t c);
char16_t upperCaseOf(char16_t c);
