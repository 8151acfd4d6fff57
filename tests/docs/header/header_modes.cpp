// The header-mode check compiled as C++ (the same source as the C programs).
#include "header_modes.c"
