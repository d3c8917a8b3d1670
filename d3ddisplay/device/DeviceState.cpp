// device/DeviceState.cpp: storage of the module-wide device records. They start
// empty at module load and outlive any one display object.
#include "device/DeviceState.h"

DeviceInterfaces Dx;
const RenderDevice* DeviceHolder = nullptr;
ScreenSize Screen;
TextureLimits TextureSizeLimits;
TextureFormatEntry TextureFormatTable[3];
