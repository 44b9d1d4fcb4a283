#include "tests/support/Helper.h"
#include <vector>
#include "catalogues/C.h"
