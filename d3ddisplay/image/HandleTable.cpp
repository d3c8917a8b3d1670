// image/HandleTable.cpp: the module-wide texture table.
#include "image/HandleTable.h"

HandleTable<Texture> TextureTable;
