// The Windows-1252 code page, as the program has always written its files. Plain C++: no Qt here.
#pragma once

// The character of a byte. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same number, so that every byte survives a round trip.
char32_t FromWindows1252(unsigned char byte);

// The byte of a character, the five C1 controls above included; -1 when the code page has none.
int ToWindows1252(char32_t cp);
