// The image header reader for the formats the imaging component has no codec
// for. Only sizes are asked for, so no pixel decoder runs.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PIC
#include <stb/stb_image.h>
