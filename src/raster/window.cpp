// The rasterizer's clip window and the size of its destination.
#include "raster/raster.h"

int LEFTX = 0;
int RIGHTX = 319;
int UPY = 0;
int DOWNY = 199;
int LEVX = 320;
int RasterRows = 200;
