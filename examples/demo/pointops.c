/* Demo steps of this family are added as its exports are built. */
#include "demo.h"

void demo_pointops(Demo* demo) { (void)demo; }
