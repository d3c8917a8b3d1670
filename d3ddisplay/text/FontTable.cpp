// text/FontTable.cpp: the two code ranges and the ten font sheets, as they stand.
#include "text/FontTable.h"

const CharsetRange GB2312Range = {kGb2312CharsetId, 0xA1, 0xFE, 0xA1, 0xFE};
const CharsetRange GBKRange = {kGb2312CharsetId, 0x81, 0xFE, 0x40, 0xFE};

const FontTableEntry FontTable[kFontTableRows] = {
    {"res\\GBK12.bmp", 12, &GBKRange},    {"res\\GBK16.bmp", 16, &GBKRange},    {"res\\GBK24.bmp", 24, &GBKRange},
    {"res\\GBK12Y.bmp", 12, &GBKRange},   {"res\\GBK16Y.bmp", 16, &GBKRange},   {"res\\GBK24Y.bmp", 24, &GBKRange},
    {"res\\HZK12.bmp", 12, &GB2312Range}, {"res\\HZK16.bmp", 16, &GB2312Range}, {"res\\HZK24.bmp", 24, &GB2312Range},
    {"HZK24S.bmp", 24, &GB2312Range},
};
