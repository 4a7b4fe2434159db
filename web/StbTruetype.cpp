// The browser build compiles stb_truetype's implementation once, here.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
