#include "catalogues/C.h"
#include "catalogues/A.h"
