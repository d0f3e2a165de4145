// resources.h: the module's resources: the four dialog templates
// ("DIALOGDRIVES", "ERROR_BOX", "ERROR_BOX_OK", "NBROBUILD") and the icon
// "ICON2".
#pragma once

#include "platform/resource.h"

// module_resources (declared in platform/resource.h) is their directory.
