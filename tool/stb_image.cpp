// The image header reader. Only sizes are asked for, so no pixel decoder runs;
// the formats are the ones the tool documents.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PIC
#include <stb/stb_image.h>
