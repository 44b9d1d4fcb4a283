#include "catalogues/A.h"
#include "catalogues/B.h"
