// Debian's libstb holds the stb implementations for the desktop; the browser build compiles its own.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_vorbis.h>
