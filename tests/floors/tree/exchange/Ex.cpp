#include "exchange/Ex.h"
#include "statistics/St.h"
#include "documents/Doc.h"
