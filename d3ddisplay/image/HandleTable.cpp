// image/HandleTable.cpp: the module-wide tables. Both are defined here, in this
// order, so that TextureTable is built before PictureTable and destroyed after it.
#include "image/HandleTable.h"

HandleTable<Texture> TextureTable;
HandleTable<Picture> PictureTable;
