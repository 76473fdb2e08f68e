// The image header reader. Only sizes are asked for, so no pixel decoder runs.
// stb reads only the formats the libraries do not (see imageinfo/readers.h);
// PNM headers are read by our own code.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PIC
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_PNM
// From memory only: no file is opened by a narrow name.
#define STBI_NO_STDIO
#include <stb/stb_image.h>
