/* Demo steps of this family are added as its exports are built. */
#include "demo.h"

void demo_calib(Demo* demo) { (void)demo; }
