#include "catalogues/B.h"
#include "catalogues/A.h"
