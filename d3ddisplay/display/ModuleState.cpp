// display/ModuleState.cpp: the module's state, one record per layer, defined here
// together so that one order holds for all of them: built at load from the
// bottom layer up, torn down at unload from the top down. The text record gives
// back its glyph cells first; the texture table, which the pictures and glyph
// atlases name by handle, goes after both; the device record last. Each record's
// header says who writes it.
#include "device/DeviceState.h"
#include "image/HandleTable.h"
#include "render/RenderState.h"
#include "text/TextTables.h"

DeviceRecords DeviceRecord;
HandleTable<Texture> TextureTable;
RenderRecords RenderRecord;
TextRecords TextRecord;
